// What a file dialog shows of a folder: its folders first, then the files that
// pass the type filter, each group in the order a user expects (ignoring case,
// numbers by value); and the paths a user types, made absolute.
#ifndef ZT_GUI_FOLDER_VIEW_H
#define ZT_GUI_FOLDER_VIEW_H

#include <string>
#include <vector>

#include "gui/dialogs/file_filters.h"

namespace zt::dialogs {

struct ShownEntry {
    std::string name;
    bool folder = false;
};

struct FolderView {
    int error = 0;                      // the system's error number when the folder cannot be read
    std::vector<ShownEntry> entries;
};

// Lists `folder` (ending with "/"). Names starting with "." show only with
// `hidden`; files show only when `filter` passes them and not `foldersOnly`.
// A link counts as a folder when it leads to one; a dangling or looping link
// is shown as a file.
FolderView viewFolder(const std::string &folder, const Filter *filter, bool hidden, bool foldersOnly);
// The order of names in the dialog: ignoring case, runs of digits by value.
bool naturalLess(const std::string &a, const std::string &b);
// A typed name or path made absolute: "~" and "~/..." start at the home
// folder, relative paths at `folder`; "." and ".." are resolved by name.
std::string absolutePath(const std::string &folder, const std::string &typed);
// Whether the path names an existing folder (links followed).
bool isFolder(const std::string &path);
// Whether anything has the name (a dangling link too), and whether it leads to a file.
bool exists(const std::string &path);
bool leadsToFile(const std::string &path);
// The folder part of a path with its final "/".
std::string folderOf(const std::string &path);
// The parent folder of a folder path ("/" stays "/").
std::string parentFolder(const std::string &folder);

}  // namespace zt::dialogs

#endif
