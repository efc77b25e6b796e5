// The shell-object browser over this desktop's folders and places. An object
// is a path; its kind (folder, shortcut) is asked of the file system when it
// is listed.
#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "files/shell_locations.h"
#include "files/shortcuts.h"
#include "platform/file_system.h"
#include "platform/picture_files.h"
#include "zt_imaging.h"
#include "zt_files.h"

namespace zt::files {

namespace {

// Size a caller's name or extension buffer must have, the closing zero included, so at most 255
// bytes of text are kept.
constexpr size_t NameBytes = 256;
constexpr uint32_t FourBlanks = 0x20202020;

// One listed entry. Each enumerated object gets its own copy, so it doesn't depend on the listing
// it came from.
struct ShellItem {
    std::string path;     // without "/" at the end, except the root
    std::string display;  // empty: the path's name part
};

// An empty path is what tells listItems to use the places, so a folder from the file system must
// have its path set.
struct ShellFolder {
    std::string path;                 // a folder listed from the file system; empty for a list of places
    std::vector<ShellItem> places;    // the listed places otherwise
};

// The entries as they were at the first GetNextFileObjectZT call, with the index of the one to
// hand out next. It hangs on the folder's enumeration field.
struct Listing {
    std::vector<ShellItem> items;
    size_t next = 0;
};

// The icons are the library's, shared by every object.
// One per icon file, kept for the life of the process like a system image list.
struct ThemeIcon {
    std::string file;
    bool decoded = false;
    platform::FilePicture picture;  // read when first drawn
};

// The handle is the address of a map entry. A std::map doesn't move its entries when others are
// added, so handles given out earlier stay valid. Names that lead to the same file share one
// entry, and a name without a file gives null.
ZTHandle iconHandle(const char *name) {
    static std::map<std::string, ThemeIcon> icons;
    std::string file = themeIconPath(name);
    if (file.empty()) return nullptr;
    auto placed = icons.try_emplace(file).first;
    placed->second.file = placed->first;
    return static_cast<ZTHandle>(&placed->second);
}

// The public structs carry the inner types as plain pointers. These casts hold because only open()
// and GetNextFileObjectZT fill the fields here.
ShellFolder *folderOf(const ZTShellFolderS *folder) { return static_cast<ShellFolder *>(folder->folder); }
ShellItem *itemOf(const ZTEnumObjectS *object) { return static_cast<ShellItem *>(object->itemId); }

// Stops at one character so that the root survives: "/home/a//" becomes "/home/a", but "/" stays
// "/".
std::string withoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// "/usr/lib" gives "lib". The root gives an empty text, which GetDisplayNameZT replaces by the
// whole path.
std::string namePart(const std::string &path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A path that can't be queried counts as no folder.
bool isFolderPath(const std::string &path) {
    platform::PathInfo info;
    return platform::pathInfo(path.c_str(), true, &info) == 0 && info.isFolder;
}

// Wraps the contents in the public struct. The caller owns the result and releases it with
// FreeShellFolderZT.
ZTShellFolderS *open(ShellFolder contents) {
    auto *folder = new (std::nothrow) ZTShellFolderS{};
    auto *inner = new (std::nothrow) ShellFolder(std::move(contents));
    // Either allocation may have failed alone. Deleting a null pointer does nothing, so both can
    // be deleted without asking which one it was.
    if (!folder || !inner) {
        delete folder;
        delete inner;
        return nullptr;
    }
    folder->folder = inner;
    return folder;
}

// Checks the path itself, so callers can pass an unset or vanished one and get null.
ZTShellFolderS *openPath(const std::string &path) {
    if (path.empty() || !isFolderPath(path)) return nullptr;
    return open(ShellFolder{withoutSlash(path), {}});
}

// Falls back to the home folder when the configured desktop folder doesn't exist.
std::string desktopPath() {
    std::string desktop = userFolderPath("DESKTOP", "Desktop");
    return isFolderPath(desktop) ? desktop : homeFolderPath();
}

// Returns full paths for a real folder, or a copy of the places. A folder that can't be read gives
// an empty list, so to the caller it looks like an empty folder.
std::vector<ShellItem> listItems(const ShellFolder &folder) {
    if (folder.path.empty()) return folder.places;
    std::vector<platform::FolderEntry> entries;
    std::vector<ShellItem> items;
    if (platform::listFolder(folder.path.c_str(), false, &entries) != 0) return items;
    // The root already ends with its slash; adding another would give "//etc" instead of "/etc".
    const std::string base = folder.path == "/" ? std::string("/") : folder.path + "/";
    for (const auto &entry : entries)
        if (entry.name != "." && entry.name != "..") items.push_back({base + entry.name, {}});
    return items;
}

// Cuts the name to the buffer: of 300 bytes the first 255 are copied and the zero goes to index
// 255.
void copyName(char *to, const std::string &name) {
    size_t length = std::min(name.size(), NameBytes - 1);
    std::memcpy(to, name.data(), length);
    to[length] = 0;
}

}  // namespace

}  // namespace zt::files

using namespace zt::files;
namespace platform = zt::platform;

// A null path gives null here, while a null object in the overload below means the desktop.
ZTShellFolderS *EnumFileObjectsZT(const char *path) { return path ? openPath(path) : nullptr; }

ZTShellFolderS *EnumFileObjectsZT(ZTEnumObjectS *object) {
    if (!object) return openPath(desktopPath());
    ShellItem *item = itemOf(object);
    if (!item) return nullptr;
    // Tested before isFolder, because a shortcut to a folder has both flags set. It must open
    // under its resolved target, not under the path of the shortcut.
    if (object->isShortcut) {
        std::string target;
        return shortcutTarget(item->path, true, &target) ? openPath(target) : nullptr;
    }
    return object->isFolder ? openPath(item->path) : nullptr;
}

ZTShellFolderS *EnumSpecialFileObjectsZT(ZTSpecialFolder which) {
    switch (which) {
    case ZTSF_Network:
    case ZTSF_Printers:
    case ZTSF_ControlPanel:
        return nullptr;
    // Mount points show their last part, "/media/disk" as "disk". The root has no such part and
    // gets "/" as its display text.
    case ZTSF_Computer: {
        ShellFolder places;
        for (const std::string &point : mountPoints())
            places.places.push_back({point, point == "/" ? std::string("/") : std::string()});
        return open(std::move(places));
    }
    case ZTSF_Home:
        return openPath(homeFolderPath());
    // Files serve as places here, so the list isn't tied to one folder. Those deleted later are
    // passed over during enumeration.
    case ZTSF_Recent: {
        ShellFolder places;
        for (const std::string &file : recentFiles()) places.places.push_back({file, {}});
        return open(std::move(places));
    }
    // Any value not handled above opens the desktop.
    default:
        return openPath(desktopPath());
    }
}

// The listing and the inner folder are reached through the public struct, so that one goes last.
// Objects already handed out are not freed here; each needs its own FreeEnumObjectZT.
void FreeShellFolderZT(ZTShellFolderS *folder) {
    if (!folder) return;
    delete static_cast<Listing *>(folder->enumeration);
    delete folderOf(folder);
    delete folder;
}

// Returns the next object, owned by the caller, or null at the end. isFolder is written only when
// an object is returned.
ZTEnumObjectS *GetNextFileObjectZT(ZTShellFolderS *folder, unsigned long *isFolder) {
    if (!folder || !folder->folder) return nullptr;
    // The first call makes the listing and later calls continue in it. Nothing resets it, so
    // starting over takes a newly opened folder.
    if (!folder->enumeration) {
        auto *listing = new (std::nothrow) Listing;
        if (!listing) return nullptr;
        listing->items = listItems(*folderOf(folder));
        folder->enumeration = listing;
    }
    auto *listing = static_cast<Listing *>(folder->enumeration);
    while (listing->next < listing->items.size()) {
        // The index moves on before the checks, so an entry that is passed over isn't tried again.
        const ShellItem &item = listing->items[listing->next++];
        platform::PathInfo info;
        // An entry removed since the listing was made is passed over.
        if (platform::pathInfo(item.path.c_str(), false, &info) != 0) continue;
        bool folderBit = info.isFolder, shortcut = false;
        // isDesktopLink may open and read the file, so it is asked only for entries that are
        // neither links nor folders.
        if (info.isLink || (!info.isFolder && isDesktopLink(item.path))) {
            std::string target;
            platform::PathInfo targetInfo;
            folderBit = !shortcutTarget(item.path, false, &target) ||
                        platform::pathInfo(target.c_str(), true, &targetInfo) != 0 || targetInfo.isFolder;
            shortcut = true;
        }
        auto *object = new (std::nothrow) ZTEnumObjectS{};
        // A copy, since the listing is deleted with the folder while the object may still be in
        // use.
        auto *id = new (std::nothrow) ShellItem(item);
        if (!object || !id) {
            delete object;
            delete id;
            return nullptr;
        }
        // A plain back pointer: the object doesn't own the folder and doesn't keep it alive.
        object->shellFolder = folder;
        object->itemId = id;
        object->isShortcut = shortcut ? 1 : 0;
        object->isFolder = folderBit ? 1 : 0;
        if (isFolder) *isFolder = object->isFolder;
        // Other objects keep the null icons from their initialisation, and DrawShellIconZT draws
        // nothing for them.
        if (folderBit) {
            object->icon = iconHandle("folder");
            object->openIcon = iconHandle("folder-open");
        }
        return object;
    }
    return nullptr;
}

// The icons are left alone because they belong to the shared map in iconHandle.
void FreeEnumObjectZT(ZTEnumObjectS *object) {
    if (!object) return;
    delete itemOf(object);
    delete object;
}

char *GetFileSpecZT(ZTEnumObjectS *object) {
    std::string path;
    if (!object) path = desktopPath();
    else if (ShellItem *item = itemOf(object)) path = item->path;
    else return nullptr;
    // Folder specs end with "/", so "/home/a/docs" becomes "/home/a/docs/". The root already has
    // it and is not given a second one.
    if ((!object || object->isFolder) && (path.empty() || path.back() != '/')) path += '/';
    return MakeFileSpecZT(path.c_str());
}

// Returns 0 only for a null object. Without an item or a buffer it returns 1 and writes nothing.
int GetDisplayNameZT(ZTEnumObjectS *object, char *to) {
    if (!object) return 0;
    ShellItem *item = itemOf(object);
    if (!item || !to) return 1;
    // A place keeps the name it is shown by; a file shows its name with its extension.
    std::string name = item->display.empty() ? namePart(item->path) : item->display;
    copyName(to, name.empty() ? item->path : name);
    return 1;
}

// Every output pointer may be null. The extension buffer needs NameBytes bytes.
void GetEnumObjectInfoZT(ZTEnumObjectS *object, long *modDate, int64_t *size, unsigned long *type,
                         unsigned long *creator, char *extension) {
    if (type) *type = FourBlanks;
    if (creator) *creator = FourBlanks;
    // Type and creator are constants, so a caller who wants only these causes no file system
    // access.
    if (!modDate && !size && !extension) return;
    ShellItem *item = object ? itemOf(object) : nullptr;
    if (extension) {
        extension[0] = 0;
        if (item) {
            // The extension of the name; a dot in a folder above does not count.
            std::string name = namePart(item->path);
            std::string::size_type dot = name.rfind('.');
            // Only the text after the last dot counts: "a.tar.gz" gives "gz" and ".profile" gives
            // "profile". A name without a dot leaves the text empty.
            if (dot != std::string::npos) copyName(extension, name.substr(dot + 1));
        }
    }
    platform::PathInfo info;
    // info is filled only if the query ran and succeeded, so the lines below read it only when
    // this is true. Folders and missing files report 0 for date and size.
    bool file = item && platform::pathInfo(item->path.c_str(), true, &info) == 0 && !info.isFolder;
    if (modDate) *modDate = file ? long(info.modified) : 0;
    if (size) *size = file ? info.size : 0;
}

// Compares the identity of the inner folder, not its path: opening the same path twice gives two
// different folders.
int CompareShellFoldersZT(ZTShellFolderS *a, ZTShellFolderS *b) {
    return a && b && a->folder == b->folder ? 1 : 0;
}

int IsShortcutZT(ZTEnumObjectS *object) { return int(object->isShortcut); }

void DrawShellIconZT(ZTEnumObjectS *object, ZTDrawInfo *context, int x, int y, int open) {
    constexpr int IconSize = 16, LargestIcon = 1024;
    if (!object || !context) return;
    auto *icon = static_cast<ThemeIcon *>(open ? object->openIcon : object->icon);
    if (!icon) return;
    if (!icon->decoded) {
        // Set before reading, so a file that can't be decoded is tried once and not at every
        // redraw. The empty picture then marks the failure.
        icon->decoded = true;
        if (!platform::readPngPicture(icon->file.c_str(), LargestIcon, &icon->picture)) icon->picture = {};
    }
    const platform::FilePicture &picture = icon->picture;
    if (picture.pixels.empty()) return;
    ZTNativeBitmap *bitmap = AllocDDBitmapZT(IconSize, IconSize, 32);
    if (!bitmap) return;
    // The icon over the window background, scaled to 16 x 16 by sampling.
    const unsigned long background = GetColorZT(ZTPenBase + 1);
    FillBitmapZT(bitmap, background);
    for (int dy = 0; dy < IconSize; ++dy)
        for (int dx = 0; dx < IconSize; ++dx) {
            // Picks the nearest source pixel by integer division: for a picture 48 wide, dx 5
            // reads column 5 * 48 / 16 = 15. As dx stays below 16, the column stays below the
            // width.
            uint32_t p = picture.pixels[size_t(dy * picture.height / IconSize) * size_t(picture.width) +
                                        size_t(dx * picture.width / IconSize)];
            const uint32_t alpha = p >> 24;
            // Blends one 8-bit channel by alpha, where 127 rounds to nearest, and widens it to 16
            // bits, 255 * 257 being 65535. Front 200 over back 100 at alpha 128 gives (25600 +
            // 12700 + 127) / 255 = 150, stored as 38550.
            auto mix = [&](int shift) {
                uint32_t front = (p >> shift) & 0xFF, back = (background >> shift) & 0xFF;
                return uint16_t(((front * alpha + back * (255 - alpha) + 127) / 255) * 257);
            };
            ZTRGB colour{};
            colour.red = mix(16);
            colour.green = mix(8);
            colour.blue = mix(0);
            WritePixelZT(bitmap, dx, dy, &colour);
        }
    // Device coordinates: the context's origin is not added.
    DrawBitmapZT(context, bitmap, long(x) - context->originX, long(y) - context->originY);
    // The bitmap lives for one draw only, as the background colour is mixed into it; the decoded
    // picture stays cached.
    FreeBitmapZT(bitmap);
}
