// The places of this desktop the shell-object browser lists: the XDG user
// folders, the mounted file systems and the recently used files.
#ifndef ZT_FILES_SHELL_LOCATIONS_H
#define ZT_FILES_SHELL_LOCATIONS_H

#include <string>
#include <vector>

namespace zt::files {

// The user's home folder, ending with "/".
std::string homeFolderPath();
// An XDG user folder ("DESKTOP", "DOCUMENTS"...) from user-dirs.dirs, ending
// with "/"; `fallback` below home when it is not set.
std::string userFolderPath(const char *key, const char *fallback);
// The mount points of file systems on devices (and the root), without "/" at the end
// except for the root itself.
std::vector<std::string> mountPoints();
// The existing local files of the recently used list, newest first as listed.
std::vector<std::string> recentFiles();
// The icon theme file for a named icon at 16 pixels ("folder", "folder-open"); empty when none.
std::string themeIconPath(const char *name);

}  // namespace zt::files

#endif
