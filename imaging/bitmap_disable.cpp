// The greyed-out look of disabled images.
#include <algorithm>

#include "imaging/blit_areas.h"
#include "imaging/colour_words.h"

using namespace zt::pixels;
using zt::colours::greyChannel;

namespace {

// The rectangle (null: the whole plane), kept inside the plane.
bool areaOf(const Plane &p, const ZTRectT<long> *rect, long &left, long &top, long &right, long &bottom) {
    // The edges start as the whole plane and the rectangle can only shrink them. On a plane 50
    // wide, x -5 with width 20 gives columns 0 to 14, as right is 15 and exclusive.
    left = 0, top = 0, right = p.width, bottom = p.height;
    if (rect) {
        long l = clampCoordinate(rect->x), t = clampCoordinate(rect->y);
        left = std::max(left, l);
        top = std::max(top, t);
        right = std::min(right, l + clampCoordinate(rect->width));
        bottom = std::min(bottom, t + clampCoordinate(rect->height));
    }
    // False means no pixel is covered, as with a zero width or a rectangle wholly outside the
    // plane.
    return left < right && top < bottom;
}

struct Base {
    int r, g, b;
};

Base disabledBase() {
    // The namespace qualifier is needed: without it this function would call itself. The colour is
    // split once per call, ahead of the pixel loops.
    unsigned long c = zt::colours::disabledBase();
    return Base{int(redOf(c)), int(greenOf(c)), int(blueOf(c))};
}

uint8_t grey(uint8_t c, int base) { return uint8_t(greyChannel(c, base)); }

}  // namespace

void DisableBitmapZT(ZTNativeBitmap *bitmap, const ZTRectT<long> *rect) {
    Plane p = planeOf(bitmap);
    long left, top, right, bottom;
    if (!p || !areaOf(p, rect, left, top, right, bottom)) return;
    if (p.depth != 16 && p.depth != 24 && p.depth != 32) return;
    Base base = disabledBase();
    for (long y = top; y < bottom; ++y) {
        uint8_t *q = p.at(left, y);
        for (long x = left; x < right; ++x, q += p.bpp) {
            if (p.depth == 16) {
                unsigned w = Native16::word(q);
                // A 5-bit field is widened to the 8-bit scale of the base colour, greyed, then cut
                // back to five bits; a field of 31 enters as 248.
                unsigned b = unsigned(greyChannel(int((w & 31) << 3), base.b)) >> 3;
                unsigned g = unsigned(greyChannel(int(((w >> 5) & 31) << 3), base.g)) >> 3;
                unsigned r = unsigned(greyChannel(int(((w >> 10) & 31) << 3), base.r)) >> 3;
                Native16::putWord(q, (r << 10) | (g << 5) | b);
            } else {
                // Native bytes run blue, green, red. At depth 32 the fourth byte is stepped over
                // and keeps its value.
                q[0] = grey(q[0], base.b);
                q[1] = grey(q[1], base.g);
                q[2] = grey(q[2], base.r);
            }
        }
    }
}

void DisableBitmapZT(ZTBitmap *bitmap, const ZTRectT<long> *rect) {
    Plane p = planeOf(bitmap);
    long left, top, right, bottom;
    if (!p || p.depth != 32 || !areaOf(p, rect, left, top, right, bottom)) return;
    Base base = disabledBase();
    for (long y = top; y < bottom; ++y) {
        uint8_t *q = p.at(left, y);
        for (long x = left; x < right; ++x, q += 4) {
            // Byte 0 holds the alpha and is left alone, so the greyed image keeps its
            // transparency.
            q[1] = grey(q[1], base.r);
            q[2] = grey(q[2], base.g);
            q[3] = grey(q[3], base.b);
        }
    }
}
