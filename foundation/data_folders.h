// Where the library's shipped data (texts, images) lives: the folder it was
// installed to, and the same folder found from the library's code file, so
// that a moved installation still finds its data.
#ifndef ZT_FOUNDATION_DATA_FOLDERS_H
#define ZT_FOUNDATION_DATA_FOLDERS_H

#include <string>

namespace zt::data {

// The configured installation folder, ending with "/"; empty when not set.
std::string installedFolder();
// The data folder relative to the library's code file, ending with "/";
// empty when the library's place or the relation is unknown.
std::string folderBesideLibrary();

}  // namespace zt::data

#endif
