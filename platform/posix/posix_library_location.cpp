// The library's code file found through the dynamic loader.
#include <dlfcn.h>

#include "platform/library_location.h"

namespace zt::platform {

std::string libraryFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&libraryFolder), &info) || !info.dli_fname) return {};
    std::string path(info.dli_fname);
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace zt::platform
