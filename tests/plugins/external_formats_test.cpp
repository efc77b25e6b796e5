// Formats from the Plugins folder: module libraries and image plug-ins are
// listed, open and write clips like built-in modules, and broken or unsafe
// files are left out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plugin_support.h"
#include "ztlib.h"

namespace zt::test {
namespace {

namespace fs = std::filesystem;

// Each test fills a temporary Plugins folder with built or damaged plug-ins, starts the library
// with that folder's parent as home and scans it. The write and read helpers then send small
// pictures through whichever module the library picks, and the bitmaps list keeps every picture
// alive until TearDown.
class ExternalFormats : public ::testing::Test {
protected:
    TempFolder app;
    std::string plugins;

    void SetUp() override {
        // Both modes are set explicitly so the result does not depend on the umask: a folder that
        // its group or others can write to is not loaded, and every test would then find an empty
        // list.
        plugins = app.folder("Plugins");
        ::chmod(app.path().c_str(), 0700);
        ::chmod(plugins.c_str(), 0700);
    }
    void TearDown() override {
        // Bitmaps are freed while the library is still up; CleanUpZT comes last.
        for (ZTBitmap *b : bitmaps) FreeBitmapZT(b);
        CleanUpZT();
    }
    void install(const std::string &built, const std::string &as) {
        // The names are simply joined, so the folder path has to end in a separator.
        fs::copy_file(builtPlugin(built), plugins + as, fs::copy_options::overwrite_existing);
    }
    void start() {
        // A failed ASSERT leaves only start(), not the calling test, which goes on to its own
        // checks.
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, ZTI_HomeFolder, app.path().c_str(), TagDone), nullptr);
        SetErrorModeZT(2);
        InitAllFormatModulesZT(nullptr);
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        // The list ends in a sentinel node whose succ is null, so the loop stops before it and an
        // empty list gives no names.
        for (Node *n = ZTEnv->formatModuleList.head; n->succ; n = n->succ) out.push_back(n->name);
        return out;
    }
    ZTBitmap *picture(int w, int h) {
        ZTBitmap *b = AllocBitmapZT(w, h, 32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t *p = b->pixels + y * b->bytesPerRow + x * 4;
                // The pattern differs by column and row, so swapped axes or channels show up:
                // pixel 3, 2 holds 255, 51, 58, 1. The first byte is constant because the test
                // clips store three bytes per pixel, and reading must bring back the fourth.
                p[0] = 255, p[1] = uint8_t(x * 17), p[2] = uint8_t(y * 29), p[3] = uint8_t(x ^ y);
            }
        bitmaps.push_back(b);
        return b;
    }
    bool write(const std::string &path, ZTBitmap *frame) {
        ZTClip *clip = NewClipZT();
        clip->fileSpec = MakeFileSpecZT(path.c_str());
        // With no format given the library has to choose the module itself; the round-trip cases
        // differ in nothing but the file name.
        clip->format = nullptr;
        clip->width = frame->width;
        clip->height = frame->height;
        clip->contents = 1;
        ZTTimeValue time{0, clip->frameRate};
        // The chain stops at the first failing step, but the clip is ended, closed and freed below
        // in either case.
        bool ok = CreateClipZT(clip, 0) && BeginClipIOZT(clip, TagDone) &&
                  AddFrameZT(clip, frame, &time, nullptr, TagDone);
        EndClipIOZT(clip, TagDone);
        CloseClipZT(clip);
        FreeClipZT(clip);
        return ok;
    }
    // Opens the file and reads its frame into a new bitmap; null on failure.
    ZTBitmap *read(const std::string &path, std::string *module) {
        ZTClip *clip = OpenClipZT(path.c_str(), ZTOC_SingleFrame, 0ul, ZTOC_NoSequenceDialog, 0ul, TagDone);
        if (!clip) return nullptr;
        *module = clip->format->node.name;
        ZTBitmap *frame = AllocBitmapZT(clip->width, clip->height, 32);
        // Registered before the read, so TearDown frees the bitmap even when the frame cannot be
        // read and null is returned.
        bitmaps.push_back(frame);
        bool ok = BeginClipIOZT(clip, TagDone) && GetFrameZT(clip, frame, nullptr, nullptr, TagDone);
        EndClipIOZT(clip, TagDone);
        FreeClipZT(clip);
        return ok ? frame : nullptr;
    }
    std::vector<ZTBitmap *> bitmaps;
};

bool samePixels(const ZTBitmap *a, const ZTBitmap *b) {
    // The sizes are compared first, so memcmp does not run over bitmaps of different dimensions.
    // Using one byteSize for both relies on equal row layout, which holds for bitmaps allocated at
    // the same depth.
    return a->width == b->width && a->height == b->height && std::memcmp(a->pixels, b->pixels, a->byteSize) == 0;
}

TEST_F(ExternalFormats, ModulesAreListedInTheirPlacesAndBrokenOnesLeftOut) {
    install("simple_image.8bi", "simple.8bi");
    app.folder("Plugins/more");
    ::chmod((plugins + "more").c_str(), 0700);
    install("simple_module.ifm", "more/simple.ifm");  // subfolders are walked too
    install("no_entry.ifm", "noentry.ifm");
    install("refused_image.8bi", "refused.8bi");
    install("older_image.8bi", "older.8bi");
    // This file and the two after it carry the module library ending but cannot be used as one:
    // plain text, an altered copy and a foreign copy.
    app.write("Plugins/text.ifm", "not a module");
    alteredCopy(app, builtPlugin("simple_module.ifm"), "Plugins/truncated.ifm", 400, "");
    foreignCopy(app, builtPlugin("simple_module.ifm"), "Plugins/foreign.ifm");
    start();
    std::vector<std::string> list = names();
    ASSERT_GE(list.size(), 3u);
    // Other makers' plug-ins come last, in the order found; module libraries before them.
    const auto simple = std::find(list.begin(), list.end(), "PS Simple");
    const auto older = std::find(list.begin(), list.end(), "PS Older");
    const auto library = std::find(list.begin(), list.end(), "Test Simple");
    ASSERT_NE(simple, list.end());
    ASSERT_NE(older, list.end());
    ASSERT_NE(library, list.end());
    // The order of the two image plug-ins depends on the folder walk, so the test checks only that
    // the library precedes the earlier one and that the later one ends the list.
    EXPECT_LT(library, std::min(simple, older));
    EXPECT_EQ(std::max(simple, older), list.end() - 1);
    EXPECT_EQ(std::count(list.begin(), list.end(), "PS Newer"), 0);  // refused by its record
    EXPECT_EQ(std::count(list.begin(), list.end(), "Test Simple"), 1);
    EXPECT_EQ(std::count(list.begin(), list.end(), "PS Simple"), 1);  // refused and broken files add nothing
    InitAllFormatModulesZT(nullptr);
    EXPECT_EQ(names(), list);  // a second scan adds nothing

    // The library code stays unloaded until a clip needs it.
    ZTFormatDesc *last = nullptr;
    for (Node *n = ZTEnv->formatModuleList.head; n->succ; n = n->succ)
        if (!std::strcmp(n->name, "PS Simple")) last = reinterpret_cast<ZTFormatDesc *>(n);
    ASSERT_NE(last->plugin, nullptr);
    EXPECT_EQ(last->plugin->module, nullptr);
    EXPECT_EQ(last->plugin->pluginFlags, 16u | 8u);  // image plug-in naming its entry
    EXPECT_EQ(GetImportPropertiesZT(last) & (ZTFP_Read | ZTFP_PlacesFrames), ZTFP_Read | ZTFP_PlacesFrames);
}

TEST_F(ExternalFormats, ClipsRoundTripThroughBothKinds) {
    install("simple_module.ifm", "simple.ifm");
    install("simple_image.8bi", "simple.8bi");
    start();
    ZTBitmap *frame = picture(7, 5);
    const struct {
        const char *file, *module;
    } cases[] = {{"frame.zts", "Test Simple"}, {"frame.zti", "PS Simple"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = app / c.file;
        ASSERT_TRUE(write(path, frame));
        // A 12-byte header and three bytes for each of 7 x 5 pixels make 117 bytes.
        EXPECT_EQ(readAll(path).size(), 12u + 7 * 5 * 3);
        std::string module;
        ZTBitmap *back = read(path, &module);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(module, c.module);
        EXPECT_TRUE(samePixels(frame, back));
    }
    // An image plug-in's code is mapped only during its calls.
    auto *last = reinterpret_cast<ZTFormatDesc *>(ZTEnv->formatModuleList.tailPred);
    EXPECT_EQ(last->plugin->module, nullptr);
}

// Registering prints "Loading format module: <name>" into the scan rectangle.
TEST_F(ExternalFormats, ScanDrawsItsProgressLine) {
    install("simple_module.ifm", "simple.ifm");
    // start() is not used here because it scans without a drawing target.
    ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, ZTI_HomeFolder, app.path().c_str(), TagDone), nullptr);
    SetErrorModeZT(2);
    ZTNativeBitmap *target = AllocDDBitmapZT(400, 30, 32);
    FillBitmapZT(target, 0x00123456ul);
    // The rectangle covers the top 20 of the bitmap's 30 rows, which leaves a strip in the fill
    // colour to show that drawing stays inside.
    ZTScanDesc scan{DrawBeginZT(target), 0, 0, 400, 20};
    ASSERT_NE(scan.drawInfo, nullptr);
    InitAllFormatModulesZT(&scan);
    // Drawing is ended before any pixel is read back.
    DrawEndZT(scan.drawInfo);
    auto colour = [&](long x, long y) {
        ZTRGB c{};
        ReadPixelZT(target, x, y, &c);
        // Keeps the high byte of each component and packs them as 0xRRGGBB, the form of the fill
        // colour and of the masked pen colour.
        return (unsigned long)(c.red >> 8) << 16 | (c.green >> 8) << 8 | (c.blue >> 8);
    };
    const unsigned long background = GetColorZT(ZTPenBase + 15) & 0xFFFFFF;
    EXPECT_EQ(colour(399, 19), background);
    EXPECT_EQ(colour(399, 25), 0x123456ul);  // below the rectangle nothing changes
    int textPixels = 0;
    for (long y = 0; y < 20; ++y)
        for (long x = 0; x < 400; ++x) textPixels += colour(x, y) != background;
    // A count of differing pixels proves that text was drawn without tying the test to a font's
    // exact shapes.
    EXPECT_GT(textPixels, 20);
    FreeBitmapZT(target);
}

TEST_F(ExternalFormats, FailuresOfThePluginFailTheOpen) {
    install("simple_image.8bi", "simple.8bi");
    start();
    // The ending leads to the image plug-in but the content is not its format, so the failure has
    // to come from the plug-in's own code. The last check shows that this code is unmapped after
    // an error too.
    const std::string damaged = app.write("damaged.zti", "ZTS2 not this format");
    EXPECT_EQ(OpenClipZT(damaged.c_str(), ZTOC_SingleFrame, 0ul, ZTOC_NoSequenceDialog, 0ul, TagDone), nullptr);
    EXPECT_EQ(GetErrorZT(), uint32_t(ZTERR_MovieOpen));  // the plug-in answered with an error
    auto *last = reinterpret_cast<ZTFormatDesc *>(ZTEnv->formatModuleList.tailPred);
    EXPECT_EQ(last->plugin->module, nullptr);
}

TEST_F(ExternalFormats, ImagePluginScalesAndPlacesFrames) {
    install("simple_image.8bi", "simple.8bi");
    start();
    ZTBitmap *frame = picture(4, 4);
    const std::string path = app / "small.zti";
    ASSERT_TRUE(write(path, frame));
    // The clip is 4 x 4 and the frame is requested at 8 x 8, so the enlargement has to happen
    // during GetFrameZT.
    ZTClip *clip = OpenClipZT(path.c_str(), ZTOC_SingleFrame, 0ul, ZTOC_NoSequenceDialog, 0ul, TagDone);
    ASSERT_NE(clip, nullptr);
    ZTBitmap *big = AllocBitmapZT(8, 8, 32);
    bitmaps.push_back(big);
    ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
    ASSERT_TRUE(GetFrameZT(clip, big, nullptr, nullptr, ZTFR_Width, 8ul, ZTFR_Height, 8ul, TagDone));
    EndClipIOZT(clip, TagDone);
    FreeClipZT(clip);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(std::memcmp(big->pixels + y * 32 + x * 4, frame->pixels + (y / 2) * 16 + (x / 2) * 4, 4), 0)
                << x << "," << y;
}

TEST_F(ExternalFormats, FoldersOthersCanChangeAreNotLoaded) {
    install("simple_module.ifm", "simple.ifm");
    install("simple_image.8bi", "simple.8bi");
    // Each case loosens one mode and leaves the rest strict. The last one keeps the folder
    // private, so the refusal must come from the module file's own mode.
    struct Case {
        const char *what;
        std::string path;
        mode_t mode;
    } cases[] = {
        {"world-writable folder", plugins, 0777},
        {"group-writable folder", plugins, 0770},
        {"world-writable module", plugins + "simple.ifm", 0666},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ::chmod(c.path.c_str(), c.mode);
        start();
        std::vector<std::string> list = names();
        EXPECT_EQ(std::count(list.begin(), list.end(), "Test Simple"), 0);
        // The library is shut down before the next round starts it again, and the mode is then
        // restored so that the cases do not add up.
        CleanUpZT();
        ::chmod(c.path.c_str(), c.path == plugins ? 0700 : 0644);
    }
}

}  // namespace
}  // namespace zt::test

namespace zt::test {
namespace {

// ztclip, run from a folder with Plugins beside it, lists what it found and
// reads clips through them.
TEST_F(ExternalFormats, ClipToolListsAndUsesExternalModules) {
    const std::string built = std::string(ZT_BUILD_DIR) + "ztclip";
    if (!fs::exists(built)) GTEST_SKIP() << "ztclip is not built here";
    // copy_file carries the permissions over, so the copy stays executable.
    fs::copy_file(built, app / "ztclip");
    install("simple_module.ifm", "simple.ifm");
    install("simple_image.8bi", "simple.8bi");
    start();
    ASSERT_TRUE(write(app / "shot.zti", picture(6, 3)));
    for (ZTBitmap *b : bitmaps) FreeBitmapZT(b);
    // The list is emptied after freeing, or TearDown would free the same bitmaps again.
    bitmaps.clear();
    CleanUpZT();
    ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, TagDone), nullptr);  // for TearDown

    const std::string out = app / "out.txt";
    auto run = [&](const std::string &arguments) {
        // Paths are quoted for the shell, and input comes from /dev/null so the tool cannot wait
        // for typing. Both output streams replace the contents of the same file on every run, so
        // it must be read before the next one.
        int status = std::system(("'" + app.path() + "ztclip' " + arguments + " >'" + out + "' 2>&1 </dev/null").c_str());
        // system() returns a wait status, not the exit code. A tool ended by a signal gives -1 and
        // cannot be mistaken for success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    ASSERT_EQ(run("info"), 0) << readAll(out);
    std::string listing = readAll(out);
    EXPECT_NE(listing.find("Test Simple"), std::string::npos) << listing;
    // Matching the full path shows that the module came from this test's folder and not from
    // another one.
    EXPECT_NE(listing.find("module library, " + plugins + "simple.ifm"), std::string::npos) << listing;
    EXPECT_NE(listing.find("PS Simple"), std::string::npos);
    EXPECT_NE(listing.find("image plug-in, " + plugins + "simple.8bi"), std::string::npos) << listing;

    ASSERT_EQ(run("info '" + (app / "shot.zti") + "'"), 0) << readAll(out);
    listing = readAll(out);
    EXPECT_NE(listing.find("PS Simple"), std::string::npos) << listing;
    // The size is that of the picture written above, so the tool must have opened the clip, not
    // just recognised its name.
    EXPECT_NE(listing.find("6 x 3"), std::string::npos) << listing;
}

}  // namespace
}  // namespace zt::test
