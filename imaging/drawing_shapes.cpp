// Shapes, shine borders and pixels of drawing contexts, in the context's
// local coordinates, through the software raster.
#include <cstdarg>

#include "imaging/colour_words.h"
#include "imaging/device_context.h"

using namespace zt::draw;

namespace {

// Drawing goes through one path: drawingOf turns a ZTDrawInfo into a raster target plus the
// origin, the origin is added to the caller's coordinates, and the raster draws with a colour
// taken from the context's pen or brushes, from the shared style or from the caller's pixel. A
// context without a bitmap, or a pen or brush without a colour, normally ends the call quietly.
// The variable-argument polygon forms gather their points into an array and hand over to the array
// forms, which check the count again. The four shine borders share shineBorder and differ only in
// their two colours.
constexpr long MaxPolygonPoints = 20;

// What one drawing call needs from its context. It tests false when there is nothing to draw on,
// so callers check it before they use the target or the origin.
struct Drawing {
    DeviceContext *dc = nullptr;
    zt::raster::Target target;
    long ox = 0, oy = 0;
    explicit operator bool() const { return dc != nullptr; }
};

// The bitmap is checked here as well as the context, and dc goes back to null without one, so a
// single test of the result covers both cases. The origin is read only once a context has been
// found.
Drawing drawingOf(ZTDrawInfo *info) {
    Drawing d;
    d.dc = contextOf(info);
    if (!d.dc || !d.dc->bitmap) {
        d.dc = nullptr;
        return d;
    }
    d.target = d.dc->target();
    d.ox = info->originX;
    d.oy = info->originY;
    return d;
}

// A segment from (x1, y1) to (x2, y2) that leaves out its end point, as platform line segments do.
void segment(Drawing &d, long x1, long y1, long x2, long y2, uint32_t colour) {
    zt::raster::drawLine(d.target, x1, y1, x2, y2, colour);
}

// Draws the outer frame, then a one-pixel line just inside it: `first` on the left and top,
// `second` on the right and bottom. Width and height are sizes here, not far edges as in the
// rectangle functions.
void shineBorder(ZTDrawInfo *info, long left, long top, long width, long height, unsigned long first,
                 unsigned long second) {
    Drawing d = drawingOf(info);
    if (!d) return;
    long l = left + d.ox, t = top + d.oy;
    uint32_t frame = 0;
    ZTStyle *s = ZTEnv ? ZTEnv->style : nullptr;
    // The style's own brush for pen slot 3 comes first. The colour table is asked only when there
    // is no environment, no style or no colour in that brush.
    if (!(s && brushColour(s->brushes[zt::colours::penSlot(3)], &frame))) frame = uint32_t(GetColorZT(ZTPenBase + 3));
    zt::raster::frameRect(d.target, l, t, l + width, t + height, frame);
    // Only the low 24 bits, the red, green and blue bytes, go to the raster.
    uint32_t a = uint32_t(first & 0xFFFFFF), b = uint32_t(second & 0xFFFFFF);
    // Each segment leaves out its end point, which the next one supplies, so no corner is drawn
    // twice. With l = 0, t = 0, width 10 and height 6, the first covers column 1 from row 4 up to
    // row 2, the second row 1 from column 1 to 8, the third column 8 in rows 2 and 3, and the
    // fourth row 4 from column 8 back to 2. The bottom left and top right corners therefore belong
    // to `first`.
    segment(d, l + 1, t + height - 2, l + 1, t + 1, a);
    segment(d, l + 1, t + 1, l + width - 1, t + 1, a);
    segment(d, l + width - 2, t + 2, l + width - 2, t + height - 2, b);
    segment(d, l + width - 2, t + height - 2, l + 1, t + height - 2, b);
}

// Copies the trailing (x, y) values of the variable forms; false when count is out of range.
// The points moved by the context's origin, into `shifted`.
void shiftPoints(const Drawing &d, const long *points, long count, long *shifted) {
    // Points lie as x, y pairs, so `shifted` must have room for 2 * count values. The caller's
    // array stays as it was.
    for (long i = 0; i < count; ++i) {
        shifted[2 * i] = points[2 * i] + d.ox;
        shifted[2 * i + 1] = points[2 * i + 1] + d.oy;
    }
}

// The first x is a named parameter, so 2 * count - 1 values remain to be read: five for a
// triangle. Each is read as a long, so callers must pass longs, not plain ints. The count is
// checked before anything is read, because it also bounds the writes into the caller's fixed
// array.
bool gatherPoints(long count, long x1, va_list args, long *points) {
    if (count < 1 || count > MaxPolygonPoints) return false;
    points[0] = x1;
    for (long i = 1; i < 2 * count; ++i) points[i] = va_arg(args, long);
    return true;
}

}  // namespace

void DrawLineZT(ZTDrawInfo *info, long x1, long y1, long x2, long y2) {
    Drawing d = drawingOf(info);
    uint32_t colour = 0;
    if (!d || !penColour(info->pen, &colour)) return;
    x1 += d.ox, y1 += d.oy, x2 += d.ox, y2 += d.oy;
    segment(d, x1, y1, x2, y2, colour);
    // This segment stops before x2 + 1 and so adds just the pixel (x2, y2). A line whose two ends
    // coincide still gets its one pixel this way.
    segment(d, x2, y2, x2 + 1, y2, colour);  // the end point as well
}

void EraseRectZT(ZTDrawInfo *info, long left, long top, long right, long bottom) {
    Drawing d = drawingOf(info);
    uint32_t colour = 0;
    if (!d || !brushColour(info->backgroundBrush, &colour)) return;
    // Right and bottom belong to the rectangle here, while the raster takes the edge one past it:
    // left 2 and right 5 go down as 2 and 6 and cover four columns.
    zt::raster::fillRect(d.target, left + d.ox, top + d.oy, right + d.ox + 1, bottom + d.oy + 1, colour);
}

void FillRectZT(ZTDrawInfo *info, long left, long top, long right, long bottom) {
    Drawing d = drawingOf(info);
    uint32_t colour = 0;
    if (!d || !brushColour(info->foregroundBrush, &colour)) return;
    zt::raster::fillRect(d.target, left + d.ox, top + d.oy, right + d.ox + 1, bottom + d.oy + 1, colour);
}

void DrawRectZT(ZTDrawInfo *info, long left, long top, long right, long bottom) {
    Drawing d = drawingOf(info);
    uint32_t colour = 0;
    if (!d || !brushColour(info->foregroundBrush, &colour)) return;
    // The frame takes its colour from the foreground brush, not from the pen as lines and ellipse
    // outlines do.
    zt::raster::frameRect(d.target, left + d.ox, top + d.oy, right + d.ox + 1, bottom + d.oy + 1, colour);
}

void DrawEllipseZT(ZTDrawInfo *info, long left, long top, long right, long bottom) {
    Drawing d = drawingOf(info);
    uint32_t outline = 0;
    if (!d || !penColour(info->pen, &outline)) return;
    zt::raster::drawEllipse(d.target, left + d.ox, top + d.oy, right + d.ox + 1, bottom + d.oy + 1, &outline,
                            nullptr);
}

void FillEllipseZT(ZTDrawInfo *info, long left, long top, long right, long bottom) {
    Drawing d = drawingOf(info);
    if (!d) return;
    uint32_t outline = 0, fill = 0;
    // Pen and brush are looked up independently. A missing one becomes a null colour, so the
    // ellipse can still be drawn with the other alone.
    bool hasPen = penColour(info->pen, &outline), hasBrush = brushColour(info->foregroundBrush, &fill);
    zt::raster::drawEllipse(d.target, left + d.ox, top + d.oy, right + d.ox + 1, bottom + d.oy + 1,
                            hasPen ? &outline : nullptr, hasBrush ? &fill : nullptr);
}

void DrawPolygonZT(ZTDrawInfo *info, long count, long *points) {
    Drawing d = drawingOf(info);
    uint32_t colour = 0;
    // The upper limit protects the fixed array below, which holds 20 pairs. A single point is
    // refused here, though FillPolygonZT accepts one.
    if (!d || !points || count < 2 || count > MaxPolygonPoints || !penColour(info->pen, &colour)) return;
    long shifted[2 * MaxPolygonPoints];
    shiftPoints(d, points, count, shifted);
    // The points go down as listed; no closing point is added here.
    zt::raster::drawPolyline(d.target, shifted, count, colour);
}

void DrawPolygonZT(ZTDrawInfo *info, long count, long x1, ...) {
    long points[2 * MaxPolygonPoints];
    va_list args;
    va_start(args, x1);
    bool ok = gatherPoints(count, x1, args, points);
    va_end(args);
    // A long pointer as third argument selects the array form above, so this is not a call to
    // itself.
    if (ok) DrawPolygonZT(info, count, points);
}

void FillPolygonZT(ZTDrawInfo *info, long count, long *points) {
    Drawing d = drawingOf(info);
    uint32_t colour = 0;
    if (!d || !points || count < 1 || count > MaxPolygonPoints || !brushColour(info->foregroundBrush, &colour))
        return;
    long shifted[2 * MaxPolygonPoints];
    shiftPoints(d, points, count, shifted);
    zt::raster::fillPolygon(d.target, shifted, count, colour);
}

void FillPolygonZT(ZTDrawInfo *info, long count, long x1, ...) {
    long points[2 * MaxPolygonPoints];
    va_list args;
    va_start(args, x1);
    bool ok = gatherPoints(count, x1, args, points);
    va_end(args);
    if (ok) FillPolygonZT(info, count, points);
}

void DrawShineBorderZT(ZTDrawInfo *info, long left, long top, long width, long height) {
    // The first colour goes to the left and top. The inverse form swaps the two, and the forms
    // with a 2 pass both through DisableColorZT.
    shineBorder(info, left, top, width, height, GetColorZT(ZTPenBase + 4), GetColorZT(ZTPenBase + 5));
}

void DrawIShineBorderZT(ZTDrawInfo *info, long left, long top, long width, long height) {
    shineBorder(info, left, top, width, height, GetColorZT(ZTPenBase + 5), GetColorZT(ZTPenBase + 4));
}

void DrawShineBorder2ZT(ZTDrawInfo *info, long left, long top, long width, long height) {
    shineBorder(info, left, top, width, height, DisableColorZT(GetColorZT(ZTPenBase + 4)),
                DisableColorZT(GetColorZT(ZTPenBase + 5)));
}

void DrawIShineBorder2ZT(ZTDrawInfo *info, long left, long top, long width, long height) {
    shineBorder(info, left, top, width, height, DisableColorZT(GetColorZT(ZTPenBase + 5)),
                DisableColorZT(GetColorZT(ZTPenBase + 4)));
}

void ReadPixelZT(ZTDrawInfo *info, long x, long y, ZTRGB *out) {
    Drawing d = drawingOf(info);
    if (!d || !out) return;
    uint32_t c = 0;
    zt::raster::getPixel(d.target, x + d.ox, y + d.oy, &c);
    // Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 becomes 65535 and 128
    // becomes 32896, which is 0x8080. WritePixelZT keeps the high byte, so a value read here goes
    // back unchanged.
    out->red = uint16_t(((c >> 16) & 255) * 257);
    out->green = uint16_t(((c >> 8) & 255) * 257);
    out->blue = uint16_t((c & 255) * 257);
}

void WritePixelZT(ZTDrawInfo *info, long x, long y, ZTRGB *in) {
    Drawing d = drawingOf(info);
    if (!d || !in) return;
    uint32_t c = (uint32_t(in->red >> 8) << 16) | (uint32_t(in->green >> 8) << 8) | uint32_t(in->blue >> 8);
    zt::raster::setPixel(d.target, x + d.ox, y + d.oy, c);
}
