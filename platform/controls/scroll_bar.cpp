// Scroll bars: arrows that repeat while held, paging in the track, thumb dragging.
#include <algorithm>

#include "platform/controls.h"
#include "platform/controls/control_look.h"
#include "zt_imaging.h"

namespace zt::controls {

namespace {

// A scroll bar's layout is worked out afresh from its bounds, range and position whenever it is
// needed, so hit testing, dragging and painting agree and no cached layout can go stale. Mouse
// down records the pressed part and takes the first step, moves keep the pointer position current,
// ticks repeat the step while it is due, and mouse up ends the press. Steps, drags and the wheel
// change the position through one clamping function, whose result decides whether a reply reports
// scrolling.
constexpr long MinimumThumb = 8;
constexpr int MaxCatchUpSteps = 10;  // repeats one late tick may make up for
constexpr long WheelLines = 3;

struct Geometry {
    long start = 0, length = 0, thickness = 0;
    long trackStart = 0, trackEnd = 0;
    bool thumb = false;
    long thumbStart = 0, thumbLength = 0;
};

Geometry geometryOf(const ScrollBar &b) {
    Geometry g;
    g.start = b.vertical ? b.bounds.top : b.bounds.left;
    g.length = std::max(0L, b.vertical ? b.bounds.height() : b.bounds.width());
    g.thickness = std::max(0L, b.vertical ? b.bounds.width() : b.bounds.height());
    // Arrows are square until the bar gets too short, then they share it: thickness 16 and length
    // 20 give two arrows of 10 and no track.
    long arrowLength = std::min(g.thickness, g.length / 2);
    g.trackStart = g.start + arrowLength;
    g.trackEnd = g.start + g.length - arrowLength;
    long track = g.trackEnd - g.trackStart;
    // An active bar has a limit above its minimum, so the division that places the thumb never has
    // a zero divisor.
    if (scrollActive(b) && track > 0) {
        long range = b.maximum - b.minimum;
        // The thumb takes the page's share of the track: a track of 100, a range of 0 to 200 and a
        // page of 50 give 25. At position 75 of a limit of 150 it then starts 37 into the track,
        // from 75 * 75 / 150 cut down.
        long length = long(double(track) * double(b.page) / double(range));
        // The lower bound shrinks with the track because std::clamp needs its low bound to be no
        // greater than its high one.
        g.thumbLength = std::clamp(length, std::min(MinimumThumb, track), track);
        long limit = scrollLimit(b);
        g.thumbStart = g.trackStart + long(double(track - g.thumbLength) * double(b.position - b.minimum) /
                                           double(limit - b.minimum));
        g.thumb = true;
    }
    return g;
}

Rect spanAlong(const ScrollBar &b, long from, long to) {
    if (to <= from) return Rect{};
    if (b.vertical) return Rect{b.bounds.left, from, b.bounds.right, to};
    return Rect{from, b.bounds.top, to, b.bounds.bottom};
}

long along(const ScrollBar &b, long x, long y) { return b.vertical ? y : x; }

bool stepFor(ScrollBar &b, ScrollPart part) {
    // A page of 0 still moves by one, so a press in the track has an effect.
    long pageStep = std::max(1L, b.page);
    switch (part) {
    case ScrollPart::LineUp: return scrollTo(b, b.position - b.line);
    case ScrollPart::LineDown: return scrollTo(b, b.position + b.line);
    case ScrollPart::PageUp: return scrollTo(b, b.position - pageStep);
    case ScrollPart::PageDown: return scrollTo(b, b.position + pageStep);
    default: return false;
    }
}

}  // namespace

// The highest position shows the last page, not the maximum itself: 0 to 100 with a page of 30
// stops at 70. A page larger than the range leaves just the minimum.
long scrollLimit(const ScrollBar &b) { return std::max(b.minimum, b.maximum - b.page); }

bool scrollActive(const ScrollBar &b) { return b.enabled && scrollLimit(b) > b.minimum; }

bool scrollTo(ScrollBar &b, long position) {
    long p = std::clamp(position, b.minimum, scrollLimit(b));
    if (p == b.position) return false;
    b.position = p;
    return true;
}

bool scrollSetRange(ScrollBar &b, long minimum, long maximum, long page, long position) {
    long old = b.position;
    b.minimum = minimum;
    // The maximum and page are put in order before the position is clamped, since the limit is
    // computed from both.
    b.maximum = std::max(minimum, maximum);
    b.page = std::max(0L, page);
    b.position = std::clamp(position, b.minimum, scrollLimit(b));
    // A press can't outlive the bar's ability to scroll; dropping it here stops later ticks and
    // drags from acting on it.
    if (!scrollActive(b)) b.pressed = ScrollPart::None;
    return b.position != old;
}

ScrollPart scrollPartAt(const ScrollBar &b, long x, long y) {
    if (!b.bounds.contains(x, y) || !scrollActive(b)) return ScrollPart::None;
    Geometry g = geometryOf(b);
    long a = along(b, x, y);
    if (a < g.trackStart) return ScrollPart::LineUp;
    // Parts are half-open spans, so a pixel on a shared edge belongs to the later part.
    if (a >= g.trackEnd) return ScrollPart::LineDown;
    if (!g.thumb) return ScrollPart::None;
    if (a < g.thumbStart) return ScrollPart::PageUp;
    if (a >= g.thumbStart + g.thumbLength) return ScrollPart::PageDown;
    return ScrollPart::Thumb;
}

Rect scrollPartRect(const ScrollBar &b, ScrollPart part) {
    Geometry g = geometryOf(b);
    switch (part) {
    case ScrollPart::LineUp: return spanAlong(b, g.start, g.trackStart);
    case ScrollPart::LineDown: return spanAlong(b, g.trackEnd, g.start + g.length);
    case ScrollPart::PageUp: return g.thumb ? spanAlong(b, g.trackStart, g.thumbStart) : Rect{};
    case ScrollPart::PageDown: return g.thumb ? spanAlong(b, g.thumbStart + g.thumbLength, g.trackEnd) : Rect{};
    case ScrollPart::Thumb: return g.thumb ? spanAlong(b, g.thumbStart, g.thumbStart + g.thumbLength) : Rect{};
    case ScrollPart::None: break;
    }
    return Rect{};
}

Reply scrollMouseDown(ScrollBar &b, const MouseInput &in) {
    Reply r;
    if (!b.bounds.contains(in.x, in.y)) return r;
    r.handled = true;
    // Other buttons over the bar are consumed without effect, as are presses on an inactive bar.
    if (in.button != 1) return r;
    ScrollPart part = scrollPartAt(b, in.x, in.y);
    if (part == ScrollPart::None) return r;
    b.pressed = part;
    b.pointerInPressed = true;
    b.pointerX = in.x;
    b.pointerY = in.y;
    r.redraw = true;
    if (part == ScrollPart::Thumb) {
        // Where on the thumb the pointer took hold; moves subtract it so the thumb doesn't jump to
        // put its start under the pointer.
        b.thumbGrab = along(b, in.x, in.y) - geometryOf(b).thumbStart;
    } else {
        if (stepFor(b, part)) r.notes |= NoteScrolled;
        // The first step has already happened, and repeats wait for this longer opening delay.
        b.nextRepeat = in.time + RepeatDelayMs;
    }
    return r;
}

Reply scrollMouseMove(ScrollBar &b, const MouseInput &in) {
    Reply r;
    if (b.pressed == ScrollPart::None) return r;
    r.handled = true;
    b.pointerX = in.x;
    b.pointerY = in.y;
    if (b.pressed == ScrollPart::Thumb) {
        Geometry g = geometryOf(b);
        long room = (g.trackEnd - g.trackStart) - g.thumbLength;
        // A thumb that fills the track has nowhere to go, and room is the divisor below.
        if (room <= 0) return r;
        long offset = std::clamp(along(b, in.x, in.y) - b.thumbGrab - g.trackStart, 0L, room);
        long span = scrollLimit(b) - b.minimum;
        // Reverses the thumb placement, rounding to the nearest position: offset 10 of room 80
        // over a span of 30 gives 3.75, and adding 0.5 before the cut makes it 4.
        long position = b.minimum + long((double(offset) * double(span)) / double(room) + 0.5);
        if (scrollTo(b, position)) {
            r.notes |= NoteScrolled;
            r.redraw = true;
        }
        return r;
    }
    // Leaving the pressed part pauses repeating without ending the press; coming back resumes it.
    bool inside = scrollPartAt(b, in.x, in.y) == b.pressed;
    if (inside != b.pointerInPressed) {
        b.pointerInPressed = inside;
        r.redraw = true;
    }
    return r;
}

Reply scrollMouseUp(ScrollBar &b, const MouseInput &) {
    Reply r;
    if (b.pressed == ScrollPart::None) return r;
    b.pressed = ScrollPart::None;
    b.pointerInPressed = false;
    r.handled = r.redraw = true;
    return r;
}

Reply scrollWheel(ScrollBar &b, long notches) {
    Reply r;
    if (!scrollActive(b) || notches == 0) return r;
    r.handled = true;
    // Positive notches move towards the minimum: one notch with a line of 2 lowers the position by
    // 6.
    if (scrollTo(b, b.position - notches * WheelLines * b.line)) {
        r.notes |= NoteScrolled;
        r.redraw = true;
    }
    return r;
}

Reply scrollTick(ScrollBar &b, uint32_t now) {
    Reply r;
    if (b.pressed == ScrollPart::None || b.pressed == ScrollPart::Thumb) return r;
    // The signed difference keeps working when the 32-bit clock wraps: now at 5 and a repeat due
    // at 0xFFFFFFF0 differ by 21, so it is due.
    for (int i = 0; i < MaxCatchUpSteps && int32_t(now - b.nextRepeat) >= 0; ++i) {
        b.nextRepeat += RepeatIntervalMs;
        // Paging stops once the thumb has come under the pointer.
        bool inside = scrollPartAt(b, b.pointerX, b.pointerY) == b.pressed;
        if (inside != b.pointerInPressed) {
            b.pointerInPressed = inside;
            r.redraw = true;
        }
        if (inside && stepFor(b, b.pressed)) {
            r.notes |= NoteScrolled;
            r.redraw = true;
        }
    }
    // Whatever backlog is left after the capped catch-up is dropped, so a long stall doesn't keep
    // the bar running on later ticks.
    if (int32_t(now - b.nextRepeat) >= 0) b.nextRepeat = now + RepeatIntervalMs;
    return r;
}

void paintScrollBar(const ScrollBar &b, Painter &p) {
    if (b.bounds.empty()) return;
    bool disabled = !b.enabled;
    bool active = scrollActive(b);
    p.fillRect(b.bounds, look::fieldBackground(disabled));
    if (b.pointerInPressed && (b.pressed == ScrollPart::PageUp || b.pressed == ScrollPart::PageDown))
        p.fillRect(scrollPartRect(b, b.pressed), uint32_t(ShadeColorZT(ZTPenBase + 1, 0.7)));

    Geometry g = geometryOf(b);
    // The arrow glyph grows with the bar, 4 for a thickness of 16, and never falls below 2.
    long glyph = std::max(2L, (g.thickness - 4) / 3);
    // The arrow boxes show whether or not there is anything to scroll.
    auto paintArrow = [&](const Rect &box, ScrollPart part, look::Direction d) {
        if (box.empty()) return;
        bool pushed = b.pressed == part && b.pointerInPressed;
        p.fillRect(box, look::buttonFace(disabled));
        look::shineBorder(p, box, pushed, disabled);
        // A pushed arrow's glyph shifts by one pixel each way while its box stays put.
        Rect glyphBox = pushed ? Rect{box.left + 1, box.top + 1, box.right + 1, box.bottom + 1} : box;
        look::arrow(p, glyphBox, d, glyph, look::text(disabled || !active));
    };
    paintArrow(spanAlong(b, g.start, g.trackStart), ScrollPart::LineUp,
               b.vertical ? look::Direction::Up : look::Direction::Left);
    paintArrow(spanAlong(b, g.trackEnd, g.start + g.length), ScrollPart::LineDown,
               b.vertical ? look::Direction::Down : look::Direction::Right);
    if (g.thumb) {
        Rect thumb = scrollPartRect(b, ScrollPart::Thumb);
        p.fillRect(thumb, look::buttonFace(disabled));
        look::shineBorder(p, thumb, false, disabled);
    }
}

}  // namespace zt::controls
