// Timers, the busy cursor, the screen rectangle and unlimited mouse movement.
#include <chrono>

#include "gui/loop/loop_state.h"
#include "platform/platform.h"
#include "zt_gui.h"

namespace zt::gui {

// Owns the one LoopState that the event loop, mouse queue and pointer code share, and changes its
// busy count and pointer modes. Busy calls nest, while unlimited movement is a switch that saves
// the pointer when turned on and puts it back when turned off.
LoopState &loop() {
    static LoopState state;
    return state;
}

void resetLoop() { loop() = LoopState{}; }

}  // namespace zt::gui

using zt::gui::loop;

void StartTimerZT(long *start) {
    if (!start) return;
    auto now = std::chrono::steady_clock::now().time_since_epoch();
    *start = long(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// The steady clock counts milliseconds and is unaffected by changes to the system time.
long ElapsedTimeZT(long start) {
    long now = 0;
    StartTimerZT(&now);
    return now - start;
}

void BusyZT(void) {
    if (++loop().busy == 1) zt::platform::setCursor(zt::platform::CursorShape::Wait);
}

void NotBusyZT(void) {
    // A surplus call is dropped, so the count stays at 0 and the next BusyZT still shows the wait
    // cursor.
    if (loop().busy <= 0) return;
    if (--loop().busy == 0) zt::platform::setCursor(zt::platform::CursorShape::Arrow);
}

void GetScreenRectZT(ZTRectT<long> *rect) {
    if (rect) zt::platform::desktopBounds(rect);
}

void InfiniteMouseMovesZT(int on) {
    zt::gui::LoopState &s = loop();
    if (on) {
        // Turning it on twice keeps the first saved position.
        if (!s.pointerSaved) {
            zt::platform::pointerPosition(&s.savedPointerX, &s.savedPointerY);
            s.pointerSaved = true;
            s.virtualX = s.savedPointerX;
            s.virtualY = s.savedPointerY;
        }
        s.infinite = true;
        zt::platform::showPointer(false);
        return;
    }
    if (!s.infinite) return;
    s.infinite = false;
    if (s.pointerSaved) {
        zt::platform::warpPointer(s.savedPointerX, s.savedPointerY);
        s.lastX = s.savedPointerX;
        s.lastY = s.savedPointerY;
        s.pointerSaved = false;
    }
    zt::platform::showPointer(true);
}

void WrapMouseMovesZT(int on) {
    // While movement is unlimited, requests to turn wrapping on or off are ignored.
    if (loop().infinite) return;
    loop().wrap = on != 0;
}
