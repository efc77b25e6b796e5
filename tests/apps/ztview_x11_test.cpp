// ztview in a real X11 window under a private Xvfb server: real key presses
// and clicks sent through the X server change the frame shown, and the
// screen, read back through X, shows exactly the clip's frames.
#include <gtest/gtest.h>

#if ZT_TEST_HAVE_X11

#include <algorithm>
#include <filesystem>

#include "apps/viewer_support.h"
#include "support/x_screen.h"
#include "support/xvfb_server.h"

// SDL's X11 start opens a D-Bus connection whose read buffer libdbus never frees.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

using namespace zt::test;

constexpr long ScreenWidth = 1024, ScreenHeight = 768;

class ZtviewOnX : public LibraryTest {
protected:
    void SetUp() override {
        tool = std::string(ZT_BUILD_DIR) + "ztview";
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << "ztview is not built here";
        if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
        if (XvfbServer::findInPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(server.start(int(ScreenWidth), int(ScreenHeight)));
        // This process reads the clip without a display; only the viewer gets the server.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        LibraryTest::SetUp();
        InitFormatModulesZT(nullptr);
    }
    void TearDown() override {
        viewer.stop();
        LibraryTest::TearDown();
        server.stop();
    }

    bool startViewer(std::vector<std::string> args = {}) {
        args.insert(args.begin(), tool);
        // A sanitizer build of the viewer reports libdbus's buffer at exit, as this program would.
        std::string suppressions = folder.write("lsan.supp", "leak:libdbus-1.so\n");
        const char *lsan = std::getenv("LSAN_OPTIONS");
        std::string lsanOptions = std::string(lsan && *lsan ? std::string(lsan) + ":" : "") + "suppressions=" + suppressions;
        auto changes = server.environment();
        changes.emplace_back("XDG_CACHE_HOME", folder / "cache");
        changes.emplace_back("XDG_CONFIG_HOME", folder / "config");
        changes.emplace_back("LSAN_OPTIONS", lsanOptions);
        auto env = childEnvironment(changes);
        return viewer.start(args, env, folder / "out.txt", folder / "err.txt");
    }
    bool screen(Picture *picture) {
        ScreenShot shot;
        if (!grabScreen(server.display(), 0, 0, ScreenWidth, ScreenHeight, &shot)) return false;
        picture->width = shot.width;
        picture->height = shot.height;
        picture->pixels = std::move(shot.pixels);
        return true;
    }
    // Waits until the frame area shows `frame`; the frame shown last, or -1.
    long waitForFrame(long frame, long ms = 5000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        long shown = -1;
        do {
            Picture p;
            if (screen(&p)) shown = frameShownAt(p, views, left, top);
            if (shown == frame) return shown;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return shown;
    }
    // The frame shown now; -1 when the frame area matches none of the clip's frames.
    long frameNow() {
        Picture p;
        return screen(&p) ? frameShownAt(p, views, left, top) : -1;
    }
    // Waits for the viewer's window with the first frame and notes where the frame is.
    void findFirstFrame() {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string sample = folder / "cache/ztlib/ztview-sample-2.ei";
        while (views.empty() && std::chrono::steady_clock::now() < end) {
            ASSERT_TRUE(viewer.running()) << readAll(folder / "err.txt");
            if (std::filesystem::exists(sample)) views = expectedViews(sample);
            if (views.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(views.size(), 48u);
        bool found = false;
        while (!found && std::chrono::steady_clock::now() < end) {
            Picture p;
            found = screen(&p) && locate(p, views[0], &left, &top);
            if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(found) << "frame 0 never appeared on the screen";
    }
    int xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return server.run(args);
    }
    void pointAtFrame() {
        ASSERT_EQ(xdotool({"mousemove", std::to_string(left + 160), std::to_string(top + 100)}), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    // The row of controls under the frame ends with the timecode field, which
    // reaches past the frame's right edge; the slider's right arrow is left of it.
    // Points inside both, found from the palette's background around them.
    bool findTimecodeField(long *fieldX, long *fieldY, long *arrowX) {
        Picture p;
        if (!screen(&p)) return false;
        const long w = views[0].width, h = views[0].height;
        const uint32_t background = p.at(left + w + 4, top + h / 2);
        long x = left + w - 10, y = top + h + 1;
        while (y < p.height && p.at(x, y) == background) ++y;
        if (y >= std::min(p.height, top + h + 80)) return false;
        y += 8;
        long gap = x;
        while (gap > left && p.at(gap, y) != background) --gap;
        long arrow = gap;
        while (arrow > left && p.at(arrow, y) == background) --arrow;
        if (arrow <= left) return false;
        *fieldX = x;
        *fieldY = y;
        *arrowX = arrow - 6;
        return true;
    }

    XvfbServer server;
    TempFolder folder;
    Process viewer;
    std::string tool;
    std::vector<Picture> views;
    long left = 0, top = 0;
};

TEST_F(ZtviewOnX, ArrowKeysStepAndHomeAndEndJump) {
    ASSERT_TRUE(startViewer());
    ASSERT_NO_FATAL_FAILURE(findFirstFrame());
    ASSERT_NO_FATAL_FAILURE(pointAtFrame());
    for (int i = 0; i < 3; ++i) ASSERT_EQ(xdotool({"key", "Right"}), 0);
    EXPECT_EQ(waitForFrame(3), 3);
    ASSERT_EQ(xdotool({"key", "Left"}), 0);
    EXPECT_EQ(waitForFrame(2), 2);
    ASSERT_EQ(xdotool({"key", "shift+Right"}), 0);  // one second: 24 frames
    EXPECT_EQ(waitForFrame(26), 26);
    ASSERT_EQ(xdotool({"key", "End"}), 0);
    EXPECT_EQ(waitForFrame(47), 47);
    ASSERT_EQ(xdotool({"key", "Right"}), 0);  // stays on the last frame
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(frameNow(), 47);
    ASSERT_EQ(xdotool({"key", "Home"}), 0);
    EXPECT_EQ(waitForFrame(0), 0);
    ASSERT_EQ(xdotool({"key", "ctrl+q"}), 0);
    EXPECT_EQ(viewer.wait(10000), 0) << readAll(folder / "err.txt");
}

TEST_F(ZtviewOnX, SpaceAndClicksPlayAndPause) {
    ASSERT_TRUE(startViewer());
    ASSERT_NO_FATAL_FAILURE(findFirstFrame());
    ASSERT_NO_FATAL_FAILURE(pointAtFrame());
    ASSERT_EQ(xdotool({"key", "space"}), 0);
    // Playing: the frames move on, and every one shown is one of the clip's.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    long shown = 0;
    while (shown <= 0 && std::chrono::steady_clock::now() < end) shown = frameNow();
    EXPECT_GT(shown, 0);
    ASSERT_EQ(xdotool({"key", "space"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    long paused = frameNow();
    ASSERT_GE(paused, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(frameNow(), paused);

    // A click on the frame plays, a second one pauses.
    ASSERT_EQ(xdotool({"click", "1"}), 0);
    end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    long moved = paused;
    while (moved == paused && std::chrono::steady_clock::now() < end) moved = frameNow();
    EXPECT_NE(moved, paused);
    EXPECT_GE(moved, 0);
    ASSERT_EQ(xdotool({"click", "1"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    long stopped = frameNow();
    EXPECT_GE(stopped, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(frameNow(), stopped);
}

TEST_F(ZtviewOnX, ATimeTypedIntoTheTimecodeFieldIsShown) {
    ASSERT_TRUE(startViewer());
    ASSERT_NO_FATAL_FAILURE(findFirstFrame());
    long x = 0, y = 0, arrow = 0;
    ASSERT_TRUE(findTimecodeField(&x, &y, &arrow));
    ASSERT_EQ(xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(xdotool({"key", "ctrl+a"}), 0);
    ASSERT_EQ(xdotool({"type", "1:10"}), 0);
    ASSERT_EQ(xdotool({"key", "Return"}), 0);
    EXPECT_EQ(waitForFrame(34), 34);  // one second and ten frames at 24 frames per second
    // The slider's right arrow, just left of the field, steps on one frame.
    ASSERT_EQ(xdotool({"mousemove", std::to_string(arrow), std::to_string(y), "click", "1"}), 0);
    EXPECT_EQ(waitForFrame(35), 35);
    // A time past the end shows the last frame.
    ASSERT_EQ(xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(xdotool({"key", "ctrl+a"}), 0);
    ASSERT_EQ(xdotool({"type", "5:00"}), 0);
    ASSERT_EQ(xdotool({"key", "Return"}), 0);
    EXPECT_EQ(waitForFrame(47), 47);
}

// The menu bar at the top of the screen: File, View, Help.
TEST_F(ZtviewOnX, TheMenusWorkWithTheMouseAndTheKeyFile) {
    ASSERT_TRUE(startViewer());
    ASSERT_NO_FATAL_FAILURE(findFirstFrame());
    // The bar is drawn: its line differs from the desktop below it.
    Picture p;
    ASSERT_TRUE(screen(&p));
    EXPECT_NE(p.at(200, 2), p.at(200, 40));
    // View > Next Frame through the bar: Alt opens File, Right goes to View,
    // Down twice passes the separator below Play/Pause.
    ASSERT_NO_FATAL_FAILURE(pointAtFrame());
    ASSERT_EQ(xdotool({"key", "alt"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(xdotool({"key", "Right", "Down", "Return"}), 0);
    EXPECT_EQ(waitForFrame(1), 1);
    // The key the menu shows for an item does what the item does.
    ASSERT_EQ(xdotool({"key", "Right"}), 0);
    EXPECT_EQ(waitForFrame(2), 2);
    // File > Open...: the file dialog opens; cancelled with Escape, the clip stays.
    ASSERT_EQ(xdotool({"key", "ctrl+o"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(xdotool({"key", "Escape"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(frameNow(), 2);
    EXPECT_TRUE(viewer.running());
    // File > Quit with the mouse on the bar's first title, then Up to its last item.
    ASSERT_TRUE(screen(&p));
    long barTop = 0, frameLeft = 0;
    const uint32_t desktop = p.at(ScreenWidth - 1, ScreenHeight - 1);
    while (barTop < p.height && p.at(left + 100, barTop) == desktop) ++barTop;
    while (frameLeft < p.width && p.at(frameLeft, barTop + 5) == desktop) ++frameLeft;
    ASSERT_LT(barTop, top);
    ASSERT_EQ(xdotool({"mousemove", std::to_string(frameLeft + 16), std::to_string(barTop + 8), "click", "1"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(xdotool({"key", "Up", "Return"}), 0);
    EXPECT_EQ(viewer.wait(10000), 0) << readAll(folder / "err.txt");
}

}  // namespace

#endif
