// The shell-object browser over a folder made for the test, and the desktop's
// places under a home and XDG folders of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

#include "support/temp_folder.h"
#include "ztlib.h"

namespace zt::test {
namespace {

struct Listed {
    uint32_t isFolder, isShortcut;
};

// Every object of the listing by display name.
std::map<std::string, Listed> listAll(ZTShellFolderS *folder) {
    // The key is the display name, so two objects with the same name would leave one entry;
    // callers that compare sizes rely on unique names.
    std::map<std::string, Listed> out;
    // The limit ends the loop even if the enumeration never returns null.
    for (int guard = 0; guard < 1000; ++guard) {
        // Starting at 7 shows whether the call really stores a 0 or 1, which is then compared with
        // the object's own field.
        unsigned long isFolder = 7;
        ZTEnumObjectS *object = GetNextFileObjectZT(folder, &isFolder);
        if (!object) break;
        char name[256];
        EXPECT_EQ(GetDisplayNameZT(object, name), 1);
        EXPECT_EQ(isFolder, object->isFolder);
        EXPECT_EQ(IsShortcutZT(object), int(object->isShortcut));
        EXPECT_EQ(object->shellFolder, folder);
        // The flags are copied out because the object is freed on the next line.
        out[name] = {object->isFolder, object->isShortcut};
        FreeEnumObjectZT(object);
    }
    return out;
}

// Points HOME and the XDG folders into the test's folder for its lifetime.
class ScopedHome {
public:
    // Must be constructed before the calls that look up these places. The test folder itself
    // becomes the home, with "config" and "data" inside it.
    explicit ScopedHome(const TempFolder &folder) {
        keep("HOME", folder.path());
        keep("XDG_CONFIG_HOME", folder / "config");
        keep("XDG_DATA_HOME", folder / "data");
    }
    // Variables that did not exist before are removed again, not set to an empty text, since
    // programs can tell the two apart.
    ~ScopedHome() {
        for (auto &[name, value] : saved_)
            if (value.first) setenv(name.c_str(), value.second.c_str(), 1);
            else unsetenv(name.c_str());
    }

private:
    void keep(const std::string &name, const std::string &value) {
        const char *old = std::getenv(name.c_str());
        // The old value is copied before setenv runs, because the pointer from getenv may no
        // longer be valid afterwards.
        saved_[name] = {old != nullptr, old ? old : ""};
        setenv(name.c_str(), value.c_str(), 1);
    }
    // For each name, whether it was set and its old value; the flag separates an unset variable
    // from an empty one.
    std::map<std::string, std::pair<bool, std::string>> saved_;
};

class ShellObjects : public LibraryTest {
protected:
    TempFolder folder;
    std::string root;
    void SetUp() override {
        LibraryTest::SetUp();
        // The returned path ends in "/", which is why names are appended to root directly here and
        // in the tests.
        root = folder.folder("tree");
        folder.write("tree/photo.jpeg", "12345");
        folder.folder("tree/sub");
        folder.write("tree/sub/inner.txt", "x");
        ASSERT_EQ(symlink((root + "sub").c_str(), (root + "to-sub").c_str()), 0);
        // The target "gone" is never created, so this link stays broken.
        ASSERT_EQ(symlink((root + "gone").c_str(), (root + "dangling").c_str()), 0);
        folder.write("tree/photo-link.desktop", "[Desktop Entry]\nType=Link\nName=Photo\nURL=file://" + root +
                                                     "photo.jpeg\n");
        // "%75" is an encoded "u", so the link leads to "sub" only if the URL is decoded.
        folder.write("tree/sub-link.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + root + "s%75b\n");
        folder.write("tree/launcher.desktop", "[Desktop Entry]\nType=Application\nExec=true\n");
    }
};

TEST_F(ShellObjects, FolderListingMarksFoldersAndShortcuts) {
    ZTShellFolderS *shell = EnumFileObjectsZT(root.c_str());
    ASSERT_NE(shell, nullptr);
    auto listed = listAll(shell);
    FreeShellFolderZT(shell);
    const struct {
        const char *name;
        uint32_t isFolder, isShortcut;
    } expected[] = {
        {"photo.jpeg", 0, 0},        {"sub", 1, 0},          {"to-sub", 1, 1},
        {"dangling", 1, 1},  // a shortcut whose target is gone counts as a folder
        {"photo-link.desktop", 0, 1}, {"sub-link.desktop", 1, 1},
        {"launcher.desktop", 0, 0},  // a launcher is no shortcut to a file
    };
    // The size check catches unexpected extra entries, and the loop below catches missing or
    // wrongly marked ones.
    EXPECT_EQ(listed.size(), std::size(expected));
    for (const auto &e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(listed.count(e.name));
        EXPECT_EQ(listed[e.name].isFolder, e.isFolder);
        EXPECT_EQ(listed[e.name].isShortcut, e.isShortcut);
    }
    EXPECT_EQ(EnumFileObjectsZT((root + "photo.jpeg").c_str()), nullptr);
    // The cast picks the overload that takes a path; there is another one for listed objects, so a
    // bare nullptr would be ambiguous.
    EXPECT_EQ(EnumFileObjectsZT(static_cast<const char *>(nullptr)), nullptr);
}

TEST_F(ShellObjects, ObjectInformationAndSpecs) {
    ZTShellFolderS *shell = EnumFileObjectsZT(root.c_str());
    ASSERT_NE(shell, nullptr);
    // Counts the names that were recognised: photo.jpeg, sub, sub-link.desktop, to-sub and
    // dangling make 5. Without it, an entry missing from the listing would silently skip its
    // checks.
    int checked = 0;
    while (ZTEnumObjectS *object = GetNextFileObjectZT(shell, nullptr)) {
        char name[256];
        GetDisplayNameZT(object, name);
        long date = -1;
        int64_t size = -1;
        unsigned long type = 0, creator = 0;
        char extension[256] = "?";
        GetEnumObjectInfoZT(object, &date, &size, &type, &creator, extension);
        // Type and creator hold this same value for every kind of entry, folders and shortcuts
        // included.
        EXPECT_EQ(type, 0x20202020ul);
        EXPECT_EQ(creator, 0x20202020ul);
        char *spec = GetFileSpecZT(object);
        ASSERT_NE(spec, nullptr);
        if (std::string(name) == "photo.jpeg") {
            // The file was written with the five characters "12345"; its extension is reported
            // without the dot.
            EXPECT_EQ(size, 5);
            EXPECT_GT(date, 0);
            EXPECT_STREQ(extension, "jpeg");
            EXPECT_EQ(std::string(spec), root + "photo.jpeg");
            EXPECT_EQ(object->icon, nullptr);
            ++checked;
        } else if (std::string(name) == "sub") {
            // Folders report no size, date or extension, and their spec ends in "/".
            EXPECT_EQ(size, 0);
            EXPECT_EQ(date, 0);
            EXPECT_STREQ(extension, "");
            EXPECT_EQ(std::string(spec), root + "sub/");
            // Opening a listed folder, and a shortcut to one, lists its contents.
            ZTShellFolderS *inner = EnumFileObjectsZT(object);
            ASSERT_NE(inner, nullptr);
            EXPECT_EQ(listAll(inner).count("inner.txt"), 1u);
            FreeShellFolderZT(inner);
            ++checked;
        } else if (std::string(name) == "sub-link.desktop" || std::string(name) == "to-sub") {
            // One of these is a desktop entry with an encoded URL and the other a symbolic link;
            // both must open the folder they lead to.
            ZTShellFolderS *inner = EnumFileObjectsZT(object);
            ASSERT_NE(inner, nullptr) << name;
            EXPECT_EQ(listAll(inner).count("inner.txt"), 1u);
            FreeShellFolderZT(inner);
            ++checked;
        } else if (std::string(name) == "dangling") {
            // The listing marks this entry as a folder, yet opening it gives null, so callers
            // cannot rely on isFolder alone.
            EXPECT_EQ(EnumFileObjectsZT(object), nullptr);
            ++checked;
        }
        FreeFileSpecZT(spec);
        FreeEnumObjectZT(object);
    }
    EXPECT_EQ(checked, 5);
    FreeShellFolderZT(shell);
    EXPECT_EQ(GetDisplayNameZT(nullptr, nullptr), 0);
    FreeEnumObjectZT(nullptr);
    FreeShellFolderZT(nullptr);
}

TEST_F(ShellObjects, SeparateOpeningsCompareUnequal) {
    ZTShellFolderS *a = EnumFileObjectsZT(root.c_str());
    ZTShellFolderS *b = EnumFileObjectsZT(root.c_str());
    // Equality is about the opening, not the path: two listings of the same folder are different,
    // and a null never matches.
    EXPECT_EQ(CompareShellFoldersZT(a, a), 1);
    EXPECT_EQ(CompareShellFoldersZT(a, b), 0);
    EXPECT_EQ(CompareShellFoldersZT(a, nullptr), 0);
    FreeShellFolderZT(a);
    FreeShellFolderZT(b);
}

TEST_F(ShellObjects, PlacesOfTheDesktop) {
    ScopedHome home(folder);
    // The desktop's location is read from this file; "$HOME" has to be expanded and the space in
    // the name kept.
    folder.write("config/user-dirs.dirs", "# made by the test\nXDG_DESKTOP_DIR=\"$HOME/My Desk\"\n");
    folder.write("My Desk/note.txt", "n");
    // The three bookmarks cover an entry with a further attribute, one whose file does not exist,
    // and one with an encoded space that must be decoded to find "My Desk/note.txt".
    folder.write("data/recently-used.xbel",
                 "<xbel>\n<bookmark href=\"file://" + root + "photo.jpeg\" added=\"x\">\n"
                 "<bookmark href=\"file://" + root + "missing.txt\">\n"
                 "<bookmark href=\"file://" + folder.path() + "My%20Desk/note.txt\">\n</xbel>\n");

    for (ZTSpecialFolder which : {ZTSF_Desktop, ZTSpecialFolder(7)}) {
        ZTShellFolderS *desk = EnumSpecialFileObjectsZT(which);
        ASSERT_NE(desk, nullptr);
        EXPECT_EQ(listAll(desk).count("note.txt"), 1u);
        FreeShellFolderZT(desk);
    }
    // A null object stands for the desktop folder itself, and its spec ends in "/" like that of
    // other folders.
    char *spec = GetFileSpecZT(nullptr);
    EXPECT_EQ(std::string(spec), folder.path() + "My Desk/");
    FreeFileSpecZT(spec);

    ZTShellFolderS *recent = EnumSpecialFileObjectsZT(ZTSF_Recent);
    ASSERT_NE(recent, nullptr);
    auto files = listAll(recent);
    FreeShellFolderZT(recent);
    EXPECT_EQ(files.size(), 2u);  // the missing file is left out
    EXPECT_EQ(files.count("photo.jpeg") + files.count("note.txt"), 2u);

    ZTShellFolderS *computer = EnumSpecialFileObjectsZT(ZTSF_Computer);
    ASSERT_NE(computer, nullptr);
    auto mounts = listAll(computer);
    FreeShellFolderZT(computer);
    // Only the root is checked, because the other mounts depend on the machine running the test.
    ASSERT_EQ(mounts.count("/"), 1u);
    EXPECT_EQ(mounts["/"].isFolder, 1u);

    ZTShellFolderS *homeFolder = EnumSpecialFileObjectsZT(ZTSF_Home);
    ASSERT_NE(homeFolder, nullptr);
    EXPECT_EQ(listAll(homeFolder).count("My Desk"), 1u);
    FreeShellFolderZT(homeFolder);

    // These places have no listing here, and null is the expected answer.
    for (ZTSpecialFolder none : {ZTSF_Network, ZTSF_Printers, ZTSF_ControlPanel})
        EXPECT_EQ(EnumSpecialFileObjectsZT(none), nullptr);
}

// The vector's address travels through the long userData, which requires a long as wide as a
// pointer. The spec is copied into a string, so the list does not depend on the walk's buffer.
int collect(char *spec, unsigned long, long userData, int *) {
    reinterpret_cast<std::vector<std::string> *>(userData)->push_back(spec);
    return 1;
}

// The directory walk follows the same shortcuts.
TEST_F(ShellObjects, DirectoryWalkFollowsDesktopLinks) {
    std::vector<std::string> seen;
    std::string start = folder.folder("walk");
    folder.write("walk/link.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + root + "photo.jpeg\n");
    // The target does not exist, so neither it nor the .desktop file is reported; that leaves two
    // of the three entries.
    folder.write("walk/broken.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + root + "gone\n");
    folder.write("walk/web.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org/\n");
    char *folders[] = {start.data(), nullptr};
    EnumFilesZT(folders, nullptr, collect, reinterpret_cast<long>(&seen), 1);
    // The order of directory entries is not fixed. After sorting, paths under "tree" come before
    // those under "walk", which gives the indexes used below.
    std::sort(seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], root + "photo.jpeg");  // the link's target
    EXPECT_EQ(seen[1], start + "web.desktop");  // not a link to a file: an ordinary file
}

}  // namespace
}  // namespace zt::test

#include "support/png_picture.h"

namespace zt::test {
namespace {

// Folder icons come from the icon theme and are drawn at device coordinates.
TEST_F(ShellObjects, FolderIconsFromTheThemeAreDrawn) {
    // The home must be in place before the listing is opened, so that the icon theme is looked up
    // in the test's data folder.
    ScopedHome home(folder);
    // 16 x 16 = 256 pixels of pure red, easy to tell from the blue background filled in below.
    Picture red{16, 16, std::vector<uint32_t>(256, 0xFF0000)};
    folder.folder("data/icons/Adwaita/16x16/places");
    ASSERT_TRUE(writePng(folder / "data/icons/Adwaita/16x16/places/folder.png", red));
    ZTShellFolderS *shell = EnumFileObjectsZT(root.c_str());
    ASSERT_NE(shell, nullptr);
    ZTNativeBitmap *target = AllocDDBitmapZT(40, 40, 32);
    ZTDrawInfo *context = DrawBeginZT(target);
    ASSERT_NE(context, nullptr);
    FillBitmapZT(target, 0x000000FFul);
    // If the origin were added, the icon would start at x = 15 and the pixel read at (10, 12)
    // would still be blue.
    context->originX = 5;  // not added
    int drawn = 0;
    while (ZTEnumObjectS *object = GetNextFileObjectZT(shell, nullptr)) {
        char name[256];
        GetDisplayNameZT(object, name);
        if (std::string(name) == "photo.jpeg") {
            EXPECT_EQ(object->icon, nullptr);
        }
        if (std::string(name) == "sub") {
            ASSERT_NE(object->icon, nullptr);
            DrawShellIconZT(object, context, 10, 12, 0);
            ++drawn;
        }
        FreeEnumObjectZT(object);
    }
    // A null object must be accepted and draw nothing.
    DrawShellIconZT(nullptr, context, 0, 0, 0);
    DrawEndZT(context);
    FreeShellFolderZT(shell);
    // Makes sure "sub" was listed and drawn, since the pixel checks would mean nothing otherwise.
    EXPECT_EQ(drawn, 1);
    ZTRGB inside{}, before{}, after{};
    // Drawn at (10, 12), the icon covers x from 10 to 25 and y from 12 to 27. The three pixels are
    // its top left corner, the one just left of that, and the one just right of its bottom right
    // corner.
    ReadPixelZT(target, 10, 12, &inside);
    ReadPixelZT(target, 9, 12, &before);
    ReadPixelZT(target, 26, 27, &after);
    // The colour parts are wider than eight bits, so the shift keeps the upper part for comparison
    // with 0 to 255.
    EXPECT_EQ(inside.red >> 8, 255);
    EXPECT_EQ(inside.blue >> 8, 0);
    EXPECT_EQ(before.blue >> 8, 255);
    EXPECT_EQ(after.blue >> 8, 255);
    FreeBitmapZT(target);
}

}  // namespace
}  // namespace zt::test
