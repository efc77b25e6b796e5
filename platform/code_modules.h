// Loadable code modules: open a shared library, look up its exported symbols,
// release it. Opens are counted by the system: every successful open needs one
// close.
#ifndef ZT_PLATFORM_CODE_MODULES_H
#define ZT_PLATFORM_CODE_MODULES_H

#include <string>

namespace zt::platform {

using CodeModule = void *;

// Loads the module at `path` (a path, never a bare name, so no search path is
// used); with `besideFirst` the libraries it needs are also looked for in its
// own folder. Null on failure; `error` (when given) receives the system's text.
CodeModule openCodeModule(const char *path, bool besideFirst, std::string *error = nullptr);
// The address of an exported symbol; null when the module has none.
void *codeModuleSymbol(CodeModule module, const char *name);
void closeCodeModule(CodeModule module);

// True when only this user (or the system) can change the file or folder at
// `path`: owned by this user or by root, and not writable by group or others.
// Code is loaded only from such places.
bool isTrustedForCode(const char *path);

}  // namespace zt::platform

#endif
