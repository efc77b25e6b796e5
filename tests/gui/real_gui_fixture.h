// The whole library running headless on the window system, with input
// injected through SDL's event queue at the positions of items, and the
// events the callbacks saw.
#ifndef ZT_TESTS_GUI_REAL_GUI_FIXTURE_H
#define ZT_TESTS_GUI_REAL_GUI_FIXTURE_H

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "gui/windows/native_windows.h"
#include "gui/palettes/palette_internal.h"
#include "support/sdl_inject.h"
#include "zt_gui.h"

struct Seen {
    uint16_t kind;
    unsigned long data;
    uint32_t qualifiers;
    uint32_t code;
    int32_t x, y;
    uint16_t palette;
};

inline std::vector<Seen> &seen() {
    static std::vector<Seen> all;
    return all;
}

// What a callback should do on top of recording (set by a test).
inline std::function<void(ZTEvent *)> &reaction() {
    static std::function<void(ZTEvent *)> f;
    return f;
}

inline void recordAll(ZTEvent *e) {
    seen().push_back({e->kind, e->data, e->qualifiers, e->code, e->x, e->y,
                      e->palette ? uint16_t(e->palette->node.id) : uint16_t(0)});
    if (reaction()) reaction()(e);
}

class RealGui : public ::testing::Test {
protected:
    void start(TagItem *tags) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        seen().clear();
        reaction() = nullptr;
        env = InitZT(recordAll, nullptr, nullptr, nullptr, tags);
        ASSERT_NE(env, nullptr);
    }
    void SetUp() override {
        TagItem tags[] = {{ZTI_NoFrame, 0}, {ZTI_WindowFlagA, 0}, {TagDone, 0}};
        start(tags);
    }
    void TearDown() override {
        reaction() = nullptr;
        CleanUpZT();
    }

    // Delivers what waits, repeatedly, for about ms milliseconds (or until done says so).
    void pump(long ms = 30, std::function<bool()> done = nullptr) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            AdvanceGUIZT(1);
            if (done && done()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while (std::chrono::steady_clock::now() < end);
    }

    static std::vector<Seen> kinds(uint16_t kind) {
        std::vector<Seen> some;
        for (const Seen &s : seen())
            if (s.kind == kind) some.push_back(s);
        return some;
    }

    static zt::platform::Window *nativeOfItem(ZTItem *item) {
        long x = 0, y = 0;
        ZTWindow *host = zt::gui::nativeHost(item->group->palette->window, &x, &y);
        return zt::gui::nativeOf(host);
    }
    // Client coordinates of a point of an item in its native window.
    static void itemPoint(ZTItem *item, long x, long y, long *wx, long *wy) {
        ZTRectT<long> r = zt::gui::itemArea(item);
        *wx = r.x + x;
        *wy = r.y + y;
    }
    static void moveTo(ZTItem *item, long x, long y) {
        long wx = 0, wy = 0;
        itemPoint(item, x, y, &wx, &wy);
        zt::test::pushMotion(nativeOfItem(item), wx, wy);
    }
    static void press(ZTItem *item, long x, long y, bool down, int button = SDL_BUTTON_LEFT, int clicks = 1) {
        long wx = 0, wy = 0;
        itemPoint(item, x, y, &wx, &wy);
        zt::test::pushButton(nativeOfItem(item), wx, wy, down, button, clicks);
    }
    static void click(ZTItem *item, long x = 2, long y = 2) {
        moveTo(item, x, y);
        press(item, x, y, true);
        press(item, x, y, false);
    }
    // The colour last presented at a point of an item.
    static uint32_t presentedAt(ZTItem *item, long x, long y) {
        long wx = 0, wy = 0;
        itemPoint(item, x, y, &wx, &wy);
        uint32_t c = 0xDEADBEEF;
        zt::platform::presentedPixel(nativeOfItem(item), wx, wy, &c);
        return c;
    }

    ZTEnvironment *env = nullptr;
};

#endif
