// Colours and shapes shared by the controls.
#include "platform/controls/control_look.h"

#include <algorithm>

#include "zt_imaging.h"

namespace zt::controls {

Rect intersect(const Rect &a, const Rect &b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet would give crossed edges; they become the zero rectangle
    // instead.
    if (r.empty()) return Rect{};
    return r;
}

// Gives the bounding box of both, gaps included. Empty ones are skipped so that they do not
// stretch it: nothing united with 50,50,60,60 stays that, not 0,0,60,60.
Rect unite(const Rect &a, const Rect &b) {
    if (a.empty()) return b.empty() ? Rect{} : b;
    if (b.empty()) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Not normalised: a width of 3 inset by 2 becomes -1, which later code has to catch.
Rect inset(const Rect &r, long d) { return Rect{r.left + d, r.top + d, r.right - d, r.bottom - d}; }

}  // namespace zt::controls

namespace zt::controls::look {

// The mask keeps the low 24 bits, the colour itself.
uint32_t pen(int n) { return uint32_t(GetColorZT(ZTPenBase + uint32_t(n))) & 0xFFFFFFu; }

// The word is resolved first and greyed after, since the greying works on a colour and not on a
// pen word.
uint32_t colour(uint32_t word, bool disabled) {
    uint32_t c = uint32_t(GetColorZT(word)) & 0xFFFFFFu;
    return disabled ? uint32_t(DisableColorZT(c)) : c;
}

uint32_t fieldBackground(bool disabled) {
    uint32_t c = uint32_t(ShadeColorZT(ZTPenBase + 1, 0.85));
    return disabled ? uint32_t(DisableColorZT(c)) : c;
}

uint32_t text(bool disabled) { return colour(ZTPenBase + 7, disabled); }
uint32_t selectionBackground(bool disabled) { return colour(ZTPenBase + 12, disabled); }
uint32_t buttonFace(bool disabled) { return colour(ZTPenBase + 10, disabled); }
uint32_t windowBackground(bool disabled) { return colour(ZTPenBase + 1, disabled); }

void hLine(Painter &p, long x1, long x2, long y, uint32_t c) {
    if (x2 > x1) p.fillRect(Rect{x1, y, x2, y + 1}, c);
}

void vLine(Painter &p, long x, long y1, long y2, uint32_t c) {
    if (y2 > y1) p.fillRect(Rect{x, y1, x + 1, y2}, c);
}

void frame(Painter &p, const Rect &r, uint32_t c) {
    if (r.empty()) return;
    hLine(p, r.left, r.right, r.top, c);
    // A frame one pixel high has its only row drawn already; the width test below does the same
    // for a single column.
    if (r.height() > 1) hLine(p, r.left, r.right, r.bottom - 1, c);
    // The sides leave out the top and bottom rows, which hold the corners.
    vLine(p, r.left, r.top + 1, r.bottom - 1, c);
    if (r.width() > 1) vLine(p, r.right - 1, r.top + 1, r.bottom - 1, c);
}

void focusFrame(Painter &p, const Rect &r, uint32_t c) {
    if (r.empty()) return;
    // Walk the outline once so the dots keep their rhythm around the corners.
    long x = r.left, y = r.top;
    long w = r.width(), h = r.height();
    // The four corners belong to two sides each, hence the 4: a 5 by 4 frame has 2 * 9 - 4 = 14
    // pixels. That count is even, so dot and gap still alternate where the walk closes. A single
    // row or column is just its own length.
    long perimeter = w == 1 || h == 1 ? w * h : 2 * (w + h) - 4;
    for (long i = 0; i < perimeter; ++i) {
        if (i % 2 == 0) p.fillRect(Rect{x, y, x + 1, y + 1}, c);
        // Right along the top, down the right side, left along the bottom, then up. The order of
        // the tests settles the corners.
        if (y == r.top && x < r.right - 1) ++x;
        else if (x == r.right - 1 && y < r.bottom - 1) ++y;
        else if (y == r.bottom - 1 && x > r.left) --x;
        else --y;
    }
}

void shineBorder(Painter &p, const Rect &r, bool sunken, bool disabled) {
    long w = r.width(), h = r.height();
    if (w <= 0 || h <= 0) return;
    uint32_t light = pen(4), dark = pen(5);
    if (disabled) {
        light = uint32_t(DisableColorZT(light));
        dark = uint32_t(DisableColorZT(dark));
    }
    // Swapping the two colours is all that makes the border look sunken.
    uint32_t first = sunken ? dark : light, second = sunken ? light : dark;
    long L = r.left, T = r.top;
    frame(p, r, pen(3));
    // Inner left and top edges, then inner right and bottom edges; each
    // segment leaves out its end point, as platform line segments do.
    vLine(p, L + 1, T + 2, T + h - 1, first);
    hLine(p, L + 1, L + w - 1, T + 1, first);
    // In a 10 by 10 border the first colour owns the inner corners at 1,8 and 8,1, and the second
    // the one at 8,8.
    vLine(p, L + w - 2, T + 2, T + h - 2, second);
    hLine(p, L + 2, L + w - 1, T + h - 2, second);
}

void arrow(Painter &p, const Rect &box, Direction d, long size, uint32_t c) {
    if (size <= 0) return;
    long span = 2 * size - 1;  // the base of the triangle
    bool upright = d == Direction::Up || d == Direction::Down;
    long along = upright ? box.height() : box.width();
    long across = upright ? box.width() : box.height();
    // Centres the triangle in the box: a0 runs along the pointing direction, c0 across it.
    long a0 = (upright ? box.top : box.left) + (along - size) / 2;
    long c0 = (upright ? box.left : box.top) + (across - span) / 2;
    for (long i = 0; i < size; ++i) {
        // Row i counted from the tip.
        long a = (d == Direction::Up || d == Direction::Left) ? a0 + i : a0 + size - 1 - i;
        // Row i is 2 * i + 1 pixels wide: size 3 gives 1, 3 and 5.
        long from = c0 + size - 1 - i, to = c0 + size + i;
        if (upright) hLine(p, from, to, a, c);
        else vLine(p, a, from, to, c);
    }
}

void checkMark(Painter &p, long x, long y, uint32_t c) {
    static const long tops[7] = {2, 3, 4, 3, 2, 1, 0};
    // Each column is three pixels high; the largest offset, 4, ends at row 7, which fills the 7 by
    // 7 square.
    for (long i = 0; i < 7; ++i) vLine(p, x + i, y + tops[i], y + tops[i] + 3, c);
}

void textInRow(Painter &p, Font font, const Rect &r, long x, std::string_view s, uint32_t c) {
    if (r.empty()) return;
    // Text taller than the row starts above it, and the clip trims it at both edges.
    long y = r.top + (r.height() - p.lineHeight(font)) / 2;
    p.pushClip(r);
    p.drawText(font, x, y, s.data(), s.size(), c);
    p.popClip();
}

void centredText(Painter &p, Font font, const Rect &r, std::string_view s, uint32_t c) {
    long w = p.textWidth(font, s.data(), s.size());
    // The + 1 puts an odd spare pixel on the left: 15 wide in 20 leaves 3 before and 2 after. Text
    // that is too wide hangs over on both sides and is clipped.
    textInRow(p, font, r, r.left + (r.width() - w + 1) / 2, s, c);
}

}  // namespace zt::controls::look
