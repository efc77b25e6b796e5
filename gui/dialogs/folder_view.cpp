// Folder listings and typed paths of the file dialogs.
#include "gui/dialogs/folder_view.h"

#include <algorithm>
#include <cstdlib>

#include "platform/file_system.h"

namespace zt::dialogs {

namespace {

// Changes ASCII letters only, whatever the locale; the bytes of multibyte characters pass through
// untouched.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// -1, 0 or 1 by the natural order; ties (such as "a01" and "a1") stay 0.
int naturalCompare(const std::string &a, const std::string &b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            // Leading zeros are skipped in both names, so that "007" and "7" are compared as the
            // same digits.
            size_t si = i, sj = j;
            while (si < a.size() && a[si] == '0') ++si;
            while (sj < b.size() && b[sj] == '0') ++sj;
            size_t ei = si, ej = sj;
            while (ei < a.size() && digit(a[ei])) ++ei;
            while (ej < b.size() && digit(b[ej])) ++ej;
            // Without leading zeros the longer run is the larger number: in "img9" and "img10" the
            // runs have 1 and 2 digits, so "img9" comes first. Nothing is converted to an integer,
            // so a run of any length cannot overflow.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            for (size_t k = 0; k < ei - si; ++k)
                if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k] ? -1 : 1;
            // Equal numbers may take a different number of characters, as in "a01" and "a1", so
            // each name goes on from the end of its own run.
            i = ei;
            j = ej;
            continue;
        }
        char x = lower(a[i]), y = lower(b[j]);
        // Compared as unsigned bytes, so that those above 127 sort after ASCII whether or not char
        // is signed.
        if (x != y) return (unsigned char)x < (unsigned char)y ? -1 : 1;
        ++i;
        ++j;
    }
    // One name is used up: the one with text left comes later, so "img" sorts before "img1".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

bool naturalLess(const std::string &a, const std::string &b) {
    int c = naturalCompare(a, b);
    return c != 0 ? c < 0 : a < b;  // equal by nature: a fixed order all the same
}

FolderView viewFolder(const std::string &folder, const Filter *filter, bool hidden, bool foldersOnly) {
    FolderView view;
    std::vector<platform::FolderEntry> entries;
    // On an error the caller gets the error number and an empty list.
    view.error = platform::listFolder(folder.c_str(), false, &entries);
    if (view.error) return view;
    view.entries.reserve(entries.size());
    for (platform::FolderEntry &e : entries) {
        if (e.name == "." || e.name == "..") continue;
        if (!hidden && !e.name.empty() && e.name[0] == '.') continue;
        bool isDir = e.isFolder;
        // For a link the listing's own folder flag is replaced by what its target is. When the
        // target cannot be reached the entry becomes a file, and so has to pass the filter like
        // any other file.
        if (e.isLink) {
            platform::PathInfo info;
            isDir = platform::pathInfo((folder + e.name).c_str(), true, &info) == 0 && info.isFolder;
        }
        // Folders skip the type filter, so the user can always browse on; a null filter lets every
        // file through.
        if (!isDir && (foldersOnly || (filter && !matchesFilter(*filter, e.name.c_str())))) continue;
        view.entries.push_back({std::move(e.name), isDir});
    }
    std::sort(view.entries.begin(), view.entries.end(), [](const ShownEntry &a, const ShownEntry &b) {
        if (a.folder != b.folder) return a.folder;
        return naturalLess(a.name, b.name);
    });
    return view;
}

// Works on the text alone, apart from reading HOME, so the path need not exist. The typed text is
// joined to its starting folder, split at "/" and put together again: "../c" typed in "/a/b/"
// becomes "/a/b/../c" and then "/a/c".
std::string absolutePath(const std::string &folder, const std::string &typed) {
    std::string path;
    // Only "~" alone or before a slash means home; "~name" is taken as an ordinary relative name.
    if (typed == "~" || typed.rfind("~/", 0) == 0) {
        const char *home = std::getenv("HOME");
        path = std::string(home && *home ? home : "/") + "/" + typed.substr(typed.size() > 1 ? 2 : 1);
    } else if (!typed.empty() && typed[0] == '/') {
        path = typed;
    } else {
        path = folder + typed;
    }
    // Splitting drops empty parts and with them a final slash, which marks a path as a folder, so
    // it is noted first.
    bool trailing = !path.empty() && path.back() == '/';
    std::vector<std::string> parts;
    size_t at = 0;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        if (part == "..") {
            // With nothing left to remove, ".." stays at the root: "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        } else if (part == "." && end == path.size()) {
            // A final "." names the folder itself, so "/a/." becomes "/a/".
            trailing = true;
        }
        at = end + 1;
    }
    if (typed == ".." || (typed.size() >= 3 && typed.compare(typed.size() - 3, 3, "/..") == 0))
        trailing = true;
    std::string out = "/";
    for (size_t i = 0; i < parts.size(); ++i) out += parts[i] + (i + 1 < parts.size() ? "/" : "");
    if (trailing && out.back() != '/') out += '/';
    return out;
}

bool isFolder(const std::string &path) {
    platform::PathInfo info;
    return platform::pathInfo(path.c_str(), true, &info) == 0 && info.isFolder;
}

bool exists(const std::string &path) {
    platform::PathInfo info;
    return platform::pathInfo(path.c_str(), false, &info) == 0;
}

bool leadsToFile(const std::string &path) {
    platform::PathInfo info;
    return platform::pathInfo(path.c_str(), true, &info) == 0 && !info.isFolder;
}

std::string folderOf(const std::string &path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The final slashes go first, or the search would find them instead of the one before the last
// name: "/a/b/" becomes "/a/b" and then "/a/". startFolder climbs with this until a folder exists,
// and relies on it ending at "/".
std::string parentFolder(const std::string &folder) {
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    size_t slash = f.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : f.substr(0, slash + 1);
}

}  // namespace zt::dialogs
