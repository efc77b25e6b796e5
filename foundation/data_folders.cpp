/*
 * Build-time macros supply both folders; without its macro a function returns an empty string, and
 * the library-relative suffix is appended without adding a slash.
 */
#include "foundation/data_folders.h"

#include "platform/library_location.h"

namespace zt::data {

std::string installedFolder() {
#ifdef ZT_DATA_INSTALL_DIR
    return ZT_DATA_INSTALL_DIR;
#else
    return {};
#endif
}

std::string folderBesideLibrary() {
#ifdef ZT_DATA_FROM_LIBDIR
    std::string library = zt::platform::libraryFolder();
    return library.empty() ? std::string() : library + ZT_DATA_FROM_LIBDIR;
#else
    return {};
#endif
}

}  // namespace zt::data
