/*
 * Splits paths at the last separator; without one, the whole path is the name part.
 */
#include "files/path_parts.h"

namespace zt::files {

size_t namePartOffset(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

size_t foreignNamePartOffset(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string folderPart(std::string_view path) { return std::string(path.substr(0, namePartOffset(path))); }

std::string asFolder(std::string_view folder) {
    std::string result(folder);
    // An empty folder becomes "/", the root, and an existing final "/" is not doubled.
    if (result.empty() || result.back() != '/') result += '/';
    return result;
}

}  // namespace zt::files
