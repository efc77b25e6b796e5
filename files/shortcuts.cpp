// Reading shortcuts. A desktop entry's URL is taken only as a file: URL on
// this machine; other schemes are no shortcut to a file.
#include "files/shortcuts.h"

#include <fstream>

#include "platform/file_system.h"

namespace zt::files {

namespace {

// Larger files are not read at all, which bounds the work a listing does for each ".desktop" name.
constexpr size_t DesktopFileLimit = 64 * 1024;

// The size test comes first, since text shorter than the ending would make the subtraction wrap
// around.
bool endsWith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Returns -1 for anything but a hex digit, which pathOfUrl uses to leave a malformed escape as it
// stands.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The local path of a file: URL (percent escapes decoded); empty for others.
std::string pathOfUrl(const std::string &url) {
    std::string rest;
    if (url.compare(0, 8, "file:///") == 0) rest = url.substr(7);
    else if (url.compare(0, 17, "file://localhost/") == 0) rest = url.substr(16);
    else if (!url.empty() && url[0] == '/') rest = url;
    else return {};
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // Both digits must lie inside the text. A "%" near the end or before other characters is
        // copied literally.
        if (rest[i] == '%' && i + 2 < rest.size() + 0 && hexValue(rest[i + 1]) >= 0 && hexValue(rest[i + 2]) >= 0) {
            char c = char(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            // A zero byte would end the path early once it is passed on as a C string, so the
            // whole URL is refused.
            if (c == 0) return {};
            path += c;
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

// The URL of a desktop entry of type Link; empty when it is none.
std::string desktopLinkUrl(const std::string &path) {
    if (!endsWith(path, ".desktop")) return {};
    platform::PathInfo info;
    if (platform::pathInfo(path.c_str(), true, &info) != 0 || info.isFolder || info.size > int64_t(DesktopFileLimit))
        return {};
    std::ifstream in(path);
    std::string line, url;
    bool inEntry = false, isLink = false;
    while (std::getline(in, line)) {
        // Files with CR LF line ends would otherwise fail the exact comparisons below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '[') {
            // Keys count only inside this group; a Type or URL line under another heading is
            // ignored.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        if (line.compare(0, 5, "Type=") == 0) isLink = line.substr(5) == "Link";
        else if (line.compare(0, 4, "URL=") == 0) url = line.substr(4);
    }
    // Decided after the last line, because URL may come before Type. If a key is repeated, the
    // last one counts.
    return isLink ? url : std::string();
}

// Keeps the slash, so a relative target can be appended directly. A bare name belongs to "./".
std::string folderOf(const std::string &path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace

bool isDesktopLink(const std::string &path) { return !pathOfUrl(desktopLinkUrl(path)).empty(); }

// Tests for a symbolic link first, which avoids reading the file's contents. A link counts even if
// its target is gone.
bool isShortcut(const std::string &path) {
    platform::PathInfo info;
    if (platform::pathInfo(path.c_str(), false, &info) == 0 && info.isLink) return true;
    return isDesktopLink(path);
}

bool shortcutTarget(const std::string &path, bool resolve, std::string *target) {
    platform::PathInfo info;
    if (platform::pathInfo(path.c_str(), false, &info) != 0) return false;
    std::string stored;
    if (info.isLink) {
        if (platform::readLink(path.c_str(), &stored) != 0) return false;
        // A relative link target counts from the folder of the link: "../b" stored in "/home/a/l"
        // becomes "/home/a/../b". Only resolving removes the dots.
        if (stored.empty() || stored[0] != '/') stored = folderOf(path) + stored;
    } else {
        stored = pathOfUrl(desktopLinkUrl(path));
        if (stored.empty()) return false;
    }
    // Without resolving, the target isn't looked up, so a caller has to check for itself that it
    // exists.
    if (!resolve) {
        *target = stored;
        return true;
    }
    return platform::resolvePath(stored.c_str(), target) == 0;
}

}  // namespace zt::files
