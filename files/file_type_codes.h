// The type code the enumeration derives from a file name's extension.
#ifndef ZT_FILES_FILE_TYPE_CODES_H
#define ZT_FILES_FILE_TYPE_CODES_H

#include <string_view>

namespace zt::files {

// The first three characters after the last ".", upper-cased, then a blank;
// missing characters are 0 and a name without "." gives four blanks. The first
// character is the least significant byte.
unsigned long typeCodeOfName(std::string_view name);

}  // namespace zt::files

#endif
