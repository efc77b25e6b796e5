// Listing patterns: "*" any run of characters, "?" any one character, compared
// ignoring the case of A to Z, as the system's own listings do.
#ifndef ZT_FILES_NAME_PATTERNS_H
#define ZT_FILES_NAME_PATTERNS_H

#include <string_view>

namespace zt::files {

bool matchesPattern(std::string_view name, std::string_view pattern);

}  // namespace zt::files

#endif
