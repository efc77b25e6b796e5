// The shipped library texts, parsed once from the copy the build put in.
#include "foundation/library_texts.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/string_file_parser.h"

namespace zt::strings {

namespace {

#include "library_texts.inc"

// Builds a map from string id to shipped text on the first look-up. The header supplies names with
// ids and the text file names with texts, and the two are joined by name. The map stays unchanged
// afterwards, so the pointers originalText returns remain valid.
const std::unordered_map<unsigned long, std::string> &originals() {
    static std::unordered_map<unsigned long, std::string> texts;
    static std::once_flag parsed;
    std::call_once(parsed, [] {
        std::vector<Definition> definitions;
        std::vector<TextEntry> entries;
        // A parse error still completes the call_once, so the map stays empty and later look-ups
        // give null without another try.
        if (headerDefinitions(LibraryTextHeader, &definitions) != ParseError::None) return;
        if (textEntries(LibraryTextFile, &entries) != ParseError::None) return;
        std::unordered_map<std::string_view, uint32_t> ids;
        for (const Definition &d : definitions) ids.emplace(d.name, d.id);
        for (const TextEntry &e : entries) {
            auto id = ids.find(e.name);
            if (id == ids.end() || !e.hasText) continue;
            std::string text(e.length, '\0');
            storeText(e.quoted, text.data());
            // emplace keeps the first text when an id comes up again.
            texts.emplace(id->second, std::move(text));
        }
    });
    return texts;
}

}  // namespace

const char *originalText(unsigned long id) {
    const auto &all = originals();
    auto found = all.find(id);
    return found == all.end() ? nullptr : found->second.c_str();
}

}  // namespace zt::strings
