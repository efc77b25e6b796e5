// Timers, the busy cursor, the screen rectangle, the mouse queue and
// unlimited mouse movement.
#include <gtest/gtest.h>

#include <thread>

#include "platform/sdl/sdl_state.h"
#include "support/headless_library.h"

namespace ws = zt::platform;

namespace {

// Gives each test a visible tool window, and helpers that put raw SDL events for it into SDL's own
// queue. Nothing handles these events until a test reads messages or calls a function that does.
class LoopHelpers : public HeadlessLibraryTest {
protected:
    void SetUp() override {
        HeadlessLibraryTest::SetUp();
        ws::WindowDesc d;
        d.kind = ws::WindowKind::Tool;
        // The queue test relies on this x when it turns a window position into a desktop position.
        d.x = 100;
        d.y = 100;
        d.width = 300;
        d.height = 200;
        window = ws::createWindow(d);
        ASSERT_NE(window, nullptr);
        ws::showWindow(window, true);
    }
    void TearDown() override {
        ws::destroyWindow(window);
        HeadlessLibraryTest::TearDown();
    }
    // Takes coordinates relative to the window, not to the desktop.
    void pushMotion(long x, long y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window->sdlId;
        e.motion.x = int(x);
        e.motion.y = int(y);
        SDL_PushEvent(&e);
    }
    void pushKey() {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = window->sdlId;
        e.key.keysym.sym = SDLK_q;
        SDL_PushEvent(&e);
    }
    ws::Window *window = nullptr;
};

TEST(LoopTimers, ElapsedTimeCountsMilliseconds) {
    long start = 0;
    StartTimerZT(&start);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    long elapsed = ElapsedTimeZT(start);
    // The limit is one below the 30 slept, which leaves room for rounding to whole milliseconds.
    // The upper limit is wide enough for a busy machine.
    EXPECT_GE(elapsed, 29);
    EXPECT_LT(elapsed, 5000);
    StartTimerZT(nullptr);
}

TEST_F(LoopHelpers, BusyCursorNests) {
    BusyZT();
    BusyZT();
    EXPECT_EQ(ws::currentCursorShape(), ws::CursorShape::Wait);
    NotBusyZT();
    EXPECT_EQ(ws::currentCursorShape(), ws::CursorShape::Wait);
    NotBusyZT();
    EXPECT_EQ(ws::currentCursorShape(), ws::CursorShape::Arrow);
    NotBusyZT();  // unbalanced: stays at zero
    // Had the extra call taken the count to -1, this one would only bring it back to 0 and the
    // wait cursor would not appear.
    BusyZT();
    EXPECT_EQ(ws::currentCursorShape(), ws::CursorShape::Wait);
    NotBusyZT();
}

TEST_F(LoopHelpers, ScreenRectCoversTheDesktop) {
    ZTRectT<long> r{};
    GetScreenRectZT(&r);
    ZTRectT<long> d;
    ws::desktopBounds(&d);
    EXPECT_EQ(r.width, d.width);
    EXPECT_EQ(r.height, d.height);
    GetScreenRectZT(nullptr);
}

TEST_F(LoopHelpers, MovesAreQueuedWhileTracking) {
    ws::Message m;
    // Empties the queue first, so that messages left from opening the window do not affect the
    // counts.
    while (ws::getMessage(&m, 0)) {
    }
    pushMotion(10, 10);
    DequeueMouseQueueZT();  // tracking off: nothing
    EXPECT_EQ(QueuedMouseMessagesZT(), 0);
    TrackMouseZT(1);
    pushMotion(11, 12);
    pushMotion(13, 14);
    DequeueMouseQueueZT();
    // The three are both new moves and the one at 10, 10, which the call made with tracking off
    // left waiting.
    EXPECT_EQ(QueuedMouseMessagesZT(), 3);
    // A waiting key stops the collection and nothing else is taken or lost.
    pushMotion(20, 20);
    pushKey();
    DequeueMouseQueueZT();
    EXPECT_EQ(QueuedMouseMessagesZT(), 3);
    EXPECT_TRUE(ws::messageWaiting(ws::messageBit(ws::MessageKind::MouseMove)));
    EXPECT_TRUE(ws::messageWaiting(ws::messageBit(ws::MessageKind::KeyDown)));
    TrackMouseZT(0);
    TrackMouseZT(1);  // switching on again empties the queue
    EXPECT_EQ(QueuedMouseMessagesZT(), 0);
    TrackMouseZT(0);
}

TEST_F(LoopHelpers, TheQueueKeepsTheNewestTwoHundredMoves) {
    ws::Message m;
    while (ws::getMessage(&m, 0)) {
    }
    TrackMouseZT(1);
    for (int i = 0; i < 250; ++i) pushMotion(i % 300, 5);
    DequeueMouseQueueZT();
    EXPECT_EQ(QueuedMouseMessagesZT(), ZTMouseQueueLength);
    // Of the 250 moves the 50 oldest, 0 to 49, are dropped. The first one kept has window x 50,
    // which is 150 on the desktop.
    EXPECT_EQ(env->mouseQueue.start->x, 100 + 50);  // desktop x of the 51st move
    TrackMouseZT(0);
}

TEST_F(LoopHelpers, UnlimitedMovementHidesAndRestoresThePointer) {
    ws::warpPointer(150, 160);
    InfiniteMouseMovesZT(1);
    EXPECT_FALSE(ws::pointerShown());
    WrapMouseMovesZT(1);  // ignored while unlimited movement is on
    // Moves the pointer away from 150, 160, so the final check fails if the second switch-on saves
    // the position again.
    ws::warpPointer(300, 250);
    InfiniteMouseMovesZT(1);  // a second switch-on keeps the first position
    InfiniteMouseMovesZT(0);
    EXPECT_TRUE(ws::pointerShown());
    long x = 0, y = 0;
    ws::pointerPosition(&x, &y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 160);
}

}  // namespace

namespace {

TEST_F(LoopHelpers, JobsSeeWaitingMouseInput) {
    ws::Message m;
    while (ws::getMessage(&m, 0)) {
    }
    EXPECT_EQ(AnyMsgsWaitingZT(), 0);
    pushMotion(5, 5);
    EXPECT_EQ(AnyMsgsWaitingZT(), 1);
    while (ws::getMessage(&m, 0)) {
    }
    pushKey();
    // A key on its own does not count, only mouse input does.
    EXPECT_EQ(AnyMsgsWaitingZT(), 0);
}

}  // namespace
