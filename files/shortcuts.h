// Shortcuts on this desktop: symbolic links, and desktop entry files of type
// Link whose URL is a local file. Shared by the directory walk and the shell
// objects.
#ifndef ZT_FILES_SHORTCUTS_H
#define ZT_FILES_SHORTCUTS_H

#include <string>

namespace zt::files {

// True for a desktop entry file ("*.desktop") that links to a local file.
bool isDesktopLink(const std::string &path);
// True when the entry at `path` is a shortcut of either kind.
bool isShortcut(const std::string &path);
// The target of the shortcut at `path`. With `resolve` the target must exist
// and is given in canonical form (links followed, no "." or ".."); without it
// the stored target is given as an absolute path, existing or not. False when
// `path` is no shortcut or (resolving) its target is gone.
bool shortcutTarget(const std::string &path, bool resolve, std::string *target);

}  // namespace zt::files

#endif
