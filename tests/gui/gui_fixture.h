// A running library on a monitor of a chosen width, with the palette events
// the application callback saw.
#ifndef ZT_TESTS_GUI_FIXTURE_H
#define ZT_TESTS_GUI_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gui/windows/native_windows.h"
#include "zt_gui.h"

struct SeenEvent {
    uint16_t kind;
    uint16_t paletteId;
};

inline std::vector<SeenEvent> &seenEvents() {
    static std::vector<SeenEvent> events;
    return events;
}

inline void recordEvent(ZTEvent *event) {
    seenEvents().push_back({event->kind, event->palette ? uint16_t(event->palette->node.id) : uint16_t(0)});
}

class GuiTest : public ::testing::Test {
protected:
    void start(long monitorWidth, long monitorHeight = 1024) {
        monitor_ = {0, 0, monitorWidth, monitorHeight};
        TagItem tags[] = {{ZTI_MonitorCount, 1},
                          {ZTI_Monitor1, reinterpret_cast<unsigned long>(&monitor_)},
                          {TagDone, 0}};
        seenEvents().clear();
        // Headless, measuring with the fixed-pitch model of the fonts: the expected
        // layouts are worked by hand from its numbers.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        zt::gui::setModelMetrics(true);
        ASSERT_NE(InitZT(recordEvent, nullptr, nullptr, nullptr, tags), nullptr);
    }
    void SetUp() override { start(1280); }
    void TearDown() override {
        CleanUpZT();
        zt::gui::setModelMetrics(false);
    }

    // Kinds the application callback saw for a palette, in order.
    static std::vector<uint16_t> kindsFor(uint16_t id) {
        std::vector<uint16_t> kinds;
        for (const SeenEvent &e : seenEvents())
            if (e.paletteId == id && e.kind != ZTEV_Tick) kinds.push_back(e.kind);
        return kinds;
    }

    ZTRectT<long> monitor_{};
};

inline ZTGroup *groupOf(ZTPalette *p, unsigned short id) {
    for (Node *n = p->groups.head; n->succ; n = n->succ)
        if (uint16_t(n->id) == id) return reinterpret_cast<ZTGroup *>(n);
    return nullptr;
}

struct Rect {
    int32_t x, y, w, h;
    bool operator==(const Rect &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const Rect &r) {
    return os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

inline Rect rectOf(const ZTItem *i) { return {i->x, i->y, i->width, i->height}; }
inline Rect rectOf(const ZTGroup *g) { return {g->rect.x, g->rect.y, g->rect.width, g->rect.height}; }
inline Rect contentOf(const ZTGroup *g) {
    return {g->content.x, g->content.y, g->content.width, g->content.height};
}

#endif
