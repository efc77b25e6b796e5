// Tablet packets turned into the pressure word (0 to 65535, 65535 without a
// pen in proximity) and qualifier bit 0x8000 (the eraser end).
#include "gui/tablet/tablet_input.h"

#include <cmath>

#include "gui/loop/input_state.h"
#include "platform/platform.h"
#include "platform/tablet.h"

namespace zt::gui::tablet {

namespace pt = zt::platform::tablet;

namespace {

// The platform is asked once and the answer kept; unload returns to Unknown, so the next query
// asks again.
enum class Availability { Unknown, Yes, No };
Availability availability = Availability::Unknown;
// Starts true, so packets count even when no proximity message has come yet.
bool inProximity = true;

// The pressure scale of the cursor seen last.
struct Scale {
    bool built = false;
    uint32_t cursor = 0;
    uint32_t tipButton = 255;
    long minimum = 0, range = 0;
    // rangeAbove is the axis maximum less pressMark, the span used while the tip button is down.
    long pressMark = 0, rangeAbove = 0;
} scale;

// a * b / c rounded to the nearest integer (halves away from zero); -1 when c is 0.
long mulDiv(long a, long b, long c) {
    if (c == 0) return -1;
    // The product is formed in long double, so it does not overflow as a long could. 5 * 1 / 2
    // gives 3, and -5 * 1 / 2 gives -3.
    long double q = (long double)a * b / c;
    return long(q < 0 ? q - 0.5L : q + 0.5L);
}

void buildScale(pt::Context context, uint32_t cursor) {
    scale = Scale{};
    // Set even if the queries below fail, so they are not repeated for every packet of this
    // cursor. The ranges then stay 0.
    scale.built = true;
    scale.cursor = cursor;
    pt::CursorInfo info;
    if (pt::cursorInfo(cursor, &info)) {
        scale.tipButton = info.tipButton;
        if (scale.tipButton < info.buttonMap.size()) scale.tipButton = info.buttonMap[scale.tipButton];
        if (info.hasMarks) scale.pressMark = info.pressMark;
    }
    pt::PressureAxis axis;
    if (pt::pressureAxis(context, &axis)) {
        scale.minimum = axis.minimum;
        scale.range = axis.maximum - axis.minimum;
        // Needs pressMark, so the cursor has to be queried before the axis.
        scale.rangeAbove = axis.maximum - scale.pressMark;
    }
}

long pressureOf(pt::Context context, const pt::Packet &p) {
    // The scale holds one cursor only, so changing to another end or pen rebuilds it.
    if (!scale.built || scale.cursor != p.cursor) buildScale(context, p.cursor);
    long raw = long(p.pressure);
    long value;
    if (p.buttons & (1u << (scale.tipButton % 32))) {
        // With the tip down, pressure counts from the press mark. For a mark of 100 and a maximum
        // of 1100, a raw 600 gives 500 * 255 / 1000 = 127.5, rounded to 128.
        long q = raw < scale.pressMark ? 0 : raw - scale.pressMark;
        value = mulDiv(q, 255, scale.rangeAbove);
        // Results above 251 jump to 255, so full pressure is reached slightly before the end of
        // the axis. The -1 of an empty range also counts as full pressure.
        if (value < 0 || value > 251) value = 255;
    } else {
        value = mulDiv(raw - scale.minimum, 255, scale.range);
        // Outside the axis (or an axis of no range) the word would wrap: keep it in 0 to 255.
        if (value < 0) value = 0;
        if (value > 255) value = 255;
    }
    return value;
}

// A window without a context of its own uses that of its nearest ancestor. The step limit ends the
// walk even if the parent links form a loop.
ZTWindow *contextHolder(ZTWindow *window) {
    for (int guard = 0; window && guard < 64; ++guard, window = window->parent)
        if (window->tabletContext) return window;
    return nullptr;
}

}  // namespace

void openContext(ZTWindow *window) {
    if (!window || window->tabletContext) return;
    if (window->mode != ZTModeDocument && window->mode != ZTModeApplication) return;
    if (!TabletAvailableZT()) return;
    ZTRectT<long> screen;
    platform::desktopBounds(&screen);
    window->tabletContext =
        reinterpret_cast<ZTHandle>(pt::openContext(window->nativeWindow, screen.width, screen.height));
}

void closeContext(ZTWindow *window) {
    if (!window || !window->tabletContext) return;
    pt::closeContext(reinterpret_cast<pt::Context>(window->tabletContext));
    // Cleared so that a second close does nothing and openContext can open a new one.
    window->tabletContext = nullptr;
}

void readPackets(ZTWindow *window) {
    ZTWindow *holder = contextHolder(window);
    if (!holder) return;
    auto context = reinterpret_cast<pt::Context>(holder->tabletContext);
    pt::overlap(context);
    pt::Packet packets[pt::MaxPackets];
    int n = pt::takePackets(context, pt::MaxPackets, packets);
    InputState &s = input();
    // Each packet overwrites the state, so the last one taken stands. The eraser bit is cleared
    // each time and set again only for cursor 2.
    for (int i = 0; i < n; ++i) {
        const pt::Packet &p = packets[i];
        s.qualifiers &= ~ZTQ_Eraser;
        if (p.cursor == 2) s.qualifiers |= ZTQ_Eraser;
        // 257 spreads 0 to 255 over the whole word: 255 * 257 = 65535, and 128 gives 32896.
        s.pressure = uint16_t(pressureOf(context, p) * 257);
        if ((p.status & pt::StatusOutside) || !inProximity) s.pressure = 65535;
    }
}

void proximity(unsigned lowWord) {
    inProximity = (lowWord & 0xFFFF) != 0;
    // Set at once, as no further packet may come after the pen has left.
    if (!inProximity) input().pressure = 65535;
}

void unload() {
    pt::unload();
    availability = Availability::Unknown;
    inProximity = true;
    scale = Scale{};
}

}  // namespace zt::gui::tablet

int TabletAvailableZT(void) {
    using namespace zt::gui::tablet;
    if (availability == Availability::Unknown)
        availability = zt::platform::tablet::available() ? Availability::Yes : Availability::No;
    return availability == Availability::Yes ? 1 : 0;
}
