// ztview in a real X11 window under a private Xvfb server: real key presses
// and clicks sent through the X server change the frame shown, and the
// screen, read back through X, shows exactly the clip's frames.
#include <gtest/gtest.h>

#if ZT_TEST_HAVE_X11

#include <algorithm>
#include <climits>
#include <filesystem>

#include "apps/viewer_on_x.h"
#include "support/x_screen.h"
#include "support/xvfb_server.h"

// SDL's X11 start opens a D-Bus connection whose read buffer libdbus never frees.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace {

using namespace zt::test;

constexpr long ScreenWidth = 1024, ScreenHeight = 768;

class ZtviewOnX : public ViewerOnX {
protected:
    void SetUp() override { startOnX(ScreenWidth, ScreenHeight); }
    bool startViewer(std::vector<std::string> args = {}) { return ViewerOnX::startViewer(std::move(args)); }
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
    // A point on the frame that the menus, which open below the bar, leave uncovered.
    void pointAtFrame() {
        ASSERT_EQ(xdotool({"mousemove", std::to_string(left + 8), std::to_string(top + views[0].height - 8)}), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    // The bounding box of the pixels inside the window that `match` accepts.
    template <class Match>
    bool boxOf(const ZTRectT<long> &window, Match match, ZTRectT<long> *box) {
        Picture p;
        if (!screen(&p)) return false;
        long x0 = LONG_MAX, y0 = LONG_MAX, x1 = -1, y1 = -1;
        for (long y = std::max(0L, window.y); y < std::min(p.height, window.y + window.height); ++y)
            for (long x = std::max(0L, window.x); x < std::min(p.width, window.x + window.width); ++x)
                if (match(p.at(x, y))) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        if (x1 < 0) return false;
        *box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
        return true;
    }

    bool findControls(Controls *c) { return ViewerOnX::findControls(c, top, views[0].height); }
    bool findTimecodeField(long *fieldX, long *fieldY, long *arrowX) {
        Controls c;
        if (!findControls(&c)) return false;
        *fieldX = c.fieldX;
        *fieldY = c.y;
        *arrowX = c.arrowX;
        return true;
    }
    // The pixels of a rectangle of the screen.
    std::vector<uint32_t> area(long x, long y, long w, long h) {
        Picture p;
        std::vector<uint32_t> out;
        if (!screen(&p)) return out;
        for (long j = y; j < y + h && j < p.height; ++j)
            for (long i = x; i < x + w && i < p.width; ++i) out.push_back(p.at(i, j));
        return out;
    }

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

// q, Escape and Ctrl+Q each end the program at once: well inside a bound far
// above what quitting takes (a few tens of milliseconds) and below the second
// and more that a wait in the quit path would add. Sanitizer builds, whose
// exit checks take their own time, get more room.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr long QuitBoundMs = 3000;
#else
constexpr long QuitBoundMs = 1000;
#endif

TEST_F(ZtviewOnX, QuitKeysEndTheProgramAtOnce) {
    for (const char *key : {"q", "Escape", "ctrl+q"}) {
        SCOPED_TRACE(key);
        views.clear();
        ASSERT_TRUE(startViewer());
        ASSERT_NO_FATAL_FAILURE(findFirstFrame());
        ASSERT_NO_FATAL_FAILURE(pointAtFrame());
        auto sent = std::chrono::steady_clock::now();
        ASSERT_EQ(xdotool({"key", key}), 0);
        EXPECT_EQ(viewer.wait(10000), 0) << readAll(folder / "err.txt");
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - sent);
        EXPECT_LT(took.count(), QuitBoundMs);
    }
}

// An HD clip: the window fits the screen with the clip's shape; sized by the
// user, the picture follows, centred, and the controls stay whole.
TEST_F(ZtviewOnX, TheWindowFitsAnHDClipAndThePictureFollowsAResize) {
    std::string path = folder / "hd.ei";
    ASSERT_NO_FATAL_FAILURE(writeThreeFrames(path, 1920, 1080));  // frame 0 red, with white dots
    ASSERT_TRUE(startViewer({path}));
    auto red = [](uint32_t c) { return ((c >> 16) & 255) > 150 && ((c >> 8) & 255) < 60 && (c & 255) < 60; };
    unsigned long id = 0;
    ZTRectT<long> win{}, box{};
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool shown = false;
    while (!shown && std::chrono::steady_clock::now() < end) {
        ASSERT_TRUE(viewer.running()) << readAll(folder / "err.txt");
        shown = viewerWindow(&id, &win) && boxOf(win, red, &box) && box.width > 100;
        if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(shown) << "the picture never appeared: " << win.width << "x" << win.height << " box " << box.width << " " << readAll(folder / "err.txt");
    EXPECT_LE(win.x + win.width, ScreenWidth);
    EXPECT_LE(win.y + win.height, ScreenHeight);
    EXPECT_LT(box.width, 1920);
    EXPECT_NEAR(double(box.width) / double(box.height), 16.0 / 9.0, 0.02);
    views = {Picture{box.width, box.height, {}}};
    left = box.x;
    top = box.y;
    Controls c;
    ASSERT_TRUE(findControls(&c));
    EXPECT_LT(c.fieldRight, win.x + win.width);

    struct Size {
        long width, height;
    } sizes[] = {{900, 400}, {500, 700}, {1000, 740}};
    for (const Size &size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        ASSERT_EQ(xdotool({"windowsize", std::to_string(id), std::to_string(size.width), std::to_string(size.height)}),
                  0);
        ZTRectT<long> now{};
        bool settled = false;
        end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!settled && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ZTRectT<long> before = box;
            settled = viewerWindow(&id, &now) && now.width == size.width && boxOf(now, red, &box) &&
                      box.width == before.width && box.height == before.height;
        }
        ASSERT_TRUE(settled);
        EXPECT_NEAR(double(box.width) / double(box.height), 16.0 / 9.0, 0.02);
        // Centred across the window: the margins either side differ by a pixel at most.
        EXPECT_NEAR(double(box.x - now.x), double(now.x + now.width - (box.x + box.width)), 1.0);
        views = {Picture{box.width, box.height, {}}};
        left = box.x;
        top = box.y;
        ASSERT_TRUE(findControls(&c));
        EXPECT_LT(c.fieldRight, now.x + now.width);
        EXPECT_LT(c.y, now.y + now.height);
    }
}

// f fills the screen (the picture grows with it), 1 shows the frame at its own
// size, 0 fits the window to the clip again.
TEST_F(ZtviewOnX, FullScreenActualSizeAndFitKeys) {
    ASSERT_TRUE(startViewer());
    ASSERT_NO_FATAL_FAILURE(findFirstFrame());
    ASSERT_NO_FATAL_FAILURE(pointAtFrame());
    unsigned long id = 0;
    ZTRectT<long> opened{}, now{};
    ASSERT_TRUE(viewerWindow(&id, &opened));
    ASSERT_EQ(xdotool({"key", "f"}), 0);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end && !(viewerWindow(&id, &now) && now.width == ScreenWidth))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(now.width, ScreenWidth);
    EXPECT_EQ(now.height, ScreenHeight);
    Picture p;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(screen(&p));
    EXPECT_FALSE(locate(p, views[0], &left, &top)) << "the frame did not grow";
    ASSERT_EQ(xdotool({"key", "1"}), 0);
    bool found = false;
    end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!found && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        found = screen(&p) && locate(p, views[0], &left, &top);
    }
    EXPECT_TRUE(found) << "the frame is not shown at its own size";
    ASSERT_TRUE(viewerWindow(&id, &now));
    EXPECT_EQ(now.width, opened.width);
    ASSERT_EQ(xdotool({"key", "f"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(xdotool({"key", "0"}), 0);
    end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end && !(viewerWindow(&id, &now) && now.width == opened.width))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(now.width, opened.width);
    EXPECT_EQ(now.height, opened.height);
}

// A click in the slider's trough takes the thumb there; the thumb is wide enough to grab.
TEST_F(ZtviewOnX, AClickInTheSlidersTroughJumpsThere) {
    ASSERT_TRUE(startViewer());
    ASSERT_NO_FATAL_FAILURE(findFirstFrame());
    Controls c;
    ASSERT_TRUE(findControls(&c));
    ASSERT_EQ(xdotool({"mousemove", std::to_string(c.trackRight), std::to_string(c.y), "click", "1"}), 0);
    long far = -1;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (far < 40 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        far = frameNow();
    }
    EXPECT_GE(far, 40);  // near the end of 48 frames, not one page on
    ASSERT_EQ(xdotool({"mousemove", std::to_string(c.trackLeft), std::to_string(c.y), "click", "1"}), 0);
    long near = 48;
    end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((near < 0 || near > 8) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        near = frameNow();
    }
    EXPECT_LE(near, 8);
    EXPECT_GE(near, 0);
    // The thumb: a run of the thumb's face colour along the track at least as long as the track is high.
    Picture p;
    ASSERT_TRUE(screen(&p));
    long run = 0, longest = 0;
    uint32_t trackColour = p.at(c.trackRight, c.y);
    for (long x = c.trackLeft - 18; x <= c.trackRight; ++x) {
        run = p.at(x, c.y) != trackColour ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_GE(longest, 14);
}

// A time that cannot be read is refused: the frame and the field stay, and
// the info line says why until a good time is typed.
TEST_F(ZtviewOnX, ATimecodeThatCannotBeReadIsRefused) {
    ASSERT_TRUE(startViewer());
    ASSERT_NO_FATAL_FAILURE(findFirstFrame());
    ASSERT_NO_FATAL_FAILURE(pointAtFrame());
    ASSERT_EQ(xdotool({"key", "Right", "Right"}), 0);
    ASSERT_EQ(waitForFrame(2), 2);
    Controls c;
    ASSERT_TRUE(findControls(&c));
    const long infoTop = c.y + 20, infoHeight = 60;
    unsigned long id = 0;
    ZTRectT<long> win{};
    ASSERT_TRUE(viewerWindow(&id, &win));
    auto field = area(c.fieldLeft, c.y - 6, c.fieldRight - c.fieldLeft + 1, 12);
    auto info = area(win.x, infoTop, win.width, infoHeight);
    for (const char *bad : {"1:xx", "00:00:00:99"}) {
        SCOPED_TRACE(bad);
        ASSERT_NO_FATAL_FAILURE(typeTime(c, bad));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_EQ(frameNow(), 2);
        ASSERT_NO_FATAL_FAILURE(pointAtFrame());  // the caret and the pointer leave the field
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(area(c.fieldLeft, c.y - 6, c.fieldRight - c.fieldLeft + 1, 12), field) << "the field changed";
        EXPECT_NE(area(win.x, infoTop, win.width, infoHeight), info) << "no reason in the info line";
    }
    ASSERT_NO_FATAL_FAILURE(typeTime(c, "1:10"));
    EXPECT_EQ(waitForFrame(34), 34);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(area(win.x, infoTop, win.width, infoHeight), info) << "the info line shows the clip again";
    EXPECT_TRUE(readAll(folder / "err.txt").empty()) << readAll(folder / "err.txt");
}

// A clip that cannot be opened: the reason in a message on the screen and once
// on standard error; closing the message ends the program without a failure.
TEST_F(ZtviewOnX, AClipThatCannotBeOpenedIsReportedInAMessage) {
    std::string missing = folder / "missing.ei";
    Picture empty;
    ASSERT_TRUE(screen(&empty));
    ASSERT_TRUE(startViewer({missing}));
    std::string err;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (err.find("cannot open") == std::string::npos && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        err = readAll(folder / "err.txt");
    }
    EXPECT_EQ(err, "ztview: cannot open " + missing + ": no such file\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(viewer.running()) << "the program did not wait for the message to be read";
    Picture shown;
    ASSERT_TRUE(screen(&shown));
    EXPECT_NE(shown.pixels, empty.pixels) << "no message on the screen";
    ASSERT_EQ(xdotool({"key", "Return"}), 0);
    EXPECT_EQ(viewer.wait(10000), 0);
    // Said once (a sanitizer build adds its own report after it).
    std::string all = readAll(folder / "err.txt");
    EXPECT_EQ(all.rfind(err, 0), 0u) << all;
    EXPECT_EQ(all.find("ztview:", 1), std::string::npos) << all;
}

}  // namespace

#endif
