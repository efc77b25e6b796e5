// The window system run headless: windows and their surfaces, presentation,
// child window compositing, message routing of injected SDL input, the tick.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/window_system.h"
#include "support/sdl_inject.h"
#include "zt_keys.h"

namespace ws = zt::platform;
using ws::Message;
using ws::MessageKind;

namespace {

// Each test gets a freshly started window system. Stopping it also disposes of the windows, so
// tests do not destroy what they make.
class WindowSystem : public ::testing::Test {
protected:
    void SetUp() override {
        zt::test::forgetDisplay();
        ASSERT_TRUE(ws::startWindowSystem());
    }
    void TearDown() override { ws::stopWindowSystem(); }

    // Creates a window and by default shows it. Showing queues messages, such as the first Paint,
    // and may move the activation, which is why most tests drain the queue before the part they
    // check. A failed creation is recorded but does not end the test; the caller then gets null.
    ws::Window *make(ws::WindowKind kind, long x, long y, long w, long h, uint32_t style = 0,
                     ws::Window *parent = nullptr, bool show = true) {
        ws::WindowDesc d;
        d.kind = kind;
        d.x = x;
        d.y = y;
        d.width = w;
        d.height = h;
        d.style = style;
        d.parent = parent;
        d.title = "Test";
        ws::Window *win = ws::createWindow(d);
        EXPECT_NE(win, nullptr);
        if (win && show) ws::showWindow(win, true);
        return win;
    }

    // Every message that arrives within the time, in order.
    std::vector<Message> drain(long ms = 0) {
        // With ms at 0 this takes what is ready and stops at the first empty answer. With a longer
        // time it keeps waiting for the remainder, and messages still queued when the time is up
        // are taken too, since the wait is clamped to 0 and the loop ends only on an empty queue.
        std::vector<Message> all;
        Message m;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            long left = long(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
            if (!ws::getMessage(&m, left > 0 ? left : 0)) break;
            all.push_back(m);
        }
        return all;
    }

    // Filters by kind and keeps the order of arrival, so front and back still mean first and last.
    static std::vector<Message> only(const std::vector<Message> &all, MessageKind kind) {
        std::vector<Message> some;
        for (const Message &m : all)
            if (m.kind == kind) some.push_back(m);
        return some;
    }

    // Paints the whole surface, leaving it to the raster to cut the oversized rectangle. This
    // alone puts nothing on the screen: the change must be reported with markChanged and then
    // presented.
    static void fill(ws::Window *w, uint32_t colour) {
        zt::raster::Target t = zt::raster::targetFor(ws::windowSurface(w));
        zt::raster::fillRect(t, 0, 0, 100000, 100000, colour);
    }

    // Reads what was put on the screen, not the window's surface. Coordinates count from the
    // client area's corner, so a negative y reaches the caption. The odd start value makes a
    // failed read stand out.
    static uint32_t presented(ws::Window *w, long x, long y) {
        uint32_t c = 0xDEADBEEF;
        EXPECT_TRUE(ws::presentedPixel(w, x, y, &c)) << x << "," << y;
        return c;
    }
};

TEST_F(WindowSystem, RunsOnTheOffscreenDriverWithoutADisplay) {
    EXPECT_TRUE(ws::windowSystemHeadless());
    EXPECT_STREQ(ws::windowSystemDriver(), "offscreen");
    EXPECT_GE(ws::displayCount(), 1);
    ZTRectT<long> r;
    ASSERT_TRUE(ws::displayBounds(0, &r));
    EXPECT_GT(r.width, 0);
    EXPECT_EQ(ws::displayBitsPerPixel(), 32);
}

TEST_F(WindowSystem, HeadlessDisplayLayoutCanBeSet) {
    ZTRectT<long> two[] = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    // The second display begins where the first ends, so the desktop is 1920 + 1280 = 3200 wide
    // and as high as the taller one, 1080.
    ws::setHeadlessDisplays(two, 2, 16);
    EXPECT_EQ(ws::displayCount(), 2);
    ZTRectT<long> r;
    ASSERT_TRUE(ws::displayBounds(1, &r));
    EXPECT_EQ(r.x, 1920);
    // Indexes start at 0, so with two displays 2 is the first invalid one.
    EXPECT_FALSE(ws::displayBounds(2, &r));
    ws::desktopBounds(&r);
    EXPECT_EQ(r.width, 3200);
    EXPECT_EQ(r.height, 1080);
    EXPECT_EQ(ws::displayBitsPerPixel(), 16);
    // An empty layout restores the single display; without it the two displays might remain for
    // later code.
    ws::setHeadlessDisplays(nullptr, 0, 0);
    EXPECT_EQ(ws::displayCount(), 1);
}

TEST_F(WindowSystem, SurfaceIsA32BitBottomUpNativeBitmap) {
    ws::Window *w = make(ws::WindowKind::Tool, 10, 10, 30, 20);
    ZTNativeBitmap *s = ws::windowSurface(w);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 30);
    EXPECT_EQ(s->height, 20);
    EXPECT_EQ(s->depth, 32);
    EXPECT_EQ(s->bytesPerPixel, 4);
    // Rows are 30 * 4 = 120 bytes and the step is negative because the top row is last in memory.
    // It starts after the other 19 rows, at 120 * 19 = 2280 of 2400 bytes.
    EXPECT_EQ(s->rowStep, -120);
    EXPECT_EQ(s->firstRowOffset, 120 * 19);
    EXPECT_EQ(s->byteSize, 120u * 20);
    EXPECT_EQ(s->kind, 1u);
    EXPECT_TRUE(s->flags & ZTNB_Foreign);
    EXPECT_EQ(s->header.size, 40u);
    EXPECT_EQ(s->header.height, 20);
}

TEST_F(WindowSystem, ANewWindowIsPaintedWhole) {
    ws::Window *w = make(ws::WindowKind::Tool, 10, 10, 30, 20);
    // One message for the full client size, rather than several partial ones or none.
    std::vector<Message> paints = only(drain(), MessageKind::Paint);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].window, w);
    EXPECT_EQ(paints[0].rect.width, 30);
    EXPECT_EQ(paints[0].rect.height, 20);
}

TEST_F(WindowSystem, InvalidAreasMergeIntoOnePaint) {
    ws::Window *w = make(ws::WindowKind::Tool, 10, 10, 100, 100);
    // Takes away the first whole-window Paint, which would otherwise swallow the smaller areas.
    drain();
    // The box around a and b runs from (10, 10) to (60, 70), hence 50 by 60. The third rectangle
    // lies wholly outside the 100 by 100 window and must not stretch it.
    ZTRectT<long> a{10, 10, 5, 5}, b{50, 60, 10, 10}, outside{200, 200, 5, 5};
    ws::invalidateWindow(w, &a);
    ws::invalidateWindow(w, &b);
    ws::invalidateWindow(w, &outside);
    std::vector<Message> paints = only(drain(), MessageKind::Paint);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].rect.x, 10);
    EXPECT_EQ(paints[0].rect.y, 10);
    EXPECT_EQ(paints[0].rect.width, 50);
    EXPECT_EQ(paints[0].rect.height, 60);
}

TEST_F(WindowSystem, HiddenWindowsArePaintedWhenShown) {
    // The last argument leaves the window hidden; no Paint may be queued until it is shown, and
    // then exactly one.
    ws::Window *w = make(ws::WindowKind::Tool, 0, 0, 10, 10, 0, nullptr, false);
    EXPECT_TRUE(only(drain(), MessageKind::Paint).empty());
    ws::showWindow(w, true);
    EXPECT_EQ(only(drain(), MessageKind::Paint).size(), 1u);
}

TEST_F(WindowSystem, OnlyChangedRectanglesArePresented) {
    ws::Window *w = make(ws::WindowKind::Tool, 0, 0, 40, 40, ws::WindowNoActivate);
    drain();
    // Presents whatever the showing left pending, so that the second call has just the marked
    // rectangle to deal with.
    ws::presentWindows();
    fill(w, 0x00FF0000);
    // Marks columns 2 to 5 and rows 3 to 7. The points checked below are its first and last pixel
    // and the first ones beyond it to the right and at the bottom, which keep their old value
    // although the surface was filled.
    ws::markChanged(w, {2, 3, 4, 5});
    ws::presentWindows();
    EXPECT_EQ(presented(w, 2, 3), 0x00FF0000u);
    EXPECT_EQ(presented(w, 5, 7), 0x00FF0000u);
    EXPECT_EQ(presented(w, 6, 3), 0u);
    EXPECT_EQ(presented(w, 2, 8), 0u);
}

TEST_F(WindowSystem, ChildWindowsAreCompositedInsideTheirHost) {
    ws::Window *host = make(ws::WindowKind::Main, 0, 0, 200, 150);
    // A child's position counts from its host's client area, so host point (30, 40) is child point
    // (10, 10).
    ws::Window *child = make(ws::WindowKind::Child, 20, 30, 50, 40, ws::WindowResizable, host);
    drain();
    fill(host, 0x000000FF);
    fill(child, 0x0000FF00);
    // Only the host is marked, yet its presentation must lay the child over it instead of painting
    // across it.
    ws::markChanged(host, {0, 0, 200, 150});
    ws::presentWindows();
    EXPECT_EQ(presented(host, 5, 5), 0x000000FFu);
    EXPECT_EQ(presented(host, 30, 40), 0x0000FF00u);
    EXPECT_EQ(presented(child, 0, 0), 0x0000FF00u);
    EXPECT_EQ(presented(child, 49, 39), 0x0000FF00u);
    EXPECT_EQ(presented(host, 80, 80), 0x000000FFu);  // beyond the child's frame
    // Eight rows above the client area lies the caption, which the window system draws itself; it
    // must show neither window's fill.
    uint32_t caption = presented(child, 10, -8);
    EXPECT_NE(caption, 0x000000FFu);
    EXPECT_NE(caption, 0x0000FF00u);
    // Moving the child uncovers the host where it was.
    ws::moveWindow(child, 100, 30);
    // Neither window is marked after the move: moving alone has to refresh both the uncovered and
    // the newly covered part.
    ws::presentWindows();
    EXPECT_EQ(presented(host, 30, 40), 0x000000FFu);
    EXPECT_EQ(presented(host, 110, 40), 0x0000FF00u);
    // Changes to the child alone reach the screen.
    fill(child, 0x00FFFF00);
    // Marks one pixel of the child, so (1, 1) must still show the former green.
    ws::markChanged(child, {0, 0, 1, 1});
    ws::presentWindows();
    EXPECT_EQ(presented(child, 0, 0), 0x00FFFF00u);
    EXPECT_EQ(presented(child, 1, 1), 0x0000FF00u);
}

TEST_F(WindowSystem, ChildFrameInsets) {
    ws::FrameInsets plain = ws::frameInsets(ws::WindowKind::Child, 0);
    ws::FrameInsets sizing = ws::frameInsets(ws::WindowKind::Child, ws::WindowResizable | ws::WindowVScroll);
    // A plain child has a one-pixel border and the caption on top of that; a popup has the border
    // alone.
    EXPECT_EQ(plain.left, 1);
    EXPECT_GT(plain.top, plain.left);
    // The vertical scroll bar widens the right inset by exactly its own size, next to a border as
    // thick as the left one.
    EXPECT_EQ(sizing.right, sizing.left + ws::scrollBarSize());
    ws::FrameInsets popup = ws::frameInsets(ws::WindowKind::Popup, 0);
    EXPECT_EQ(popup.left, 1);
    EXPECT_EQ(popup.top, 1);
}

TEST_F(WindowSystem, PointerMessagesGoToTheWindowUnderThePointer) {
    ws::Window *host = make(ws::WindowKind::Main, 0, 0, 200, 150);
    ws::Window *child = make(ws::WindowKind::Child, 20, 30, 50, 40, 0, host);
    drain();
    zt::test::pushMotion(host, 5, 6);
    // Screen position and window coordinates differ here: the message counts from the child's
    // client corner, and the host receives a MouseLeave because the pointer passed on to the
    // child.
    zt::test::pushMotion(child, 1, 2);
    std::vector<Message> all = drain();
    std::vector<Message> moves = only(all, MessageKind::MouseMove);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].window, host);
    EXPECT_EQ(moves[0].x, 5);
    EXPECT_EQ(moves[0].y, 6);
    EXPECT_EQ(moves[1].window, child);
    EXPECT_EQ(moves[1].x, 1);
    EXPECT_EQ(moves[1].y, 2);
    std::vector<Message> leaves = only(all, MessageKind::MouseLeave);
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves[0].window, host);
    long px = 0, py = 0;
    ws::pointerPosition(&px, &py);
    ZTRectT<long> client;
    ws::windowClientRect(child, &client);
    // The tracked pointer is kept in screen coordinates, so the client rectangle's origin is added
    // back.
    EXPECT_EQ(px, client.x + 1);
    EXPECT_EQ(py, client.y + 2);
}

TEST_F(WindowSystem, ButtonsCarryTheirStateAndDoubleClicks) {
    ws::Window *w = make(ws::WindowKind::Tool, 0, 0, 50, 50);
    drain();
    // SDL numbers the right button 3, and the mask of held buttons gives it bit 3 - 1, value 4.
    zt::test::pushButton(w, 3, 4, true, SDL_BUTTON_RIGHT);
    zt::test::pushMotion(w, 5, 5);
    zt::test::pushButton(w, 5, 5, false, SDL_BUTTON_RIGHT);
    // The final argument is the click count, so this press is the second of a double click.
    zt::test::pushButton(w, 5, 5, true, SDL_BUTTON_LEFT, 2);
    std::vector<Message> all = drain();
    std::vector<Message> downs = only(all, MessageKind::ButtonDown);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].button, 3);
    EXPECT_EQ(downs[0].buttons, 4u);
    EXPECT_EQ(downs[0].clicks, 1);
    EXPECT_EQ(downs[1].clicks, 2);
    std::vector<Message> moves = only(all, MessageKind::MouseMove);
    ASSERT_EQ(moves.size(), 1u);
    // A move between press and release reports the button as held.
    EXPECT_EQ(moves[0].buttons, 4u);
    std::vector<Message> ups = only(all, MessageKind::ButtonUp);
    ASSERT_EQ(ups.size(), 1u);
    // The mask shows the state after the event, so the released button is already gone from it.
    EXPECT_EQ(ups[0].buttons, 0u);
}

TEST_F(WindowSystem, ClickingABackChildBringsItForwardAndActivatesIt) {
    ws::Window *host = make(ws::WindowKind::Main, 0, 0, 300, 200);
    ws::Window *back = make(ws::WindowKind::Child, 10, 30, 100, 100, 0, host);
    ws::Window *front = make(ws::WindowKind::Child, 150, 30, 100, 100, 0, host);
    drain();
    // Of the two children the one shown last is active to begin with.
    EXPECT_EQ(ws::activeChild(host), front);
    zt::test::pushClick(back, 10, 10);
    std::vector<Message> all = drain();
    EXPECT_EQ(ws::activeChild(host), back);
    EXPECT_EQ(ws::activeWindow(), back);
    std::vector<Message> activations = only(all, MessageKind::Activate);
    ASSERT_FALSE(activations.empty());
    // The last message of each kind is checked, leaving room for further activation changes on the
    // way.
    EXPECT_EQ(activations.back().window, back);
    std::vector<Message> deactivations = only(all, MessageKind::Deactivate);
    ASSERT_FALSE(deactivations.empty());
    EXPECT_EQ(deactivations.back().window, front);
    // The click that activates the window is not used up by that; the child still gets it, once.
    EXPECT_EQ(only(all, MessageKind::ButtonDown).size(), 1u);
}

TEST_F(WindowSystem, ChildCloseBoxAsksToClose) {
    ws::Window *host = make(ws::WindowKind::Main, 0, 0, 300, 200);
    ws::Window *child = make(ws::WindowKind::Child, 20, 40, 100, 80, 0, host);
    drain();
    // The insets lead from client coordinates to the frame: the press lands nine pixels in from
    // the outer right edge and halfway up the caption. With a top inset of 20 and a border of 1, y
    // would be -20 + 1 + 9 = -10.
    ws::FrameInsets in = ws::frameInsets(ws::WindowKind::Child, 0);
    // The close box sits at the caption's right end.
    long x = 100 + in.right - 2 - 7, y = -in.top + in.left + (in.top - in.left) / 2;
    zt::test::pushButton(child, x, y, true);
    zt::test::pushButton(child, x, y, false);
    // The box merely asks. A press and release on it yield one Close message for the child, and
    // destroying the window is left to the receiver.
    std::vector<Message> closes = only(drain(), MessageKind::Close);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].window, child);
    // Pressing there and releasing elsewhere closes nothing.
    zt::test::pushButton(child, x, y, true);
    // The pointer leaves the box before the button comes up, which cancels the request.
    zt::test::pushMotion(child, 50, 50);
    zt::test::pushButton(child, 50, 50, false);
    EXPECT_TRUE(only(drain(), MessageKind::Close).empty());
}

TEST_F(WindowSystem, DraggingTheCaptionMovesAChild) {
    ws::Window *host = make(ws::WindowKind::Main, 0, 0, 300, 200);
    ws::Window *child = make(ws::WindowKind::Child, 20, 40, 100, 80, 0, host);
    drain();
    // All three events are queued before any is processed, while the child is still at its first
    // position. The pointer travels 15 right and 5 down, which takes the child from (20, 40) to
    // (35, 45).
    zt::test::pushButton(child, 10, -8, true);
    zt::test::pushMotion(child, 25, -3);
    zt::test::pushButton(child, 25, -3, false);
    std::vector<Message> all = drain();
    ZTRectT<long> client;
    ws::windowClientRect(child, &client);
    EXPECT_EQ(client.x, 35);
    EXPECT_EQ(client.y, 45);
    EXPECT_FALSE(only(all, MessageKind::Moved).empty());
    // A press on the caption belongs to the frame and is not passed on as a button message.
    EXPECT_TRUE(only(all, MessageKind::ButtonDown).empty());
}

TEST_F(WindowSystem, DraggingTheSizingCornerResizesAChild) {
    ws::Window *host = make(ws::WindowKind::Main, 0, 0, 300, 200);
    ws::Window *child = make(ws::WindowKind::Child, 20, 40, 100, 80, ws::WindowResizable, host);
    // The minimum is 60 by 50. The growth to 120 by 90 below shows that the two zeros set no upper
    // limit.
    ws::setWindowSizeLimits(child, 60, 50, 0, 0);
    drain();
    // The point (101, 81) lies just outside the 100 by 80 client area, on the frame's corner.
    // Moving by 20 and 10 gives 120 by 90.
    zt::test::pushButton(child, 101, 81, true);
    zt::test::pushMotion(child, 121, 91);
    // The size changes during the drag, before the button is released, and the message carries the
    // new width and height in x and y.
    std::vector<Message> resized = only(drain(), MessageKind::Resized);
    ASSERT_FALSE(resized.empty());
    EXPECT_EQ(resized.back().x, 120);
    EXPECT_EQ(resized.back().y, 90);
    // The surface follows the new size, so a pointer to it obtained before a resize should be
    // fetched again.
    EXPECT_EQ(ws::windowSurface(child)->width, 120);
    // This would shrink the window below zero, so it must stop at the minimum in both directions.
    zt::test::pushMotion(child, 0, 0);  // far smaller than the limits allow
    zt::test::pushButton(child, 0, 0, false);
    drain();
    EXPECT_EQ(ws::windowSurface(child)->width, 60);
    EXPECT_EQ(ws::windowSurface(child)->height, 50);
}

TEST_F(WindowSystem, CaptureRoutesThePointerOutsideTheWindow) {
    ws::Window *host = make(ws::WindowKind::Main, 0, 0, 300, 200);
    ws::Window *child = make(ws::WindowKind::Child, 20, 40, 100, 80, 0, host);
    drain();
    ws::captureMouse(child);
    EXPECT_EQ(ws::mouseCapture(), child);
    // The pointer is over the host, outside the child. Captured messages still go to the child in
    // its own coordinates, which become negative: 5 - 20 = -15 and 5 - 40 = -35.
    zt::test::pushMotion(host, 5, 5);
    std::vector<Message> moves = only(drain(), MessageKind::MouseMove);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].window, child);
    EXPECT_EQ(moves[0].x, 5 - 20);
    EXPECT_EQ(moves[0].y, 5 - 40);
    ws::releaseMouse();
    EXPECT_EQ(ws::mouseCapture(), nullptr);
    // Once the capture ends, the window under the pointer gets the messages again.
    zt::test::pushMotion(host, 6, 6);
    moves = only(drain(), MessageKind::MouseMove);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].window, host);
}

TEST_F(WindowSystem, DisabledWindowsGetNoInput) {
    ws::Window *w = make(ws::WindowKind::Tool, 0, 0, 50, 50);
    drain();
    ws::enableWindow(w, false);
    zt::test::pushClick(w, 3, 3);
    zt::test::pushKey(w, SDLK_a, 0, true);
    // Input for a disabled window is dropped, not kept for later: after enabling, the count below
    // is exactly one.
    std::vector<Message> all = drain();
    EXPECT_TRUE(only(all, MessageKind::MouseMove).empty());
    EXPECT_TRUE(only(all, MessageKind::ButtonDown).empty());
    EXPECT_TRUE(only(all, MessageKind::KeyDown).empty());
    ws::enableWindow(w, true);
    zt::test::pushClick(w, 3, 3);
    EXPECT_EQ(only(drain(), MessageKind::ButtonDown).size(), 1u);
}

struct KeyCase {
    SDL_Keycode sym;
    uint16_t mod;
    // The library's own key code; 0 when it has none for the key.
    uint32_t code;
    uint32_t modifiers;
    // Whether the key press announces a Character message, so that a receiver can leave the key to
    // that one.
    bool characterFollows;
};

// Combines the running window system with the key table, so each case starts with a fresh one.
class WindowSystemKeys : public WindowSystem, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(WindowSystemKeys, TranslatesToTheLibrarysCodes) {
    const KeyCase &c = GetParam();
    ws::Window *w = make(ws::WindowKind::Tool, 0, 0, 50, 50);
    drain();
    zt::test::pushKey(w, c.sym, c.mod, true);
    // The release goes out with the same modifiers, and its code must match that of the press.
    zt::test::pushKey(w, c.sym, c.mod, false);
    std::vector<Message> all = drain();
    std::vector<Message> downs = only(all, MessageKind::KeyDown), ups = only(all, MessageKind::KeyUp);
    ASSERT_EQ(downs.size(), 1u);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_EQ(downs[0].window, w);
    EXPECT_EQ(downs[0].keyCode, c.code);
    EXPECT_EQ(downs[0].modifiers, c.modifiers);
    EXPECT_EQ(downs[0].characterFollows, c.characterFollows);
    EXPECT_EQ(ups[0].keyCode, c.code);
}

// Shift and Caps Lock leave the code at 'a' and appear as qualifiers only, whereas Control and Alt
// also stop a character from following. Keypad 5 has the code '5' either way, but just with Num
// Lock does it produce a character, and Num Lock itself is not reported. The last key has no
// library code, so its code is 0 with a character still expected.
INSTANTIATE_TEST_SUITE_P(
    Keys, WindowSystemKeys,
    ::testing::Values(KeyCase{SDLK_a, 0, 'a', 0, true}, KeyCase{SDLK_a, KMOD_LSHIFT, 'a', ZTQ_Shift, true},
                      KeyCase{SDLK_a, KMOD_LCTRL, 'a', ZTQ_Control, false},
                      KeyCase{SDLK_a, KMOD_LALT, 'a', ZTQ_Alt, false},
                      KeyCase{SDLK_a, KMOD_CAPS, 'a', ZTQ_CapsLock, true}, KeyCase{SDLK_SPACE, 0, 32, 0, true},
                      KeyCase{SDLK_7, 0, '7', 0, true}, KeyCase{SDLK_F1, 0, ZTKEY_F1, 0, false},
                      KeyCase{SDLK_F12, 0, 299, 0, false}, KeyCase{SDLK_F15, 0, ZTKEY_F15, 0, false},
                      KeyCase{SDLK_LEFT, 0, ZTKEY_Left, 0, false}, KeyCase{SDLK_DOWN, 0, ZTKEY_Down, 0, false},
                      KeyCase{SDLK_HELP, 0, ZTKEY_Help, 0, false}, KeyCase{SDLK_DELETE, 0, ZTKEY_Delete, 0, false},
                      KeyCase{SDLK_BACKSPACE, 0, ZTKEY_Backspace, 0, false},
                      KeyCase{SDLK_RETURN, 0, ZTKEY_Return, 0, false}, KeyCase{SDLK_HOME, 0, ZTKEY_Home, 0, false},
                      KeyCase{SDLK_END, 0, ZTKEY_End, 0, false}, KeyCase{SDLK_TAB, 0, ZTKEY_Tab, 0, false},
                      KeyCase{SDLK_PAGEUP, 0, ZTKEY_PageUp, 0, false},
                      KeyCase{SDLK_PAGEDOWN, 0, ZTKEY_PageDown, 0, false},
                      KeyCase{SDLK_ESCAPE, 0, ZTKEY_Escape, 0, false},
                      KeyCase{SDLK_KP_ENTER, 0, ZTKEY_KeypadEnter, 0, false},
                      KeyCase{SDLK_CAPSLOCK, KMOD_CAPS, ZTKEY_CapsLock, ZTQ_CapsLock, false},
                      KeyCase{SDLK_KP_5, KMOD_NUM, '5', 0, true}, KeyCase{SDLK_KP_5, 0, '5', 0, false},
                      KeyCase{SDLK_SEMICOLON, 0, ';', 0, true}, KeyCase{SDL_Keycode(0x13E), 0, 0, 0, true}),
    [](const ::testing::TestParamInfo<KeyCase> &info) {
        // The code alone would not be unique, as 'a' occurs several times with different
        // modifiers; the index makes names like Case0Code97 distinct.
        return "Case" + std::to_string(info.index) + "Code" + std::to_string(info.param.code);
    });

TEST_F(WindowSystem, TypedTextArrivesAsCodePoints) {
    ws::Window *w = make(ws::WindowKind::Tool, 0, 0, 50, 50);
    drain();
    zt::test::pushKey(w, SDLK_a, KMOD_LSHIFT, true);
    zt::test::pushText(w, "A");
    // One text event with five UTF-8 bytes must become two messages: C3 A9 decodes to E9, and E2
    // 82 AC to 20AC.
    zt::test::pushText(w, "\xC3\xA9\xE2\x82\xAC");  // é and the euro sign
    std::vector<Message> chars = only(drain(), MessageKind::Character);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].character, uint32_t('A'));
    EXPECT_EQ(chars[1].character, 0xE9u);
    EXPECT_EQ(chars[2].character, 0x20ACu);
}

TEST_F(WindowSystem, TextAfterACtrlCombinationIsNotTyped) {
    ws::Window *w = make(ws::WindowKind::Tool, 0, 0, 50, 50);
    drain();
    // With Alt held the text event that follows is ignored. The next key press without modifiers
    // lifts that, so of the two texts one arrives.
    zt::test::pushKey(w, SDLK_s, KMOD_LALT, true);
    zt::test::pushText(w, "s");
    zt::test::pushKey(w, SDLK_s, 0, true);
    zt::test::pushText(w, "s");
    EXPECT_EQ(only(drain(), MessageKind::Character).size(), 1u);
}

TEST_F(WindowSystem, ModifierKeysKeepTheQualifiers) {
    ws::Window *w = make(ws::WindowKind::Tool, 0, 0, 50, 50);
    drain();
    // The modifier state passed along is the one before the key itself counts: 0 here and Shift
    // for the next press. The key's own qualifier must be added from its key code.
    zt::test::pushKey(w, SDLK_LSHIFT, 0, true);
    zt::test::pushKey(w, SDLK_LCTRL, KMOD_LSHIFT, true);
    std::vector<Message> downs = only(drain(), MessageKind::KeyDown);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_TRUE(downs[0].modifierKey);
    // Shift and Control have no key code of their own and are recognised by the modifierKey flag.
    EXPECT_EQ(downs[0].keyCode, 0u);
    EXPECT_EQ(ws::keyboardModifiers(), ZTQ_Shift | ZTQ_Control);
    // On release the key's own qualifier is removed, while Control stays held.
    zt::test::pushKey(w, SDLK_LSHIFT, KMOD_LCTRL, false);
    drain();
    EXPECT_EQ(ws::keyboardModifiers(), uint32_t(ZTQ_Control));
    zt::test::pushMotion(w, 1, 1);
    std::vector<Message> moves = only(drain(), MessageKind::MouseMove);
    ASSERT_EQ(moves.size(), 1u);
    // Pointer messages carry the tracked modifiers, although a motion event brings none of its
    // own.
    EXPECT_EQ(moves[0].modifiers, uint32_t(ZTQ_Control));
}

TEST_F(WindowSystem, KeysGoToTheActiveChild) {
    ws::Window *host = make(ws::WindowKind::Main, 0, 0, 300, 200);
    ws::Window *child = make(ws::WindowKind::Child, 20, 40, 100, 80, 0, host);
    drain();
    // SDL knows only the host's window, so the event is addressed there; the child that became
    // active when shown must receive it.
    zt::test::pushKey(host, SDLK_x, 0, true);
    std::vector<Message> downs = only(drain(), MessageKind::KeyDown);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].window, child);
}

TEST_F(WindowSystem, VerticalScrollBarOperations) {
    ws::Window *w = make(ws::WindowKind::Main, 0, 0, 100, 100, ws::WindowVScroll);
    // Range 0 to 100, page 20, position 0. The test never writes a new position back, so the thumb
    // is still at the top when it is dragged further down.
    ws::setScrollBar(w, ws::ScrollBar::Vertical, 0, 100, 20, 0);
    drain();
    // The bar lies to the right of the 100-pixel client area, so 100 + bar / 2 is its middle. Its
    // two arrows take up bar pixels each at the top and bottom.
    long bar = ws::scrollBarSize();
    // Down arrow at the bottom of the bar, beside the client area.
    zt::test::pushButton(w, 100 + bar / 2, 100 - bar / 2, true);
    zt::test::pushButton(w, 100 + bar / 2, 100 - bar / 2, false);
    // The track below the thumb.
    zt::test::pushButton(w, 100 + bar / 2, 80, true);
    zt::test::pushButton(w, 100 + bar / 2, 80, false);
    std::vector<Message> scrolls = only(drain(), MessageKind::Scroll);
    // At least two, because actions such as EndScroll arrive next to the steps; the page step is
    // therefore searched for instead of expected at a fixed place.
    ASSERT_GE(scrolls.size(), 2u);
    EXPECT_EQ(scrolls[0].scrollAction, ws::ScrollAction::LineDown);
    EXPECT_EQ(scrolls[0].scrollBar, ws::ScrollBar::Vertical);
    bool paged = false;
    for (const Message &m : scrolls) paged |= m.scrollAction == ws::ScrollAction::PageDown;
    EXPECT_TRUE(paged);
    // Dragging the thumb down to the end reports positions up to maximum - page.
    zt::test::pushButton(w, 100 + bar / 2, bar + 2, true);
    // Moves down in steps of 8, starting on the thumb just below the upper arrow.
    for (long y = bar + 4; y <= 100; y += 8) zt::test::pushMotion(w, 100 + bar / 2, y);
    zt::test::pushButton(w, 100 + bar / 2, 100, false);
    scrolls = only(drain(), MessageKind::Scroll);
    ASSERT_GE(scrolls.size(), 3u);
    // Lower than any position in the range, so the first report passes the test that positions
    // never go back while the pointer moves down.
    long last = -1;
    for (const Message &m : scrolls)
        if (m.scrollAction == ws::ScrollAction::ThumbTrack) {
            EXPECT_GE(m.scrollPosition, last);
            last = m.scrollPosition;
        }
    // The position is the top of the visible page, so the furthest it can go is 100 - 20 = 80.
    EXPECT_EQ(last, 80);
    // A drag ends with the final position and then EndScroll, in this order.
    EXPECT_EQ(scrolls[scrolls.size() - 2].scrollAction, ws::ScrollAction::ThumbPosition);
    EXPECT_EQ(scrolls.back().scrollAction, ws::ScrollAction::EndScroll);
}

TEST_F(WindowSystem, HeldScrollArrowsAndTracksRepeat) {
    ws::Window *w = make(ws::WindowKind::Main, 0, 0, 100, 100, ws::WindowVScroll);
    // The range is wide, so the held arrow is nowhere near the end while it repeats.
    ws::setScrollBar(w, ws::ScrollBar::Vertical, 0, 1000, 20, 0);
    drain();
    long bar = ws::scrollBarSize();
    zt::test::pushMotion(w, 100 + bar / 2, 100 - bar / 2);
    zt::test::pushButton(w, 100 + bar / 2, 100 - bar / 2, true);
    // These times are real ones: the first 200 ms must hold the immediate step alone, and the 600
    // ms after them at least four repeats.
    std::vector<Message> early = only(drain(200), MessageKind::Scroll);
    ASSERT_EQ(early.size(), 1u);  // one step at the press, none before the delay
    std::vector<Message> held = only(drain(600), MessageKind::Scroll);
    EXPECT_GE(held.size(), 4u);
    for (const Message &m : held) EXPECT_EQ(m.scrollAction, ws::ScrollAction::LineDown);
    // Off the arrow the repeating pauses; back on it, it goes on.
    zt::test::pushMotion(w, 50, 50);
    // A repeat may already be queued when the pointer leaves the arrow. This short drain removes
    // it, so the silence checked next starts from an empty queue.
    drain(30);
    EXPECT_TRUE(only(drain(200), MessageKind::Scroll).empty());
    zt::test::pushButton(w, 100 + bar / 2, 100 - bar / 2, false);
    // The same margin after the release, which has to end the repeating for good.
    drain(30);
    EXPECT_TRUE(only(drain(200), MessageKind::Scroll).empty());
}

TEST_F(WindowSystem, TickComesEveryIntervalAndNeverPilesUp) {
    make(ws::WindowKind::Tool, 0, 0, 10, 10);
    drain();
    ws::startTick(100);
    auto start = std::chrono::steady_clock::now();
    Message m;
    bool ticked = false;
    // Other messages may come first and are skipped; the loop gives up once two seconds pass
    // without any message.
    while (ws::getMessage(&m, 2000))
        if (m.kind == MessageKind::Tick) {
            ticked = true;
            break;
        }
    ASSERT_TRUE(ticked);
    auto elapsed = std::chrono::steady_clock::now() - start;
    // The clock is read after the tick has started, so the measured time can fall slightly short
    // of 100 ms.
    EXPECT_GE(elapsed, std::chrono::milliseconds(90));
    // Three intervals pass without anyone reading messages, and yet a single Tick may be waiting
    // afterwards.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    EXPECT_EQ(only(drain(), MessageKind::Tick).size(), 1u);
    // An interval of 0 stops the tick; the wait after it would have room for two more.
    ws::startTick(0);
    EXPECT_TRUE(only(drain(250), MessageKind::Tick).empty());
}

TEST_F(WindowSystem, QuitWaitsInTheQueueUntilTaken) {
    ws::postQuit(3);
    Message m;
    // Peeking leaves the message in the queue, so the second peek finds the same Quit. Taking it
    // by kind removes it.
    ASSERT_TRUE(ws::peekMessage(&m));
    EXPECT_EQ(m.kind, MessageKind::Quit);
    EXPECT_EQ(m.param1, 3u);
    ASSERT_TRUE(ws::peekMessage(&m));
    EXPECT_EQ(m.kind, MessageKind::Quit);
    EXPECT_TRUE(ws::takeMessage(ws::messageBit(MessageKind::Quit), &m));
    EXPECT_FALSE(ws::messageWaiting(ws::messageBit(MessageKind::Quit)));
}

TEST_F(WindowSystem, MessagesCanBeTakenByKind) {
    ws::Window *w = make(ws::WindowKind::Tool, 0, 0, 50, 50);
    drain();
    zt::test::pushMotion(w, 1, 1);
    zt::test::pushKey(w, SDLK_b, 0, true);
    zt::test::pushMotion(w, 2, 2);
    EXPECT_TRUE(ws::messageWaiting(ws::KeyAndButtonMessages));
    Message m;
    // Taking by kind passes over the key between the two moves. The moves come out in their order
    // and are not merged into one.
    ASSERT_TRUE(ws::takeMessage(ws::messageBit(MessageKind::MouseMove), &m));
    EXPECT_EQ(m.x, 1);
    ASSERT_TRUE(ws::takeMessage(ws::messageBit(MessageKind::MouseMove), &m));
    EXPECT_EQ(m.x, 2);
    EXPECT_FALSE(ws::takeMessage(ws::messageBit(MessageKind::MouseMove), &m));
    // The skipped key press is still there for an ordinary read.
    ASSERT_TRUE(ws::getMessage(&m, 0));
    EXPECT_EQ(m.kind, MessageKind::KeyDown);
}

TEST_F(WindowSystem, DestroyingAWindowDropsItsMessages) {
    ws::Window *host = make(ws::WindowKind::Main, 0, 0, 300, 200);
    ws::Window *child = make(ws::WindowKind::Child, 20, 40, 100, 80, 0, host);
    drain();
    zt::test::pushMotion(child, 1, 1);
    Message m;
    // Peeking makes the window system turn the injected event into a queued message, so there is
    // one addressed to the child when its host is destroyed.
    ws::peekMessage(&m);
    ws::destroyWindow(host);
    for (const Message &left : drain()) {
        EXPECT_NE(left.window, host);
        EXPECT_NE(left.window, child);
    }
    // Destroying the host destroys its child too. The old pointer serves as a mere handle here,
    // and asking for its surface must give null.
    EXPECT_EQ(ws::windowSurface(child), nullptr);
}

TEST_F(WindowSystem, WarpingMovesTheTrackedPointer) {
    ws::Window *w = make(ws::WindowKind::Tool, 100, 100, 200, 200);
    drain();
    // The point is in desktop coordinates and lies within the window, so any move this causes
    // belongs to w.
    ws::warpPointer(150, 160);
    long x = 0, y = 0;
    ws::pointerPosition(&x, &y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 160);
    // Where the driver answers a warp with a move, it reports the new position.
    for (const Message &m : only(drain(), MessageKind::MouseMove)) {
        EXPECT_EQ(m.window, w);
        EXPECT_EQ(m.screenX, 150);
        EXPECT_EQ(m.screenY, 160);
    }
}

TEST_F(WindowSystem, CursorsAreRemembered) {
    ws::setCursor(ws::CursorShape::IBeam);
    EXPECT_EQ(ws::currentCursorShape(), ws::CursorShape::IBeam);
    uint32_t pixels[16 * 16];
    for (uint32_t &p : pixels) p = 0xFF00FF00;
    // The last two arguments place the hot spot, here the middle of the 16 by 16 picture.
    ws::Cursor *c = ws::createCursor(pixels, 16, 16, 8, 8);
    ASSERT_NE(c, nullptr);
    ws::setCursor(c);
    EXPECT_EQ(ws::currentCursor(), c);
    // Destroying the cursor in use must not leave it set: the pointer falls back to the standard
    // arrow.
    ws::destroyCursor(c);
    EXPECT_EQ(ws::currentCursor(), nullptr);
    EXPECT_EQ(ws::currentCursorShape(), ws::CursorShape::Arrow);
    ws::showPointer(false);
    EXPECT_FALSE(ws::pointerShown());
    ws::showPointer(true);
    EXPECT_EQ(ws::createCursor(nullptr, 16, 16, 0, 0), nullptr);
}

TEST_F(WindowSystem, WindowAtPointFindsTheFrontmostClientArea) {
    ws::Window *host = make(ws::WindowKind::Main, 0, 0, 300, 200);
    ws::Window *child = make(ws::WindowKind::Child, 20, 40, 100, 80, 0, host);
    EXPECT_EQ(ws::windowAtPoint(5, 5), host);
    // This point is also inside the host's client area, but the child lies in front of it.
    EXPECT_EQ(ws::windowAtPoint(25, 45), child);
    EXPECT_EQ(ws::windowAtPoint(400, 5), nullptr);
}

TEST_F(WindowSystem, ActivationFollowsRaising) {
    ws::Window *a = make(ws::WindowKind::Tool, 0, 0, 50, 50);
    ws::Window *b = make(ws::WindowKind::Tool, 100, 0, 50, 50);
    // Showing a window activates it, so the one shown last is active.
    EXPECT_EQ(ws::activeWindow(), b);
    drain();
    ws::raiseWindow(a);
    std::vector<Message> all = drain();
    EXPECT_EQ(ws::activeWindow(), a);
    // One change of activation gives exactly one message to each side: b loses it and a gains it.
    ASSERT_EQ(only(all, MessageKind::Deactivate).size(), 1u);
    EXPECT_EQ(only(all, MessageKind::Deactivate)[0].window, b);
    ASSERT_EQ(only(all, MessageKind::Activate).size(), 1u);
    EXPECT_EQ(only(all, MessageKind::Activate)[0].window, a);
    // Shown like the others, but its style keeps the activation where it is.
    ws::Window *quiet = make(ws::WindowKind::Popup, 0, 0, 20, 20, ws::WindowNoActivate);
    EXPECT_EQ(ws::activeWindow(), a);
    (void)quiet;
}

TEST(WindowSystemThreaded, PostingFromAnotherThreadEndsAWait) {
    zt::test::forgetDisplay();
    ASSERT_TRUE(ws::startWindowSystem());
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Message m;
        m.kind = MessageKind::User;
        m.param1 = 42;
        ws::postMessage(m);
    });
    Message m;
    auto start = std::chrono::steady_clock::now();
    // The wait begins with an empty queue and may last five seconds. The post comes after about 50
    // ms, so a duration under two seconds proves that it ended the wait, not the time limit.
    bool got = ws::getMessage(&m, 5000);
    auto waited = std::chrono::steady_clock::now() - start;
    // Joined before the assertions, because an assertion that returns early would destroy a
    // running thread object and end the program.
    poster.join();
    ASSERT_TRUE(got);
    EXPECT_EQ(m.kind, MessageKind::User);
    EXPECT_EQ(m.param1, 42u);
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
    ws::stopWindowSystem();
}

TEST(WindowSystemLifecycle, RestartsAndRefusesWorkWhenStopped) {
    zt::test::forgetDisplay();
    // Holds only if the tests before this one have stopped the window system.
    EXPECT_FALSE(ws::windowSystemRunning());
    ws::WindowDesc d;
    // While stopped, creating a window gives null and reading a message gives false; neither
    // starts the system by itself.
    EXPECT_EQ(ws::createWindow(d), nullptr);
    Message m;
    EXPECT_FALSE(ws::getMessage(&m, 0));
    // The second round shows that a stop leaves nothing behind that prevents a new start or a new
    // window.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(ws::startWindowSystem());
        EXPECT_TRUE(ws::startWindowSystem());  // a second start changes nothing
        ws::Window *w = ws::createWindow(d);
        EXPECT_NE(w, nullptr);
        ws::stopWindowSystem();  // takes the window along
    }
    ws::postQuit(1);  // ignored while stopped
}

}  // namespace
