// Checking message formats taken from string files.
#include "gui/messages/message_formats.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string_view>

#include "foundation/format_conversions.h"
#include "foundation/library_texts.h"
#include "zt_foundation.h"

namespace zt::messages {

namespace {

// Says once per id that its text was not used.
void sayOnce(unsigned long id, const char *what) {
    // Shared by every thread that checks a format, so the set is touched only under the lock,
    // which is also held while printing.
    static std::mutex lock;
    static std::set<unsigned long> said;
    std::lock_guard<std::mutex> hold(lock);
    // insert reports false for an id already in the set, so a second use of the same string stays
    // silent.
    if (!said.insert(id).second) return;
    std::fprintf(stderr, "ZTLib: the text of string %lu %s\n", id, what);
}

}  // namespace

CheckedFormat checkedFormat(unsigned long id) {
    const char *text = GetStringZT(id);
    // An empty text leaves before any comparison, and callers test for it to drop the message.
    if (!*text) return {text, false};
    if (const char *original = strings::originalText(id)) {
        if (original == std::string_view(text) || formats::sameConversions(original, text)) return {text, false};
        sayOnce(id, "does not take the arguments of the original; the original text is used");
        // The original is checked too: if its own conversions are not valid it is marked literal,
        // so no arguments are read through it.
        return {original, !formats::conversionsOf(original).valid};
    }
    if (formats::conversionsOf(text).valid) return {text, false};
    sayOnce(id, "has a conversion that cannot be filled; it is shown as it stands");
    return {text, true};
}

}  // namespace zt::messages
