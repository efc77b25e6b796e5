// Scrollers: a track whose thumb shows state .. state + page within
// minimum .. maximum, and two arrow parts that step the state.
#include <algorithm>

#include "gui/gadgets/item_internal.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

namespace {

// The arrow's tick count must exceed this, so the first three ticks of a press are swallowed and
// stepping repeats from the fourth.
constexpr uint32_t RepeatDelayTicks = 3;

bool horizontal(const ZTItem *track) { return track->type == ZTGadgetHScroller; }

int32_t clampState(const ZTItem *track, long v) {
    // The last state still shows a full page: 0 .. 100 with page 20 stops at 80. A page larger
    // than the range gives the minimum, which keeps the clamp bounds in order.
    long hi = std::max<long>(long(track->maximum) - long(track->page), track->minimum);
    return int32_t(std::clamp<long>(v, track->minimum, hi));
}

// An unchanged state causes neither repaint nor event. Otherwise the event names the track, even
// when the message came from an arrow.
void changeState(ZTCustomEvent *e, ZTItem *track, long value) {
    int32_t v = clampState(track, value);
    if (v == track->state) return;
    track->state = v;
    wl::repaintItem(track);
    e->followKind = ZTEV_Gadget;
    e->followData = reinterpret_cast<unsigned long>(track);
}

// Thumb start and length along the track, in pixels.
void thumb(const ZTItem *track, long *start, long *length) {
    bool h = horizontal(track);
    scrollerThumb(track, h ? track->width : track->height, h ? track->height : track->width, start, length);
}

// The state whose thumb is centred on `pos` along the track.
long stateAt(const ZTItem *track, long pos) {
    long start, length;
    thumb(track, &start, &length);
    long extent = horizontal(track) ? track->width : track->height;
    long travel = extent - length;
    if (travel <= 0) return track->minimum;
    long span = std::max<long>(long(track->maximum) - long(track->minimum) - long(track->page), 1);
    long offset = std::clamp<long>(pos - length / 2, 0, travel);
    // Adding half the travel rounds to the nearest state. With extent 200, thumb 40, range 0 ..
    // 100 and page 20, position 100 gives offset 80 and (80 * 80 + 80) / 160 = 40.
    return long(track->minimum) + (offset * span + travel / 2) / travel;
}

struct Drag {
    ZTItem *track = nullptr;
    long startPos = 0;
    int32_t startState = 0;
};

// One drag shared by all scrollers; its track member tells whose it is, so handlers compare it
// before use.
Drag &drag() {
    static Drag d;
    return d;
}

}  // namespace

void scrollerThumb(const ZTItem *track, long extent, long thickness, long *start, long *length) {
    long range = long(track->maximum) - long(track->minimum);
    *start = 0;
    *length = std::max<long>(extent, 0);
    // With nothing to scroll the thumb fills the track from 0.
    if (range <= 0 || extent <= 0) return;
    // Never thinner than the track is thick (a square thumb), so that it can be grabbed.
    long minimum = std::max<long>(8, thickness);
    // Extent 200, range 1000 and page 50 ask for 10 pixels; a thickness of 16 raises that to 16.
    // The outer min keeps the thumb inside a short track.
    long len = std::min(extent, std::max<long>(minimum, extent * long(track->page) / range));
    long travel = extent - len;
    // At least 1, as a page covering the whole range would otherwise lead to a division by zero.
    long span = std::max<long>(range - long(track->page), 1);
    *start = std::clamp<long>(travel * (long(track->state) - track->minimum) / span, 0, travel);
    *length = len;
}

int scrollerTrackFunction(ZTCustomEvent *e) {
    ZTItem *track = e->item;
    long pos = horizontal(track) ? e->x : e->y;
    switch (e->kind) {
    case ZTCE_MouseDown: {
        long start, length;
        thumb(track, &start, &length);
        track->pressed = 1;
        if ((pos < start || pos >= start + length) && FindTagItem(ZTGA_TrackJumps, track->tags)) {
            // The thumb jumps under the pointer and follows it from there.
            changeState(e, track, stateAt(track, pos));
            // Recorded after the jump, so that the drag starts from the new state.
            drag() = {track, pos, track->state};
        } else if (pos < start) {
            // A press beside the thumb moves by one page, or by 1 when the page is 0, and starts
            // no drag.
            changeState(e, track, long(track->state) - std::max<long>(track->page, 1));
        } else if (pos >= start + length) {
            changeState(e, track, long(track->state) + std::max<long>(track->page, 1));
        } else {
            drag() = {track, pos, track->state};
        }
        return 1;
    }
    case ZTCE_MouseMove:
        if (track->pressed && drag().track == track) {
            long start, length;
            thumb(track, &start, &length);
            long extent = horizontal(track) ? track->width : track->height;
            long travel = std::max<long>(extent - length, 1);
            long span = std::max<long>(long(track->maximum) - track->minimum - long(track->page), 1);
            // Measured from the press and not from the last move, so rounding does not add up and
            // returning to the start restores the state. With travel 160 and span 80, 20 pixels
            // are 10 states.
            changeState(e, track, drag().startState + (pos - drag().startPos) * span / travel);
        }
        return 1;
    case ZTCE_MouseUp:
        track->pressed = 0;
        if (drag().track == track) drag() = {};
        return 1;
    case ZTCE_CleanUp:
        // Drops the pointer so that the shared drag does not outlive its track.
        if (drag().track == track) drag() = {};
        return 1;
    default:
        return 1;
    }
}

int scrollerArrowFunction(ZTCustomEvent *e) {
    ZTItem *arrow = e->item;
    ZTItem *track = arrow->owner;
    if (!track) return 1;
    // A non-zero value816 steps up, zero steps down; a step of 0 counts as 1.
    long step = std::max<long>(track->step, 1) * (arrow->value816 ? 1 : -1);
    switch (e->kind) {
    case ZTCE_MouseDown:
        arrow->pressed = 1;
        arrow->state = 0;  // ticks held
        changeState(e, track, long(track->state) + step);
        wl::repaintItem(arrow);
        return 1;
    case ZTCE_Tick:
        // The count is the last operand, so it advances only while the arrow is held with the
        // pointer inside.
        if (arrow->pressed && (arrow->flags & ZTIF_PointerInside) && uint32_t(++arrow->state) > RepeatDelayTicks)
            changeState(e, track, long(track->state) + step);
        return 1;
    case ZTCE_MouseUp:
        arrow->pressed = 0;
        wl::repaintItem(arrow);
        return 1;
    default:
        return 1;
    }
}

}  // namespace zt::gui
