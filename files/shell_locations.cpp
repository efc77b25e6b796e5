// Where the desktop's places are. XDG_CONFIG_HOME and XDG_DATA_HOME move the
// user's configuration and data, as every desktop program honours them.
#include "files/shell_locations.h"

#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/file_system.h"

namespace zt::files {

namespace {

// An empty path becomes "/". The folder functions here return a final "/", so callers append names
// directly.
std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// Only an absolute value is accepted; an unset, empty or relative variable gives the fallback.
std::string environmentFolder(const char *name, const std::string &fallback) {
    const char *value = std::getenv(name);
    return withSlash(value && value[0] == '/' ? std::string(value) : fallback);
}

bool isFolder(const std::string &path) {
    platform::PathInfo info;
    return platform::pathInfo(path.c_str(), true, &info) == 0 && info.isFolder;
}

// /proc/mounts escapes blanks and the like as octal "\040".
std::string unescapeMountField(const std::string &field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash. A first digit of at most 3 keeps octal
        // values within a byte: "\040" is 4 * 8 = 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size() + 0 && field[i + 1] >= '0' && field[i + 1] <= '3') {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The -1 lets recentFiles tell a real escape from a stray "%".
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string homeFolderPath() { return environmentFolder("HOME", "/"); }

// Reads the user's own setting first and falls back to a folder below home. With key "DESKTOP" and
// home "/home/u/", the line XDG_DESKTOP_DIR="$HOME/Desktop" gives "/home/u/Desktop/".
std::string userFolderPath(const char *key, const char *fallback) {
    const std::string home = homeFolderPath();
    const std::string config = environmentFolder("XDG_CONFIG_HOME", home + ".config");
    std::ifstream in(config + "user-dirs.dirs");
    const std::string prefix = std::string("XDG_") + key + "_DIR=\"";
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0 || line.back() != '"') continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        // All six characters of "$HOME/" are replaced, since home already ends in "/".
        if (value.compare(0, 6, "$HOME/") == 0) value = home + value.substr(6);
        else if (value == "$HOME") value = home;
        // A value that is not absolute is passed over, and later lines are still tried.
        if (!value.empty() && value[0] == '/') return withSlash(value);
    }
    return home + fallback + "/";
}

std::vector<std::string> mountPoints() {
    // The root is listed first even when the mount table cannot be read; "seen" holds it too, so
    // its own line adds no second entry.
    std::vector<std::string> points{"/"};
    std::set<std::string> seen{"/"};
    std::ifstream in("/proc/self/mounts");
    std::string device, point, rest;
    // Reading the rest of the line puts the next pass at the start of a new entry.
    while (in >> device >> point && std::getline(in, rest)) {
        if (device.empty() || device[0] != '/') continue;  // kernel and virtual file systems
        point = unescapeMountField(point);
        // A place mounted twice is listed once, and a mount onto a single file is left out.
        if (seen.insert(point).second && isFolder(point)) points.push_back(point);
    }
    return points;
}

// Returns the paths in the order of the file, each once, and only those that still exist.
std::vector<std::string> recentFiles() {
    const std::string data = environmentFolder("XDG_DATA_HOME", homeFolderPath() + ".local/share");
    std::ifstream in(data + "recently-used.xbel");
    std::vector<std::string> files;
    std::set<std::string> seen;
    std::string line;
    const std::string marker = "href=\"file://";
    while (std::getline(in, line)) {
        // One line may hold several links, so the search goes on behind each marker.
        for (size_t at = line.find(marker); at != std::string::npos; at = line.find(marker, at + 1)) {
            size_t start = at + marker.size(), end = line.find('"', start);
            if (end == std::string::npos) break;
            std::string path;
            bool valid = true;
            for (size_t i = start; i < end; ++i) {
                // "%20" becomes 2 * 16 + 0 = 32, a blank; a "%" without two hex digits is kept as
                // it stands.
                if (line[i] == '%' && i + 2 < end && hexValue(line[i + 1]) >= 0 && hexValue(line[i + 2]) >= 0) {
                    char c = char(hexValue(line[i + 1]) * 16 + hexValue(line[i + 2]));
                    // A decoded NUL would end the path early in the C string handed to pathInfo,
                    // so it rules out the whole entry.
                    valid = valid && c != 0;
                    path += c;
                    i += 2;
                } else {
                    path += line[i];
                }
            }
            platform::PathInfo info;
            if (valid && !path.empty() && path[0] == '/' && seen.insert(path).second &&
                platform::pathInfo(path.c_str(), true, &info) == 0)
                files.push_back(path);
        }
    }
    return files;
}

// Both themes are tried in one root before the next, so a hicolor icon in the user's own data
// folder wins over an Adwaita one in /usr/share. The result is empty when no icon is found.
std::string themeIconPath(const char *name) {
    const std::string data = environmentFolder("XDG_DATA_HOME", homeFolderPath() + ".local/share");
    const std::string roots[] = {data + "icons/", "/usr/local/share/icons/", "/usr/share/icons/"};
    const char *themes[] = {"Adwaita", "hicolor"};
    for (const std::string &root : roots)
        for (const char *theme : themes) {
            std::string path = root + theme + "/16x16/places/" + name + ".png";
            platform::PathInfo info;
            if (platform::pathInfo(path.c_str(), true, &info) == 0 && !info.isFolder) return path;
        }
    return {};
}

}  // namespace zt::files
