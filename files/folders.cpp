// Creating folders and deleting folder trees.
#include <cerrno>
#include <string>
#include <vector>

#include "files/path_parts.h"
#include "files/system_errors.h"
#include "platform/platform.h"
#include "zt_files.h"

namespace {

// Deletes what the folder holds: files and links first, then subfolders depth
// first. Links are removed themselves, so nothing outside the tree is touched.
void deleteContents(const std::string &folder) {
    std::vector<zt::platform::FolderEntry> entries;
    zt::platform::listFolder(folder.c_str(), false, &entries);
    for (const auto &entry : entries)
        if (!entry.isFolder) zt::platform::removeFile((folder + entry.name).c_str());
    for (const auto &entry : entries) {
        if (!entry.isFolder || entry.name == "." || entry.name == "..") continue;
        std::string sub = folder + entry.name + "/";
        deleteContents(sub);
        zt::platform::removeFolder(sub.c_str());
    }
}

}  // namespace

int CreateDirZT(const char *path) {
    if (!path) return 1;
    int error = zt::platform::makeFolder(path);
    if (error == 0) return 1;
    zt::platform::PathInfo info;
    if (error == EEXIST && zt::platform::pathInfo(path, true, &info) == 0 && info.isFolder) return 1;
    zt::files::setSystemError(error);
    return 0;
}

int DeleteDirZT(const char *path) {
    if (!path || !*path) return 1;
    std::string folder = zt::files::asFolder(path);
    // Looked at without the final "/", which would lead through a link.
    std::string itself = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
    zt::platform::PathInfo info;
    if (zt::platform::pathInfo(itself.c_str(), false, &info) == 0 && info.isFolder && !info.isLink)
        deleteContents(folder);
    if (int error = zt::platform::removeFolder(folder.c_str())) {
        zt::files::setSystemError(error);
        return 0;
    }
    return 1;
}
