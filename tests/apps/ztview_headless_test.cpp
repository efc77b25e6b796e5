// ztview without a display: the command line, clear failures for clips that
// cannot be opened, and the headless screenshot showing the clip's frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "apps/viewer_support.h"

namespace {

using namespace zt::test;

// Each test runs ztview as a child process with no display, then checks its exit status, its
// printed text and its PNG. The expected pictures come from this process, which reads the same
// clip through the library, so a match means both show the same pixels. run() replaces `out` and
// `err` each time, so checks on them must follow the run they belong to. The scratch folder holds
// the clips, screenshots and cache of one test, and files left by one run are still there for the
// next.
class ZtviewHeadless : public LibraryTest {
protected:
    void SetUp() override {
        // Plain concatenation, so ZT_BUILD_DIR has to end with a slash.
        tool = std::string(ZT_BUILD_DIR) + "ztview";
        // The skip returns at once, so the library is not set up and the test body does not run.
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << "ztview is not built here";
        LibraryTest::SetUp();
        InitFormatModulesZT(nullptr);
    }
    // Runs ztview without a display and with the cache in the scratch folder; its exit status.
    int run(std::vector<std::string> args) {
        // The program path goes first because Process::start runs args[0].
        args.insert(args.begin(), tool);
        Process p;
        // An empty value makes childEnvironment drop the variable, so the child sees no DISPLAY at
        // all rather than an empty one.
        auto env = childEnvironment({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_CACHE_HOME", folder / "cache"},
                                     {"XDG_CONFIG_HOME", folder / "config"}});
        // -2 tells a failed start from the -1 that wait() gives for a killed or overdue program.
        // `out` and `err` then keep the text of the run before.
        if (!p.start(args, env, folder / "out.txt", folder / "err.txt")) return -2;
        int status = p.wait(120000);
        // Read only after the exit, when the output is complete; start() truncates both files, so
        // no text of an earlier run is mixed in.
        out = readAll(folder / "out.txt");
        err = readAll(folder / "err.txt");
        return status;
    }
    // Lies under the XDG_CACHE_HOME that run() sets, and appears once ztview has run without a
    // clip argument.
    std::string sample() const { return folder / "cache/ztlib/ztview-sample-2.ei"; }

    TempFolder folder;
    std::string tool, out, err;
};

TEST_F(ZtviewHeadless, HelpAndBadCommandLines) {
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.find("usage: ztview"), std::string::npos);
    EXPECT_NE(out.find("--headless"), std::string::npos);

    struct Case {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--headless", "--frames"}, "--frames needs a value"},
        {{"--headless", "--frames", "0"}, "--frames takes a count"},
        {{"--headless", "--frames", "12x"}, "--frames takes a count"},
        {{"--frames", "3"}, "works only with --headless"},
        {{"--play"}, "--play works only with --headless"},
        {{"a.ei", "b.ei"}, "only one clip"},
    };
    // Status 2 stands for a bad command line, while clips that fail to open give 1.
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.args), 2) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_NE(err.find("usage:"), std::string::npos);
    }
}

TEST_F(ZtviewHeadless, ClipsThatCannotBeOpenedFailWithAReason) {
    std::string text = folder.write("notes.txt", "just some words, no pictures\n");
    // A frame file cut short after its first bytes.
    ASSERT_EQ(run({"--headless", "--screenshot", folder / "s.png"}), 0) << err;
    // The run above named no clip, so it left the sample in the cache to be cut here.
    std::string whole = readAll(sample());
    // Makes sure that keeping 40 bytes really shortens the file.
    ASSERT_GT(whole.size(), 64u);
    std::string cut = folder.write("cut.ei", whole.substr(0, 40));
    struct Case {
        std::string path;
        const char *reason;
    } cases[] = {
        {folder / "missing.ei", "no such file"},
        {text, "no format module reads this kind of file"},
        {cut, "cannot open"},
    };
    for (const Case &c : cases) {
        // Removed before each case, so the check at the end can only find a file that this run
        // wrote.
        std::filesystem::remove(folder / "shot.png");
        EXPECT_EQ(run({"--headless", "--screenshot", folder / "shot.png", c.path}), 1) << c.path;
        size_t said = err.find("ztview: cannot open " + c.path);
        EXPECT_NE(said, std::string::npos) << err;
        // Searching from one past the first hit finds only a second message.
        EXPECT_EQ(err.find("ztview:", said + 1), std::string::npos) << "said once: " << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(folder / "shot.png"));
    }
}

TEST_F(ZtviewHeadless, ScreenshotShowsTheLastFrameSteppedTo) {
    std::string shot = folder / "shot.png";
    // Stepping starts at frame 0, so six steps end on frame 5.
    ASSERT_EQ(run({"--headless", "--frames", "6", "--screenshot", shot}), 0) << err;
    EXPECT_NE(out.find("screenshot written to " + shot), std::string::npos) << out;
    EXPECT_NE(out.find("the last frame 5 (00:00:00:05)"), std::string::npos) << out;
    ASSERT_TRUE(std::filesystem::exists(sample()));

    Picture picture;
    ASSERT_TRUE(readPng(shot, &picture));
    std::vector<Picture> views = expectedViews(sample());
    ASSERT_EQ(views.size(), 48u);
    EXPECT_EQ(views[5].width, 320);
    EXPECT_EQ(views[5].height, 240);
    // The window holds the frame with the controls below it.
    EXPECT_GE(picture.width, views[5].width);
    EXPECT_GT(picture.height, views[5].height + 20);
    long left = 0, top = 0;
    ASSERT_TRUE(locate(picture, views[5], &left, &top)) << "frame 5 is not in the screenshot";
    // frameShownAt returns the lowest matching index, so 5 also shows that frames 0 to 4 look
    // different.
    EXPECT_EQ(frameShownAt(picture, views, left, top), 5);
    EXPECT_GT(differences(picture, views[0], left, top), 0);
    // Translucent parts show the chequerboard through the picture.
    EXPECT_NE(views[5].at(2, 235), views[5].at(10, 235));
}

TEST_F(ZtviewHeadless, StepsWrapAroundTheEndOfTheClip) {
    std::string path = folder / "three.ei";
    // An ASSERT inside the helper leaves only the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(writeThreeFrames(path, 40, 30));
    std::string shot = folder / "three.png";
    // Five steps over three frames show 0, 1, 2, 0, 1, so the last is frame 1.
    ASSERT_EQ(run({"--headless", "--frames", "5", "--screenshot", shot, path}), 0) << err;
    EXPECT_NE(out.find("the last frame 1 (00:00:00:01)"), std::string::npos) << out;
    Picture picture;
    ASSERT_TRUE(readPng(shot, &picture));
    std::vector<Picture> views = expectedViews(path);
    ASSERT_EQ(views.size(), 3u);
    long left = 0, top = 0;
    // Frame 1 is the translucent one, so an exact match also needs the chequerboard to be aligned
    // with the frame's corner.
    ASSERT_TRUE(locate(picture, views[1], &left, &top));
    EXPECT_EQ(frameShownAt(picture, views, left, top), 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "cache/ztlib/ztview-sample-2.ei"));  // no sample made
}

TEST_F(ZtviewHeadless, MoviesOfEveryFamilyPlay) {
    if (std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    for (const char *name : {"movie.avi", "movie.mov", "movie.mp4"}) {
        SCOPED_TRACE(name);
        std::string path = folder / name;
        std::string make = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=64x48:rate=1 -frames:v 3 "
                           "-pix_fmt yuv420p '" + path + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(make.c_str()), 0);
        std::string shot = folder / "movie.png";
        ASSERT_EQ(run({"--headless", "--frames", "2", "--screenshot", shot, path}), 0) << err;
        // The opening bracket ends the number, so frame 10 would not pass as frame 1.
        EXPECT_NE(out.find("the last frame 1 ("), std::string::npos) << out;
        Picture picture;
        ASSERT_TRUE(readPng(shot, &picture));
        std::vector<Picture> views = expectedViews(path);
        ASSERT_EQ(views.size(), 3u);
        long left = 0, top = 0;
        ASSERT_TRUE(locate(picture, views[1], &left, &top));
        EXPECT_EQ(frameShownAt(picture, views, left, top), 1);
    }
}

// The window opens at the clip's size, scaled down (shape kept) where the
// monitor is too small; the controls and the line about the clip lie below it.
TEST_F(ZtviewHeadless, TheWindowFitsTheClip) {
    struct Case {
        long width, height;
        bool actualSize;
    } cases[] = {{40, 30, true}, {1200, 300, false}, {1920, 1080, false}};
    // Asked for in this process; the sizes of the screenshots are held against it below.
    ZTRectT<long> monitor{};
    GetScreenRectZT(&monitor);
    ASSERT_GT(monitor.width, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        std::string path = folder / "clip.ei";
        // All cases share one path, so the clip of the case before is removed first.
        std::filesystem::remove(path);
        ASSERT_NO_FATAL_FAILURE(writeThreeFrames(path, c.width, c.height));
        std::string shot = folder / "fit.png";
        ASSERT_EQ(run({"--headless", "--frames", "3", "--screenshot", shot, path}), 0) << err;
        long w = 0, h = 0;
        size_t at = out.find(" at ");
        ASSERT_NE(at, std::string::npos) << out;
        // Takes the shown size from the first " at W x H" in the output; both numbers must parse.
        ASSERT_EQ(std::sscanf(out.c_str() + at, " at %ld x %ld", &w, &h), 2) << out;
        if (c.actualSize) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
        } else {
            EXPECT_LT(w, c.width);
            // The tolerance leaves room for rounding to whole pixels: 1920 x 1080 shown as 1000 x
            // 563 gives 1.776 against 1.778.
            EXPECT_NEAR(double(w) / double(h), double(c.width) / double(c.height), 0.01);
        }
        Picture picture;
        ASSERT_TRUE(readPng(shot, &picture));
        EXPECT_LE(picture.width, monitor.width);
        EXPECT_LE(picture.height, monitor.height);
        EXPECT_GT(picture.height, h + 60);  // the controls and the info line
        // Read at the printed size, since locate() compares pixel for pixel and a full-size view
        // would not match a scaled one.
        std::vector<Picture> views = expectedViews(path, w, h);
        ASSERT_EQ(views.size(), 3u);
        long left = 0, top = 0;
        ASSERT_TRUE(locate(picture, views[2], &left, &top));
        EXPECT_EQ(frameShownAt(picture, views, left, top), 2);
    }
}

TEST_F(ZtviewHeadless, AFrameThatCannotBeReadFailsWithoutAScreenshot) {
    std::string path = folder / "three.ei";
    ASSERT_NO_FATAL_FAILURE(writeThreeFrames(path, 40, 30));
    // The last frame cut short in its data: it opens, but frame 2 cannot be read.
    std::string whole = readAll(path);
    std::string cut = folder.write("cut3.ei", whole.substr(0, whole.size() - 8));
    // A file already at the screenshot's path lets the last check prove that the failed run left
    // it untouched.
    std::string shot = folder.write("cut3.png", "an earlier picture");
    // Three steps are needed to reach the damaged frame 2.
    EXPECT_EQ(run({"--headless", "--frames", "3", "--screenshot", shot, cut}), 1) << out;
    EXPECT_NE(err.find("frame 2 of " + cut + " cannot be read"), std::string::npos) << err;
    EXPECT_NE(err.find("no screenshot written"), std::string::npos) << err;
    EXPECT_EQ(readAll(shot), "an earlier picture");
}

TEST_F(ZtviewHeadless, AScreenshotThatCannotBeWrittenIsAnError) {
    // Without a clip argument ztview shows its own sample, so the missing parent folders are what
    // makes this run fail.
    EXPECT_EQ(run({"--headless", "--screenshot", folder / "no/such/folder/shot.png"}), 1);
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
}

}  // namespace
