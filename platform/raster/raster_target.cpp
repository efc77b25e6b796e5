// Raster targets, clipping, rectangles and single pixels.
#include <algorithm>

#include "platform/raster/raster_spans.h"

namespace zt::raster {

using detail::writeSpan;

// The unchecked readers and writers test neither pointers nor size, so each drawing call asks this
// before reaching them.
bool drawable(const Target &target) {
    const ZTNativeBitmap *bitmap = target.bitmap;
    return bitmap && bitmap->pixels && (bitmap->depth == 16 || bitmap->depth == 24 || bitmap->depth == 32) &&
           bitmap->width > 0 && bitmap->height > 0;
}

void resetClip(Target &target) {
    target.clipLeft = target.clipTop = 0;
    target.clipRight = target.bitmap ? target.bitmap->width : 0;
    target.clipBottom = target.bitmap ? target.bitmap->height : 0;
    // A bitmap that cannot be drawn on gets an empty clip, whatever width and height it claims.
    if (!drawable(target)) target.clipRight = target.clipBottom = 0;
}

Target targetFor(ZTNativeBitmap *bitmap) {
    Target target;
    target.bitmap = bitmap;
    resetClip(target);
    return target;
}

// Starts again from the whole bitmap, so a new clip replaces the previous one and is not
// intersected with it.
void setClip(Target &target, long left, long top, long right, long bottom) {
    resetClip(target);
    target.clipLeft = std::max(target.clipLeft, left);
    target.clipTop = std::max(target.clipTop, top);
    target.clipRight = std::min(target.clipRight, right);
    target.clipBottom = std::min(target.clipBottom, bottom);
    // A rectangle beyond the bitmap would leave the edges crossed. On a bitmap 100 wide, a clip
    // from 150 to 200 gives left 150 and right 100; right is raised to 150, making the clip empty.
    if (target.clipRight < target.clipLeft) target.clipRight = target.clipLeft;
    if (target.clipBottom < target.clipTop) target.clipBottom = target.clipTop;
}

void unionRect(ZTRectT<long> &into, long left, long top, long right, long bottom) {
    if (right <= left || bottom <= top) return;
    // An empty rectangle is replaced, not merged; otherwise its unused origin, such as (0, 0),
    // would be drawn into the result.
    if (into.width <= 0 || into.height <= 0) {
        into = {left, top, right - left, bottom - top};
        return;
    }
    long l = std::min(into.x, left), t = std::min(into.y, top);
    // The record holds sizes, not far edges, so the edges are rebuilt first: x 2 with width 3
    // joined with 10 to 12 gives x 2, width 10.
    long r = std::max(into.x + into.width, right), b = std::max(into.y + into.height, bottom);
    into = {l, t, r - l, b - t};
}

// Clips once for the whole rectangle, so the rows can use the unchecked writer and the change is
// noted in a single call.
void fillRect(Target &target, long left, long top, long right, long bottom, uint32_t colour) {
    if (!drawable(target)) return;
    left = std::max(left, target.clipLeft);
    top = std::max(top, target.clipTop);
    right = std::min(right, target.clipRight);
    bottom = std::min(bottom, target.clipBottom);
    if (left >= right || top >= bottom) return;
    for (long y = top; y < bottom; ++y) detail::writeSpanUnchecked(target, y, left, right, colour);
    detail::noteChanged(target, left, top, right, bottom);
}

// The top and bottom rows take the corners and the sides only the rows between, so each pixel is
// written once. A 4 by 3 frame is 4 + 4 + 1 + 1 pixels; a frame one pixel high or wide draws that
// line only once.
void frameRect(Target &target, long left, long top, long right, long bottom, uint32_t colour) {
    if (!drawable(target) || right <= left || bottom <= top) return;
    fillRect(target, left, top, right, top + 1, colour);
    if (bottom - top > 1) fillRect(target, left, bottom - 1, right, bottom, colour);
    if (bottom - top > 2) {
        fillRect(target, left, top + 1, left + 1, bottom - 1, colour);
        if (right - left > 1) fillRect(target, right - 1, top + 1, right, bottom - 1, colour);
    }
}

void setPixel(Target &target, long x, long y, uint32_t colour) {
    if (!drawable(target)) return;
    writeSpan(target, y, x, x + 1, colour);
}

// The result is cleared before any test, so `colour` must not be null even when the point may be
// outside. From a 16-bit bitmap each channel comes back with its low three bits zero.
bool getPixel(const Target &target, long x, long y, uint32_t *colour) {
    *colour = 0;
    if (!drawable(target)) return false;
    if (x < target.clipLeft || x >= target.clipRight || y < target.clipTop || y >= target.clipBottom) return false;
    *colour = detail::readPixelUnchecked(target.bitmap, x, y);
    return true;
}

// The record only points at the caller's block, which must outlive it. With a row offset of 0 and
// a positive step, pixelAddress finds (x, y) at pixels + y * pitch + 4 * x.
ZTNativeBitmap describePixels32(uint8_t *pixels, long width, long height, long pitch) {
    ZTNativeBitmap bitmap{};
    bitmap.width = int32_t(width);
    bitmap.height = int32_t(height);
    bitmap.depth = 32;
    bitmap.rowStep = int32_t(pitch);
    bitmap.bytesPerPixel = 4;
    bitmap.pixels = pixels;
    bitmap.firstRowOffset = 0;
    bitmap.byteSize = uint32_t(pitch * height);
    bitmap.kind = 1;
    bitmap.flags = ZTNB_Foreign;
    return bitmap;
}

}  // namespace zt::raster
