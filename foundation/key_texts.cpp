// The library texts key files and key labels use.
#include "foundation/key_texts.h"

#include <string>

#include "foundation/key_file_parser.h"
#include "zt_gui.h"

namespace zt::keys {
namespace {

const char *defaultText(unsigned long id) {
    switch (id) {
    case MsgCannotOpen: return "Can't open the key file '%s'!";
    case MsgUnknownName: return "Unknown key or action '%s' in the key file!";
    case MsgDuplicateKey: return "The key '%s' is bound twice in one section of the key file!";
    case MsgDuplicateSection: return "The section '%s' is named twice in the key file!";
    default: return "";
    }
}

// The message with its first "%s" replaced and "%%" made "%". Every other
// directive stays as it stands: the text comes from a string file and never
// decides what is read from the argument list.
std::string substitute(const char *format, const char *subject) {
    std::string text;
    bool replaced = false;
    for (const char *p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            text += '%';
            ++p;
        } else if (p[0] == '%' && p[1] == 's' && !replaced) {
            text += subject ? subject : "";
            replaced = true;
            ++p;
        } else {
            text += *p;
        }
    }
    return text;
}

}  // namespace

const char *libraryText(unsigned long id) { return GetStringZT(id); }

void reportKeyFileProblem(unsigned long messageId, const char *subject) {
    const char *format = libraryText(messageId);
    if (!*format) format = defaultText(messageId);
    UserMessageZT("%s", substitute(format, subject).c_str());
}

}  // namespace zt::keys
