// Controls painted through the software raster and the UI fonts.
#include "platform/controls/raster_painter.h"

#include <algorithm>

namespace zt::controls {

// Measuring and painting go through the same font lookup, so a width worked out for layout or
// input matches the text drawn later. Painting shifts coordinates by the painter's origin before
// they reach the raster target. Clipping works directly on the target's own clip fields: a push
// stacks the current clip and narrows it, and a pop puts the stacked one back, so pushes and pops
// must pair up in nested order.
fonts::UIFont *FontMeasure::fontFor(Font font) const {
    fonts::UIFont *f = font == Font::Small ? fonts_.small : font == Font::Bold ? fonts_.bold : fonts_.standard;
    // This is still null when the standard font is missing too, so callers test the result.
    return f ? f : fonts_.standard;
}

long FontMeasure::textWidth(Font font, const char *text, size_t length) const {
    fonts::UIFont *f = fontFor(font);
    if (!f || !text || length == 0) return 0;
    long w = 0, h = 0;
    fonts::measureText(f, text, long(length), &w, &h);
    return w;
}

long FontMeasure::lineHeight(Font font) const {
    fonts::UIFont *f = fontFor(font);
    return f ? fonts::fontMetrics(f).height : 0;
}

RasterPainter::RasterPainter(raster::Target &target, const FontMeasure &measure, long originX, long originY)
    : target_(target), measure_(measure), ox_(originX), oy_(originY) {}

// Clips left pushed are unwound here, so the target gets back the clip it had before this
// painter's first push.
RasterPainter::~RasterPainter() {
    while (!saved_.empty()) popClip();
}

long RasterPainter::textWidth(Font font, const char *text, size_t length) const {
    return measure_.textWidth(font, text, length);
}

long RasterPainter::lineHeight(Font font) const { return measure_.lineHeight(font); }

void RasterPainter::fillRect(const Rect &r, uint32_t colour) {
    if (r.empty()) return;
    raster::fillRect(target_, r.left + ox_, r.top + oy_, r.right + ox_, r.bottom + oy_, colour);
}

void RasterPainter::drawText(Font font, long x, long y, const char *text, size_t length, uint32_t colour) {
    fonts::UIFont *f = measure_.fontFor(font);
    if (!f || !text || length == 0) return;
    fonts::drawText(target_, f, text, long(length), x + ox_, y + oy_, colour, nullptr);
}

void RasterPainter::pushClip(const Rect &r) {
    saved_.push_back(Rect{target_.clipLeft, target_.clipTop, target_.clipRight, target_.clipBottom});
    long left = std::max(target_.clipLeft, r.left + ox_), top = std::max(target_.clipTop, r.top + oy_);
    long right = std::min(target_.clipRight, r.right + ox_), bottom = std::min(target_.clipBottom, r.bottom + oy_);
    // Clips that don't overlap collapse to zero width instead of turning inside out: a target clip
    // of 0 to 100 with a push of 150 to 200 gives left 150 and right 100, and right becomes 150.
    if (right < left) right = left;
    if (bottom < top) bottom = top;
    target_.clipLeft = left;
    target_.clipTop = top;
    target_.clipRight = right;
    target_.clipBottom = bottom;
}

void RasterPainter::popClip() {
    if (saved_.empty()) return;
    Rect r = saved_.back();
    saved_.pop_back();
    target_.clipLeft = r.left;
    target_.clipTop = r.top;
    target_.clipRight = r.right;
    target_.clipBottom = r.bottom;
}

}  // namespace zt::controls
