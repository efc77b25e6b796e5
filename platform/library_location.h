// Where the library's own code file lives, so that its data can be found
// relative to it wherever the library was installed.
#ifndef ZT_PLATFORM_LIBRARY_LOCATION_H
#define ZT_PLATFORM_LIBRARY_LOCATION_H

#include <string>

namespace zt::platform {

// The folder of the file that holds the library's code, ending with "/"; empty
// when the system cannot tell.
std::string libraryFolder();

}  // namespace zt::platform

#endif
