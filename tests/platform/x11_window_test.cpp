// Real X11 windows under a private Xvfb server: what the layer presents is read
// back from the screen through X, and real pointer and key events (xdotool)
// arrive as messages.
#include <gtest/gtest.h>

#if ZT_TEST_HAVE_X11

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/fonts.h"
#include "platform/window_system.h"
#include "support/x_screen.h"
#include "support/xvfb_server.h"
#include "zt_keys.h"

// SDL's X11 start opens a D-Bus connection whose read buffer libdbus never frees.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace ws = zt::platform;
using zt::test::ScreenShot;
using zt::test::XvfbServer;

namespace {

// Each test gets its own X server, because the fixture is built anew per test. SetUp starts the
// server, points this process at it and then starts the window layer. The helpers open windows,
// pump messages and compare the backing bitmap with pixels grabbed from the server.
class RealWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown also runs after this skip and after a failed assertion below, so it has to cope
        // with a server or window layer that did not start.
        if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server_.start(800, 600));
        server_.useInThisProcess();
        ASSERT_TRUE(ws::startWindowSystem());
        // Without these two checks the tests could run on a headless or different driver and say
        // nothing about X11.
        ASSERT_FALSE(ws::windowSystemHeadless());
        ASSERT_STREQ(ws::windowSystemDriver(), "x11");
    }
    void TearDown() override {
        // The window layer goes first, while the server it talks to is still running; the process
        // leaves the display only after the server has stopped.
        ws::stopWindowSystem();
        server_.stop();
        server_.leaveThisProcess();
    }

    // Creates and shows a window, then throws away the messages that showing it causes, so a later
    // wait sees what the test itself provokes. The null check is an EXPECT because ASSERT macros
    // cannot be used in a function that returns a value.
    ws::Window *show(ws::WindowKind kind, long x, long y, long w, long h, uint32_t style = 0) {
        ws::WindowDesc d;
        d.kind = kind;
        d.x = x;
        d.y = y;
        d.width = w;
        d.height = h;
        d.style = style;
        d.title = "Real";
        ws::Window *win = ws::createWindow(d);
        EXPECT_NE(win, nullptr);
        ws::showWindow(win, true);
        collect(200);
        return win;
    }

    // Pumps messages until the time is up, even if none come, so it also serves as a pause in
    // which the layer keeps handling events. Callers that ignore the result use it to drain the
    // queue.
    std::vector<ws::Message> collect(long ms) {
        std::vector<ws::Message> all;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        ws::Message m;
        while (std::chrono::steady_clock::now() < end)
            if (ws::getMessage(&m, 20)) all.push_back(m);
        return all;
    }

    // Waits until a message of the kind arrives.
    bool waitFor(ws::MessageKind kind, ws::Message *found, long ms = 3000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        ws::Message m;
        // Messages of other kinds are taken off the queue and dropped, so successive waits must
        // follow the order of arrival: waiting for ButtonUp first would lose the ButtonDown. On a
        // timeout the caller's message stays unchanged.
        while (std::chrono::steady_clock::now() < end)
            if (ws::getMessage(&m, 20) && m.kind == kind) {
                *found = m;
                return true;
            }
        return false;
    }

    static uint32_t surfacePixel(ws::Window *w, long x, long y) {
        zt::raster::Target t = zt::raster::targetFor(ws::windowSurface(w));
        uint32_t c = 0;
        zt::raster::getPixel(t, x, y, &c);
        return c;
    }

    // Compares the whole client area on screen with the backing bitmap.
    void expectScreenMatchesSurface(ws::Window *w) {
        ZTRectT<long> client;
        ws::windowClientRect(w, &client);
        ScreenShot shot;
        ASSERT_TRUE(zt::test::grabScreen(server_.display(), client.x, client.y, client.width, client.height, &shot));
        long mismatches = 0;
        // The shot is addressed in screen coordinates and the surface in client coordinates, hence
        // the offset on one side only. Mismatches are counted so that a wrong picture gives one
        // failure instead of up to 16000 for a 160 by 100 window.
        for (long y = 0; y < client.height; ++y)
            for (long x = 0; x < client.width; ++x)
                if (shot.at(client.x + x, client.y + y) != surfacePixel(w, x, y)) ++mismatches;
        EXPECT_EQ(mismatches, 0);
    }

    XvfbServer server_;
};

TEST_F(RealWindow, PresentedPixelsAreWhatTheScreenShows) {
    ws::Window *w = show(ws::WindowKind::Tool, 120, 90, 160, 100);
    zt::raster::Target t = zt::raster::targetFor(ws::windowSurface(w));
    zt::raster::fillRect(t, 0, 0, 160, 100, 0x00336699);
    zt::raster::fillRect(t, 10, 10, 60, 40, 0x00FF0000);
    zt::raster::drawLine(t, 0, 99, 159, 0, 0x00FFFF00);
    uint32_t outline = 0x0000FF00;
    zt::raster::drawEllipse(t, 80, 20, 150, 90, &outline, nullptr);
    // The text is optional: without the font the shapes are still compared, since the expected
    // picture is whatever the surface holds.
    if (zt::fonts::UIFont *font = zt::fonts::openUIFont("DejaVu Sans", 13, false, false)) {
        zt::fonts::drawText(t, font, "Real window", -1, 20, 60, 0x00FFFFFF, nullptr);
        zt::fonts::closeUIFont(font);
        zt::fonts::releaseFontLibrary();
    }
    ws::markChanged(w, {0, 0, 160, 100});
    ws::presentWindows();
    expectScreenMatchesSurface(w);

    // A later change presents only its rectangle: the screen outside it keeps the old pixels.
    zt::raster::fillRect(t, 0, 0, 160, 100, 0x00000000);
    // fillRect takes two corners while markChanged takes a position and a size, so 100, 50, 110,
    // 60 here and {100, 50, 10, 10} below name the same area.
    zt::raster::fillRect(t, 100, 50, 110, 60, 0x00FF00FF);
    ws::markChanged(w, {100, 50, 10, 10});
    ws::presentWindows();
    ZTRectT<long> client;
    ws::windowClientRect(w, &client);
    ScreenShot shot;
    ASSERT_TRUE(zt::test::grabScreen(server_.display(), client.x, client.y, 160, 100, &shot));
    EXPECT_EQ(shot.at(client.x + 105, client.y + 55), 0x00FF00FFu);
    // The surface is black at this point and at the next one, so the old red and blue can only
    // come from the first present. A present of the whole window would fail both checks.
    EXPECT_EQ(shot.at(client.x + 20, client.y + 20), 0x00FF0000u);
    EXPECT_EQ(shot.at(client.x + 5, client.y + 5), 0x00336699u);
}

TEST_F(RealWindow, ChildWindowsAreCompositedOnScreen) {
    ws::Window *host = show(ws::WindowKind::Main, 50, 40, 300, 200);
    ws::WindowDesc d;
    d.kind = ws::WindowKind::Child;
    d.parent = host;
    d.x = 40;
    d.y = 50;
    d.width = 100;
    d.height = 60;
    d.style = ws::WindowResizable;
    d.title = "Document";
    ws::Window *child = ws::createWindow(d);
    ws::showWindow(child, true);
    zt::raster::Target ht = zt::raster::targetFor(ws::windowSurface(host));
    zt::raster::fillRect(ht, 0, 0, 300, 200, 0x00202020);
    zt::raster::Target ct = zt::raster::targetFor(ws::windowSurface(child));
    zt::raster::fillRect(ct, 0, 0, 100, 60, 0x00C0FFC0);
    // Only the host is marked, over its full area, yet the child's pixels are expected on screen
    // too.
    ws::markChanged(host, {0, 0, 300, 200});
    ws::presentWindows();
    ZTRectT<long> cr;
    ws::windowClientRect(child, &cr);
    // The child's client area starts at the host's origin plus the child's position: 50 + 40 = 90
    // across and 40 + 50 = 90 down. The caption therefore lies above that area, not inside it.
    EXPECT_EQ(cr.x, 90);
    EXPECT_EQ(cr.y, 90);
    ScreenShot shot;
    ASSERT_TRUE(zt::test::grabScreen(server_.display(), 50, 40, 300, 200, &shot));
    EXPECT_EQ(shot.at(cr.x, cr.y), 0x00C0FFC0u);
    EXPECT_EQ(shot.at(cr.x + 99, cr.y + 59), 0x00C0FFC0u);
    EXPECT_EQ(shot.at(55, 45), 0x00202020u);
    // Samples 15 points along screen row 85, five rows above the child's client area. Matching
    // neither fill colour shows that the layer drew a frame there, without fixing its look.
    for (long x = cr.x; x < cr.x + 100; x += 7) {
        uint32_t caption = shot.at(x, cr.y - 5);
        EXPECT_NE(caption, 0x00202020u);
        EXPECT_NE(caption, 0x00C0FFC0u);
    }
}

TEST_F(RealWindow, RealPointerAndKeyEventsArrive) {
    if (XvfbServer::findInPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    ws::Window *w = show(ws::WindowKind::Main, 100, 100, 200, 150);
    collect(100);
    ASSERT_EQ(server_.run({"xdotool", "mousemove", "130", "140"}), 0);
    ws::Message m;
    ASSERT_TRUE(waitFor(ws::MessageKind::MouseMove, &m));
    EXPECT_EQ(m.window, w);
    collect(100);
    ASSERT_EQ(server_.run({"xdotool", "mousemove", "150", "160", "click", "1"}), 0);
    ASSERT_TRUE(waitFor(ws::MessageKind::ButtonDown, &m));
    EXPECT_EQ(m.window, w);
    // Messages carry client coordinates: screen point 150, 160 less the window origin 100, 100
    // gives 50, 60. pointerPosition at the end reports the screen point itself.
    EXPECT_EQ(m.x, 50);
    EXPECT_EQ(m.y, 60);
    EXPECT_EQ(m.button, 1);
    ASSERT_TRUE(waitFor(ws::MessageKind::ButtonUp, &m));
    ASSERT_EQ(server_.run({"xdotool", "key", "a"}), 0);
    ASSERT_TRUE(waitFor(ws::MessageKind::KeyDown, &m));
    EXPECT_EQ(m.keyCode, uint32_t('a'));
    EXPECT_TRUE(m.characterFollows);
    ASSERT_TRUE(waitFor(ws::MessageKind::Character, &m));
    EXPECT_EQ(m.character, uint32_t('a'));
    ASSERT_EQ(server_.run({"xdotool", "key", "F3"}), 0);
    // The release of the "a" key may still be queued; waitFor skips it because only KeyDown
    // counts.
    ASSERT_TRUE(waitFor(ws::MessageKind::KeyDown, &m));
    EXPECT_EQ(m.keyCode, ZTKEY_F1 + 2);
    long px = 0, py = 0;
    ws::pointerPosition(&px, &py);
    EXPECT_EQ(px, 150);
    EXPECT_EQ(py, 160);
}

TEST_F(RealWindow, WarpingMovesTheRealPointer) {
    show(ws::WindowKind::Main, 100, 100, 200, 150);
    ws::warpPointer(222, 177);
    collect(100);
    // A second connection asks the server directly, so a position merely remembered by the window
    // layer cannot pass. The collect before it gives the warp time to take effect.
    Display *d = XOpenDisplay(server_.display().c_str());
    ASSERT_NE(d, nullptr);
    ::Window root, child;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
    XCloseDisplay(d);
    EXPECT_EQ(rx, 222);
    EXPECT_EQ(ry, 177);
}

}  // namespace

#endif
