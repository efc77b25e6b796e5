// Taking paths apart, for the spec functions and the validation of stored specs.
#ifndef ZT_FILES_PATH_PARTS_H
#define ZT_FILES_PATH_PARTS_H

#include <string>
#include <string_view>

namespace zt::files {

// Offset just past the last "/" of the path (0 when it has none).
size_t namePartOffset(std::string_view path);
// Offset of the name part of a path that may come from another system, where
// "\" separates too.
size_t foreignNamePartOffset(std::string_view path);
// The folder part including its final "/"; empty when there is none.
std::string folderPart(std::string_view path);
// `folder` with a final "/" added when it has none.
std::string asFolder(std::string_view folder);

}  // namespace zt::files

#endif
