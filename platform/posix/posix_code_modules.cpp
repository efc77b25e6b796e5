#include <dlfcn.h>

#include "platform/code_modules.h"

namespace zt::platform {

CodeModule *loadCodeModule(const char *path) {
    if (!path || !*path) return nullptr;
    // RTLD_LOCAL keeps the module's symbols from resolving anything else.
    return static_cast<CodeModule *>(dlopen(path, RTLD_NOW | RTLD_LOCAL));
}

void *codeModuleEntry(CodeModule *module, const char *name) {
    if (!module || !name) return nullptr;
    return dlsym(module, name);
}

void unloadCodeModule(CodeModule *module) {
    if (module) dlclose(module);
}

}  // namespace zt::platform
