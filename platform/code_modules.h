// Loading code modules (shared libraries) and finding their entry points.
#ifndef ZT_PLATFORM_CODE_MODULES_H
#define ZT_PLATFORM_CODE_MODULES_H

namespace zt::platform {

struct CodeModule;

// Loads the library at `path` (its own dependencies resolved now); null when
// it cannot be loaded.
CodeModule *loadCodeModule(const char *path);
// The address of the exported symbol `name`; null when the module has none.
void *codeModuleEntry(CodeModule *module, const char *name);
// Unloads the module; null is ignored.
void unloadCodeModule(CodeModule *module);

}  // namespace zt::platform

#endif
