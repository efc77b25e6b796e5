// Fills of software bitmaps: whole pixels, colour channels and alpha.
#include <algorithm>

#include "imaging/pixel_formats.h"

using namespace zt::pixels;

// Writes one colour or alpha value over a whole software bitmap or a rectangle of it. Each
// function builds a Plane first and returns without writing when it is empty or the depth is not
// handled. FillColorZT and FillAlphaRectZT walk the Plane row by row, while the other two run
// through byteSize in one pass from the first row.
void FillColorZT(ZTBitmap *bitmap, unsigned long colour) {
    Plane p = planeOf(bitmap);
    if (!p || p.depth != 32) return;
    unsigned long c = GetColorZT(colour);
    const uint8_t rgb[3] = {uint8_t(redOf(c)), uint8_t(greenOf(c)), uint8_t(blueOf(c))};
    for (long y = 0; y < p.height; ++y) {
        uint8_t *q = p.row(y);
        for (long x = 0; x < p.width; ++x, q += 4) std::memcpy(q + 1, rgb, 3);
    }
}

void FillBitmapZT(ZTBitmap *bitmap, unsigned long colour) {
    Plane p = planeOf(bitmap);
    if (!p) return;
    unsigned long c = GetColorZT(colour);
    if (p.depth == 32) {
        const uint8_t bytes[4] = {uint8_t(c >> 24), uint8_t(redOf(c)), uint8_t(greenOf(c)), uint8_t(blueOf(c))};
        // Built from bytes in memory order, so the stored pixel is alpha, red, green, blue on any
        // byte order.
        uint32_t word = load32(bytes);
        uint8_t *q = bitmap->pixels + bitmap->firstRowOffset;
        for (uint32_t i = 0; i < bitmap->byteSize / 4; ++i, q += 4) store32(q, word);
    } else if (p.depth == 8) {
        // An 8-bit bitmap takes the colour's blue channel.
        std::memset(bitmap->pixels + bitmap->firstRowOffset, int(blueOf(c)), bitmap->byteSize);
    }
}

void FillAlphaZT(ZTBitmap *bitmap, unsigned char alpha) {
    Plane p = planeOf(bitmap);
    if (!p || p.depth != 32) return;
    uint8_t *q = bitmap->pixels + bitmap->firstRowOffset;
    for (uint32_t i = 0; i < bitmap->byteSize / 4; ++i, q += 4) q[0] = alpha;
}

void FillAlphaRectZT(ZTBitmap *bitmap, unsigned long alpha, ZTRectT<long> *rect) {
    Plane p = planeOf(bitmap);
    if (!p || !rect || (p.depth != 32 && p.depth != 8)) return;
    long left = std::max(rect->x, 0L);
    long top = std::max(rect->y, 0L);
    // Clipping example: x = -5 and width = 20 give left 0 and right 15.
    long right = std::min(spanEnd(rect->x, rect->width), long(p.width));
    long bottom = std::min(spanEnd(rect->y, rect->height), long(p.height));
    if (left >= right || top >= bottom) return;
    for (long y = top; y < bottom; ++y) {
        uint8_t *q = p.at(left, y);
        // This byte is alpha at depth 32 and the whole pixel at depth 8.
        for (long x = left; x < right; ++x, q += p.bpp) q[0] = uint8_t(alpha);
    }
}
