/*
 * Packs a name's extension into one integer, so that file types can be compared as numbers.
 */
#include "files/file_type_codes.h"

namespace zt::files {

unsigned long typeCodeOfName(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return 0x20202020ul;
    unsigned long code = 0x20ul << 24;
    for (size_t i = 0; i < 3 && dot + 1 + i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[dot + 1 + i]);
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
        // The first character goes into the lowest byte: "a.txt" gives 0x20545854.
        code |= static_cast<unsigned long>(c) << (8 * i);
    }
    return code;
}

}  // namespace zt::files
