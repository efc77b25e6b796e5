// Code modules over the dynamic loader.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "platform/code_modules.h"

namespace zt::platform {

namespace {
// dlerror's text is per thread but shared by every caller on it.
std::mutex loaderLock;
}  // namespace

CodeModule openCodeModule(const char *path, bool besideFirst, std::string *error) {
    if (!path || !*path) return nullptr;
    std::lock_guard<std::mutex> guard(loaderLock);
    std::string full = path;
    if (full.find('/') == std::string::npos) full = "./" + full;  // never a library search
    // Libraries a module needs beside itself are found through its own
    // run path ($ORIGIN); the loader offers no per-call search rule.
    (void)besideFirst;
    dlerror();
    void *module = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module && error) {
        const char *text = dlerror();
        *error = text ? text : "";
    }
    return module;
}

void *codeModuleSymbol(CodeModule module, const char *name) {
    if (!module || !name) return nullptr;
    return dlsym(module, name);
}

void closeCodeModule(CodeModule module) {
    if (module) dlclose(module);
}

bool isTrustedForCode(const char *path) {
    struct stat st;
    if (!path || stat(path, &st) != 0) return false;
    if (st.st_uid != 0 && st.st_uid != geteuid()) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace zt::platform
