// Frames the layer draws itself: the title bar, border and close box of child
// windows, the thin border of untitled windows, and scroll bars.
#include <algorithm>

#include "platform/fonts.h"
#include "platform/sdl/sdl_state.h"

namespace zt::platform {

namespace {

// Measures, paints and hit-tests window frames from one set of measurements, so that a click lands
// on the part drawn there. Rectangles are in outer coordinates, with 0,0 at the frame's outer
// top-left corner, and the drawing code adds ox and oy to reach the target. layoutOf splits the
// insets into border and caption, barRect places the bars from that, and scrollThumb divides a bar
// into buttons, track and thumb for both drawBar and hitFrame. scrollThumbPosition runs the same
// calculation backwards for a dragged thumb.
constexpr uint32_t BorderColour = 0x404040;
constexpr uint32_t SizingColour = 0xB8B8B8;
constexpr uint32_t CaptionActive = 0x2B5797;
constexpr uint32_t CaptionInactive = 0x8A8A8A;
constexpr uint32_t CaptionText = 0xFFFFFF;
constexpr uint32_t TrackColour = 0xE4E4E4;
constexpr uint32_t ButtonColour = 0xC8C8C8;
constexpr uint32_t ArrowColour = 0x404040;
constexpr uint32_t ThumbColour = 0x9C9C9C;
constexpr long CloseBoxSize = 14;
constexpr long CornerGrip = 8;

struct Layout {
    long outerWidth = 0, outerHeight = 0;
    long border = 0, caption = 0;
    long clientLeft = 0, clientTop = 0;
};

// The left inset is taken as the border thickness, and what the top inset has beyond it is the
// caption: left 4 and top 24 give a caption of 20. Equal insets give 0, which drawFrame and
// hitFrame treat as no title bar.
Layout layoutOf(const Window *w) {
    FrameInsets in = insetsOf(w);
    Layout l;
    l.outerWidth = w->width + in.left + in.right;
    l.outerHeight = w->height + in.top + in.bottom;
    l.clientLeft = in.left;
    l.clientTop = in.top;
    l.border = in.left;
    l.caption = in.top - in.left;
    return l;
}

bool hasCloseBox(const Window *w) {
    return w->kind == WindowKind::Child && !(w->style & WindowNoTitle) && !(w->style & WindowNoClose);
}

// Close box in outer coordinates.
ZTRectT<long> closeBox(const Layout &l) {
    // The box is at most 14 pixels and shrinks with the caption. An outer width of 200, a border
    // of 4 and a caption of 20 put a 14-pixel box at x 180, y 7. A caption of 2 or less gives size
    // 0, which inside() never matches.
    long size = std::min(CloseBoxSize, std::max(0L, l.caption - 2));
    return {l.outerWidth - l.border - size - 2, l.border + (l.caption - size) / 2, size, size};
}

bool inside(const ZTRectT<long> &r, long x, long y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// Scroll bar rectangles in outer coordinates.
ZTRectT<long> barRect(const Window *w, ScrollBar bar) {
    Layout l = layoutOf(w);
    long size = scrollBarSize();
    // The vertical bar touches the right side of the client area and the horizontal one its
    // bottom. Neither covers the square where they would meet; drawScrollBars fills that.
    if (bar == ScrollBar::Vertical) return {l.clientLeft + w->width, l.clientTop, size, w->height};
    return {l.clientLeft, l.clientTop + w->height, w->width, size};
}

const ScrollInfo &infoOf(const Window *w, ScrollBar bar) {
    return bar == ScrollBar::Vertical ? w->vScroll : w->hScroll;
}

void drawArrow(raster::Target &t, long x, long y, long size, int direction) {
    // direction: 0 up, 1 down, 2 left, 3 right; a small filled triangle centred in the button.
    long cx = x + size / 2, cy = y + size / 2;
    // h is half the triangle's base, and pts holds x, y pairs. A size of 16 gives h 4, so the up
    // arrow has its base at cy + 3 and its tip at cy - 3.
    long h = std::max(2L, size / 4);
    long pts[6];
    switch (direction) {
    case 0: pts[0] = cx - h; pts[1] = cy + h / 2 + 1; pts[2] = cx + h + 1; pts[3] = cy + h / 2 + 1; pts[4] = cx; pts[5] = cy - h / 2 - 1; break;
    case 1: pts[0] = cx - h; pts[1] = cy - h / 2; pts[2] = cx + h + 1; pts[3] = cy - h / 2; pts[4] = cx; pts[5] = cy + h / 2 + 2; break;
    case 2: pts[0] = cx + h / 2 + 1; pts[1] = cy - h; pts[2] = cx + h / 2 + 1; pts[3] = cy + h + 1; pts[4] = cx - h / 2 - 1; pts[5] = cy; break;
    default: pts[0] = cx - h / 2; pts[1] = cy - h; pts[2] = cx - h / 2; pts[3] = cy + h + 1; pts[4] = cx + h / 2 + 2; pts[5] = cy; break;
    }
    raster::fillPolygon(t, pts, 3, ArrowColour);
}

void drawBar(const Window *w, ScrollBar bar, raster::Target &t, long ox, long oy) {
    ZTRectT<long> r = barRect(w, bar);
    long x = ox + r.x, y = oy + r.y;
    raster::fillRect(t, x, y, x + r.width, y + r.height, TrackColour);
    long size = scrollBarSize();
    bool vertical = bar == ScrollBar::Vertical;
    long length = vertical ? r.height : r.width;
    // A bar too short for two full buttons is halved between them, the same rule as in
    // scrollThumb, so the painted buttons match the clickable ones.
    long button = std::min(size, length / 2);
    if (vertical) {
        raster::fillRect(t, x, y, x + size, y + button, ButtonColour);
        raster::fillRect(t, x, y + r.height - button, x + size, y + r.height, ButtonColour);
        drawArrow(t, x, y, size, 0);
        drawArrow(t, x, y + r.height - size, size, 1);
    } else {
        raster::fillRect(t, x, y, x + button, y + size, ButtonColour);
        raster::fillRect(t, x + r.width - button, y, x + r.width, y + size, ButtonColour);
        drawArrow(t, x, y, size, 2);
        drawArrow(t, x + r.width - size, y, size, 3);
    }
    long thumbStart = 0, thumbLength = 0, trackStart = 0, trackLength = 0;
    // thumbStart counts from the start of the bar, button included, so it is added to x or y
    // without trackStart.
    scrollThumb(w, bar, &thumbStart, &thumbLength, &trackStart, &trackLength);
    if (thumbLength <= 0) return;
    if (vertical)
        raster::fillRect(t, x + 2, y + thumbStart, x + size - 2, y + thumbStart + thumbLength, ThumbColour);
    else
        raster::fillRect(t, x + thumbStart, y + 2, x + thumbStart + thumbLength, y + size - 2, ThumbColour);
}

}  // namespace

// For a bar 200 long with 16-pixel buttons the track is 168. With a range of 0 to 100, a page of
// 25 and position 30, the thumb is 168 * 25 / 100 = 42 long and can move 126 pixels over 75
// positions, so it starts at 16 + 30 * 126 / 75 = 66.
void scrollThumb(const Window *w, ScrollBar bar, long *thumbStart, long *thumbLength, long *trackStart,
                 long *trackLength) {
    ZTRectT<long> r = barRect(w, bar);
    long length = bar == ScrollBar::Vertical ? r.height : r.width;
    long button = std::min(scrollBarSize(), length / 2);
    *trackStart = button;
    *trackLength = std::max(0L, length - 2 * button);
    const ScrollInfo &info = infoOf(w, bar);
    long span = info.maximum - info.minimum;
    long page = std::max(0L, info.page);
    *thumbStart = *trackStart;
    *thumbLength = 0;
    // The track outputs are already set, so callers can still tell the buttons apart without a
    // thumb. Leaving here also keeps both clamps below valid: the track can hold the 8-pixel
    // minimum, and maximum - page stays above minimum.
    if (span <= 0 || page >= span || *trackLength < 8) return;  // nothing to scroll: no thumb
    // The thumb gets the page's share of the track, or a button's length when no page is set. The
    // product is formed in 128 bits because two large longs could overflow before the division.
    long thumb = page > 0 ? long((__int128(*trackLength) * page) / span) : scrollBarSize();
    thumb = std::clamp(thumb, 8L, *trackLength);
    long movable = *trackLength - thumb;
    long range = span - page;
    long pos = std::clamp(info.position, info.minimum, info.maximum - page) - info.minimum;
    *thumbStart = *trackStart + (range > 0 ? long((__int128(pos) * movable) / range) : 0);
    *thumbLength = thumb;
}

// Takes the wanted thumb start, measured from the start of the bar like scrollThumb's thumbStart.
// In the example there, 66 lies 50 into the track and gives (50 * 75 * 2 + 126) / 252 = 30, the
// position it came from. Points beyond the track give the first or last position.
long scrollThumbPosition(const Window *w, ScrollBar bar, long thumbAlongBar) {
    long thumbStart = 0, thumbLength = 0, trackStart = 0, trackLength = 0;
    scrollThumb(w, bar, &thumbStart, &thumbLength, &trackStart, &trackLength);
    const ScrollInfo &info = infoOf(w, bar);
    long movable = trackLength - thumbLength;
    long range = info.maximum - info.minimum - std::max(0L, info.page);
    if (movable <= 0 || range <= 0) return info.minimum;
    long along = std::clamp(thumbAlongBar - trackStart, 0L, movable);
    // Round to the nearest position so that dragging back to a spot gives its value again.
    return info.minimum + long((__int128(along) * range * 2 + movable) / (__int128(2) * movable));
}

// The order of the tests decides overlaps: client area, scroll bars, their corner, close box,
// sizing edges, then caption. Windows other than children stop after the scroll bar tests, as they
// have no title bar or sizing border drawn here.
FrameHit hitFrame(const Window *w, long x, long y) {
    Layout l = layoutOf(w);
    if (x < 0 || y < 0 || x >= l.outerWidth || y >= l.outerHeight) return FrameHit::None;
    if (x >= l.clientLeft && y >= l.clientTop && x < l.clientLeft + w->width && y < l.clientTop + w->height)
        return FrameHit::Client;
    bool hs = w->style & WindowHScroll, vs = w->style & WindowVScroll;
    for (ScrollBar bar : {ScrollBar::Vertical, ScrollBar::Horizontal}) {
        if (!(bar == ScrollBar::Vertical ? vs : hs)) continue;
        ZTRectT<long> r = barRect(w, bar);
        if (!inside(r, x, y)) continue;
        bool vertical = bar == ScrollBar::Vertical;
        long along = vertical ? y - r.y : x - r.x;
        long thumbStart = 0, thumbLength = 0, trackStart = 0, trackLength = 0;
        scrollThumb(w, bar, &thumbStart, &thumbLength, &trackStart, &trackLength);
        if (along < trackStart) return vertical ? FrameHit::VScrollUp : FrameHit::HScrollLeft;
        if (along >= trackStart + trackLength) return vertical ? FrameHit::VScrollDown : FrameHit::HScrollRight;
        // Without a thumb there is nothing to page through, so the track answers as ScrollCorner
        // instead of a paging part.
        if (thumbLength <= 0) return FrameHit::ScrollCorner;
        if (along < thumbStart) return vertical ? FrameHit::VScrollPageUp : FrameHit::HScrollPageLeft;
        if (along >= thumbStart + thumbLength) return vertical ? FrameHit::VScrollPageDown : FrameHit::HScrollPageRight;
        return vertical ? FrameHit::VScrollThumb : FrameHit::HScrollThumb;
    }
    if (hs && vs && x >= l.clientLeft + w->width && y >= l.clientTop + w->height) return FrameHit::ScrollCorner;
    if (w->kind != WindowKind::Child) return FrameHit::None;
    // The close box lies within the caption's rows, so it has to be tested before Caption is
    // returned for them.
    if (hasCloseBox(w) && inside(closeBox(l), x, y)) return FrameHit::CloseBox;
    bool sizing = (w->style & WindowResizable) && !w->maximized;
    if (sizing) {
        bool left = x < l.border, right = x >= l.outerWidth - l.border;
        bool top = y < l.border, bottom = y >= l.outerHeight - l.border;
        // Corners reach 8 pixels along each edge, which makes them easier to grab than a thin
        // border alone. With a border of 4, the point 6,2 is SizeTopLeft while 12,2 is SizeTop.
        // The corner tests must come before the plain edges, which would match the same points.
        bool nearLeft = x < CornerGrip, nearRight = x >= l.outerWidth - CornerGrip;
        bool nearTop = y < CornerGrip, nearBottom = y >= l.outerHeight - CornerGrip;
        if ((top && nearLeft) || (left && nearTop)) return FrameHit::SizeTopLeft;
        if ((top && nearRight) || (right && nearTop)) return FrameHit::SizeTopRight;
        if ((bottom && nearLeft) || (left && nearBottom)) return FrameHit::SizeBottomLeft;
        if ((bottom && nearRight) || (right && nearBottom)) return FrameHit::SizeBottomRight;
        if (left) return FrameHit::SizeLeft;
        if (right) return FrameHit::SizeRight;
        if (top) return FrameHit::SizeTop;
        if (bottom) return FrameHit::SizeBottom;
    }
    // Only y is compared, so beside the caption the side borders of a child that cannot be sized
    // count as Caption too.
    if (l.caption > 0 && y >= l.border && y < l.border + l.caption) return FrameHit::Caption;
    return FrameHit::None;
}

// ox and oy are the outer corner of the frame, since barRect already includes the client offset.
// The style bits alone decide whether a bar appears; one with nothing to scroll is drawn without a
// thumb.
void drawScrollBars(Window *w, raster::Target &t, long ox, long oy) {
    bool hs = w->style & WindowHScroll, vs = w->style & WindowVScroll;
    if (vs) drawBar(w, ScrollBar::Vertical, t, ox, oy);
    if (hs) drawBar(w, ScrollBar::Horizontal, t, ox, oy);
    if (hs && vs) {
        Layout l = layoutOf(w);
        long x = ox + l.clientLeft + w->width, y = oy + l.clientTop + w->height;
        raster::fillRect(t, x, y, x + scrollBarSize(), y + scrollBarSize(), ButtonColour);
    }
}

void drawFrame(Window *w, raster::Target &t, long ox, long oy) {
    Layout l = layoutOf(w);
    if (l.border > 0) {
        raster::frameRect(t, ox, oy, ox + l.outerWidth, oy + l.outerHeight, BorderColour);
        // The border is built from one-pixel rings going inwards: a border of 4 is one dark ring
        // and three lighter ones.
        for (long i = 1; i < l.border; ++i)
            raster::frameRect(t, ox + i, oy + i, ox + l.outerWidth - i, oy + l.outerHeight - i, SizingColour);
    }
    if (w->kind == WindowKind::Child && l.caption > 0) {
        long cx = ox + l.border, cy = oy + l.border;
        long cw = l.outerWidth - 2 * l.border;
        raster::fillRect(t, cx, cy, cx + cw, cy + l.caption, w->looksActive ? CaptionActive : CaptionInactive);
        LayerState &s = layer();
        // The font is opened once and kept in the layer state, so its size comes from the first
        // caption drawn: 20 pixels give size 13. If opening fails, the title is left out and the
        // next frame tries again.
        if (!s.frameFont) s.frameFont = fonts::openUIFont("DejaVu Sans", std::max(6L, l.caption - 7), true, false);
        ZTRectT<long> box = closeBox(l);
        long textRight = hasCloseBox(w) ? ox + box.x - 2 : cx + cw - 2;
        if (s.frameFont && !w->title.empty()) {
            // The narrower clip is set on a copy, so a long title stops before the close box while
            // the box itself is still drawn with the caller's clip.
            raster::Target clipped = t;
            raster::setClip(clipped, std::max(t.clipLeft, cx + 2), std::max(t.clipTop, cy),
                            std::min(t.clipRight, textRight), std::min(t.clipBottom, cy + l.caption));
            clipped.changed = t.changed;
            long h = fonts::fontMetrics(s.frameFont).height;
            fonts::drawText(clipped, s.frameFont, w->title.c_str(), -1, cx + 4, cy + (l.caption - h) / 2, CaptionText,
                            nullptr);
        }
        if (hasCloseBox(w) && box.width > 4) {
            long bx = ox + box.x, by = oy + box.y;
            raster::fillRect(t, bx, by, bx + box.width, by + box.height, ButtonColour);
            raster::frameRect(t, bx, by, bx + box.width, by + box.height, BorderColour);
            raster::drawLine(t, bx + 3, by + 3, bx + box.width - 3, by + box.height - 3, ArrowColour);
            raster::drawLine(t, bx + box.width - 4, by + 3, bx + 2, by + box.height - 3, ArrowColour);
        }
    }
    // Scroll bars are drawn for windows of every kind, with or without a border or caption.
    drawScrollBars(w, t, ox, oy);
}

}  // namespace zt::platform
