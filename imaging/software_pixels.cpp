// Single pixels of software bitmaps in 16-bit and floating-point form.
#include "imaging/pixel_formats.h"
#include "imaging/unit_values.h"

using namespace zt::pixels;

namespace {

// The pixel's address, or null when the bitmap has none there.
uint8_t *pixelAt(const ZTBitmap *bitmap, long x, long y) {
    Plane p = planeOf(bitmap);
    if (!p || !p.contains(x, y)) return nullptr;
    return p.at(x, y);
}

double unitOf(const ZTBitmap *bitmap, uint8_t v) {
    return bitmap->unitTable ? bitmap->unitTable[v] : zt::units::unitValue(v);
}

}  // namespace

void ReadPixelZT(ZTBitmap *bitmap, long x, long y, ZTRGB *out) {
    uint8_t *p = pixelAt(bitmap, x, y);
    if (!p || !out) return;
    if (bitmap->depth == 32) {
        out->alpha = uint16_t(p[0] * 257);
        out->red = uint16_t(p[1] * 257);
        out->green = uint16_t(p[2] * 257);
        out->blue = uint16_t(p[3] * 257);
    } else if (bitmap->depth == 8) {
        out->red = uint16_t(p[0] * 257);
    }
}

void WritePixelZT(ZTBitmap *bitmap, long x, long y, ZTRGB *in) {
    uint8_t *p = pixelAt(bitmap, x, y);
    if (!p || !in) return;
    if (bitmap->depth == 32) {
        uint8_t v[4] = {uint8_t(in->alpha >> 8), uint8_t(in->red >> 8), uint8_t(in->green >> 8),
                        uint8_t(in->blue >> 8)};
        store32(p, load32(v));
    } else if (bitmap->depth == 8) {
        p[0] = uint8_t(in->red >> 8);
    }
}

void ReadFloatPixelZT(ZTBitmap *bitmap, long x, long y, ZTFloatRGB *out) {
    uint8_t *p = pixelAt(bitmap, x, y);
    if (!p || !out) return;
    if (bitmap->depth == 32) {
        out->alpha = unitOf(bitmap, p[0]);
        out->red = unitOf(bitmap, p[1]);
        out->green = unitOf(bitmap, p[2]);
        out->blue = unitOf(bitmap, p[3]);
    } else if (bitmap->depth == 8) {
        out->red = unitOf(bitmap, p[0]);
    }
}

void WriteFloatPixelZT(ZTBitmap *bitmap, long x, long y, ZTFloatRGB *in) {
    uint8_t *p = pixelAt(bitmap, x, y);
    if (!p || !in) return;
    using zt::units::byteOf;
    if (bitmap->depth == 32) {
        uint8_t v[4] = {byteOf(in->alpha), byteOf(in->red), byteOf(in->green), byteOf(in->blue)};
        store32(p, load32(v));
    } else if (bitmap->depth == 8) {
        p[0] = byteOf(in->alpha);  // the float writer takes alpha into a one-channel bitmap
    }
}
