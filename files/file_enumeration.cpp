// Walking folders and calling back for every file. Symbolic links and desktop
// link files are this system's shortcuts: each is replaced by its target; a
// dangling one is skipped. A folder already open further up the walk, or reached through a
// link before, is not walked again, which cuts link cycles.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files/file_type_codes.h"
#include "files/path_parts.h"
#include "files/shortcuts.h"
#include "platform/platform.h"
#include "zt_files.h"

namespace {

constexpr int MaxDepth = 20;

using FolderId = std::pair<uint64_t, uint64_t>;  // device, inode

struct Walk {
    int (*callback)(char *, unsigned long, long, int *) = nullptr;
    long userData = 0;
    bool subfolders = false;
    int stop = 0;
    std::set<FolderId> open;        // folders on the current path
    std::set<FolderId> linkTargets; // folders already entered through a link

    void folder(const std::string &path, int depth);
};

void Walk::folder(const std::string &path, int depth) {
    zt::platform::PathInfo self;
    if (zt::platform::pathInfo(path.c_str(), true, &self) != 0) return;
    FolderId id{self.device, self.inode};
    if (!open.insert(id).second) return;

    std::vector<zt::platform::FolderEntry> entries;
    zt::platform::listFolder(path.c_str(), false, &entries);
    for (const auto &entry : entries) {
        if (stop) break;
        std::string full = path + entry.name;
        bool isFolder = entry.isFolder;
        if (entry.isLink || (!entry.isFolder && zt::files::isDesktopLink(full))) {
            std::string target;
            zt::platform::PathInfo info;
            if (!zt::files::shortcutTarget(full, true, &target) ||
                zt::platform::pathInfo(target.c_str(), true, &info) != 0)
                continue;
            isFolder = info.isFolder;
            if (isFolder && entry.name[0] == '{') continue;
            if (isFolder && !linkTargets.insert({info.device, info.inode}).second) continue;
            full = target;
        }
        if (isFolder) {
            if (entry.name == "." || entry.name == ".." || entry.name[0] == '{') continue;
            if (!subfolders || depth >= MaxDepth) continue;
            folder(zt::files::asFolder(full), depth + 1);
            continue;
        }
        unsigned long type = zt::files::typeCodeOfName(entry.name);
        callback(full.data(), type, userData, &stop);
    }
    open.erase(id);
}

}  // namespace

int EnumFilesZT(char **folders, unsigned long *, int (*callback)(char *, unsigned long, long, int *),
                long userData, int subfolders) {
    if (!callback || !folders) return 1;
    Walk walk;
    walk.callback = callback;
    walk.userData = userData;
    walk.subfolders = subfolders != 0;
    for (char **folder = folders; *folder && !walk.stop; ++folder)
        walk.folder(zt::files::asFolder(*folder), 0);
    return 1;
}
