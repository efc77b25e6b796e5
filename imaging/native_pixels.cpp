// Single pixels and fills of native bitmaps.
#include "imaging/pixel_formats.h"
#include "imaging/unit_values.h"

using namespace zt::pixels;

namespace {

// Null when the bitmap gives no plane or the position lies outside it; the four pixel functions
// below then return without touching their data.
uint8_t *pixelAt(const ZTNativeBitmap *bitmap, long x, long y) {
    Plane p = planeOf(bitmap);
    if (!p || !p.contains(x, y)) return nullptr;
    return p.at(x, y);
}

// The 8-bit channel values of a 16-, 24- or 32-bit pixel.
bool readBgr(const ZTNativeBitmap *bitmap, const uint8_t *p, Bgr &c) {
    switch (bitmap->depth) {
    case 16: c = Native16::load(p); return true;
    case 24:
    case 32: c = Native24::load(p); return true;
    default: return false;
    }
}

}  // namespace

void ReadPixelZT(ZTNativeBitmap *bitmap, long x, long y, ZTRGB *out) {
    uint8_t *p = pixelAt(bitmap, x, y);
    if (!p || !out) return;
    Bgr c{};
    if (readBgr(bitmap, p, c)) {
        out->alpha = 65535;
        // Multiplying by 257 spreads a byte over the full 16 bits: 255 becomes 65535 and 128
        // becomes 32896.
        out->red = uint16_t(c.r * 257);
        out->green = uint16_t(c.g * 257);
        out->blue = uint16_t(c.b * 257);
    } else if (bitmap->depth == 8) {
        out->alpha = 65535;
        // An 8-bit pixel is returned in red alone; green and blue keep what the caller had there.
        out->red = uint16_t(p[0] * 257);
    }
}

void WritePixelZT(ZTNativeBitmap *bitmap, long x, long y, ZTRGB *in) {
    uint8_t *p = pixelAt(bitmap, x, y);
    if (!p || !in) return;
    Bgr c{uint8_t(in->blue >> 8), uint8_t(in->green >> 8), uint8_t(in->red >> 8)};
    switch (bitmap->depth) {
    // Packs the top five bits of each channel, with red from bit 10, green from bit 5 and blue at
    // the bottom, taken straight from the 16-bit values. Full white gives 0x7FFF.
    case 16: Native16::putWord(p, ((in->red >> 11) << 10) | ((in->green >> 11) << 5) | (in->blue >> 11)); break;
    case 24:
    case 32: Native24::store(p, c); break;  // a 32-bit pixel keeps its fourth byte
    default: break;
    }
}

void ReadFloatPixelZT(ZTNativeBitmap *bitmap, long x, long y, ZTFloatRGB *out) {
    uint8_t *p = pixelAt(bitmap, x, y);
    if (!p || !out) return;
    using zt::units::unitValue;
    Bgr c{};
    if (readBgr(bitmap, p, c)) {
        out->alpha = 1.0;
        out->red = unitValue(c.r);
        out->green = unitValue(c.g);
        out->blue = unitValue(c.b);
    } else if (bitmap->depth == 8) {
        out->alpha = 1.0;
    }
}

void WriteFloatPixelZT(ZTNativeBitmap *bitmap, long x, long y, ZTFloatRGB *in) {
    uint8_t *p = pixelAt(bitmap, x, y);
    if (!p || !in) return;
    using zt::units::byteOf;
    uint8_t r = byteOf(in->red), g = byteOf(in->green), b = byteOf(in->blue);
    switch (bitmap->depth) {
    case 16: Native16::putWord(p, Native16::pack(r, g, b)); break;
    case 24: Native24::store(p, Bgr{b, g, r}); break;
    // Unlike WritePixelZT, this replaces the whole 32-bit pixel, so an alpha stored there is lost.
    case 32: store32(p, uint32_t(r) << 16 | uint32_t(g) << 8 | b); break;  // fourth byte 0
    default: break;
    }
}

void FillBitmapZT(ZTNativeBitmap *bitmap, unsigned long colour) {
    Plane p = planeOf(bitmap);
    if (!p) return;
    unsigned long c = GetColorZT(colour);
    uint8_t *block = bitmap->pixels;
    // The 8-, 16- and 32-bit cases fill the block from end to end, row padding included, so row
    // order does not matter to them.
    uint32_t size = bitmap->byteSize;
    switch (p.depth) {
    case 8:
        // Red alone supplies the 8-bit value, matching what ReadPixelZT returns for this depth.
        std::memset(block, int(redOf(c)), size);
        break;
    case 16: {
        unsigned word = Native16::pack(redOf(c), greenOf(c), blueOf(c));
        for (uint32_t i = 0; i + 2 <= size; i += 2) Native16::putWord(block + i, word);
        break;
    }
    case 24: {
        Bgr bgr{uint8_t(blueOf(c)), uint8_t(greenOf(c)), uint8_t(redOf(c))};
        // Padding can break the 3-byte pattern, so each row starts afresh: 5 pixels take 15 bytes
        // in a 16-byte row.
        for (long y = 0; y < p.height; ++y) {
            uint8_t *q = p.row(y);
            for (long x = 0; x < p.width; ++x, q += 3) Native24::store(q, bgr);
        }
        break;
    }
    case 32: {
        // The mask clears the top byte, so a fill sets the fourth byte of each pixel to 0.
        uint32_t word = uint32_t(c & 0xFFFFFF);
        for (uint32_t i = 0; i + 4 <= size; i += 4) store32(block + i, word);
        break;
    }
    default:
        break;
    }
}
