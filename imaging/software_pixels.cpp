// Single pixels of software bitmaps in 16-bit and floating-point form.
#include <cstring>

#include "imaging/pixel_formats.h"
#include "imaging/unit_values.h"

using namespace zt::pixels;

namespace {

// The pixel's address, or null when the bitmap has none there.
uint8_t *pixelAt(const ZTBitmap *bitmap, long x, long y) {
    Plane p = planeOf(bitmap);
    // Every reader and writer below gets its address here, so a null result covers both a missing
    // bitmap and a position outside it.
    if (!p || !p.contains(x, y)) return nullptr;
    return p.at(x, y);
}

// Depth 64: red, green, blue, alpha as 16-bit values; depth 128 the same as floats.
void loadWide(const uint8_t *p, uint16_t v[4]) { std::memcpy(v, p, 8); }
// Copying bytes avoids any alignment requirement on the pixel address.
void storeWide(uint8_t *p, const uint16_t v[4]) { std::memcpy(p, v, 8); }
void loadFloats(const uint8_t *p, float v[4]) { std::memcpy(v, p, 16); }
void storeFloats(uint8_t *p, const float v[4]) { std::memcpy(p, v, 16); }

uint16_t sixteenOf(double v) {
    // Written as a negated comparison so that NaN gives 0, as negative values do.
    if (!(v > 0)) return 0;
    // Testing for 1 first keeps the conversion in range; 0.5 becomes 32767.5 + 0.5 = 32768.
    return v >= 1 ? 65535 : uint16_t(v * 65535.0 + 0.5);
}

double unitOf(const ZTBitmap *bitmap, uint8_t v) {
    // The bitmap's own table wins; without one the value is computed.
    return bitmap->unitTable ? bitmap->unitTable[v] : zt::units::unitValue(v);
}

}  // namespace

void ReadPixelZT(ZTBitmap *bitmap, long x, long y, ZTRGB *out) {
    uint8_t *p = pixelAt(bitmap, x, y);
    if (!p || !out) return;
    if (bitmap->depth == 32) {
        // Multiplying by 257 repeats the byte in both halves: 128 becomes 32896 (0x8080) and 255
        // becomes 65535. WritePixelZT's shift by 8 gets the same byte back.
        out->alpha = uint16_t(p[0] * 257);
        out->red = uint16_t(p[1] * 257);
        out->green = uint16_t(p[2] * 257);
        out->blue = uint16_t(p[3] * 257);
    } else if (bitmap->depth == 8) {
        // Only red is set for one channel; the caller's other fields keep their values.
        out->red = uint16_t(p[0] * 257);
    } else if (bitmap->depth == 64) {
        uint16_t v[4];
        loadWide(p, v);
        *out = ZTRGB{v[0], v[1], v[2], v[3]};
    } else if (bitmap->depth == 128) {
        float v[4];
        loadFloats(p, v);
        *out = ZTRGB{sixteenOf(v[0]), sixteenOf(v[1]), sixteenOf(v[2]), sixteenOf(v[3])};
    }
}

void WritePixelZT(ZTBitmap *bitmap, long x, long y, ZTRGB *in) {
    uint8_t *p = pixelAt(bitmap, x, y);
    if (!p || !in) return;
    if (bitmap->depth == 32) {
        // The low byte is dropped without rounding, so 0x80FF is stored as 0x80.
        uint8_t v[4] = {uint8_t(in->alpha >> 8), uint8_t(in->red >> 8), uint8_t(in->green >> 8),
                        uint8_t(in->blue >> 8)};
        store32(p, load32(v));
    } else if (bitmap->depth == 8) {
        p[0] = uint8_t(in->red >> 8);
    } else if (bitmap->depth == 64) {
        // Wide pixels put alpha last, unlike the 32-bit layout, which puts it first.
        const uint16_t v[4] = {in->red, in->green, in->blue, in->alpha};
        storeWide(p, v);
    } else if (bitmap->depth == 128) {
        const float v[4] = {in->red / 65535.0f, in->green / 65535.0f, in->blue / 65535.0f, in->alpha / 65535.0f};
        storeFloats(p, v);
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
        // As in ReadPixelZT, the single channel goes to red and the other fields stay as they
        // were.
        out->red = unitOf(bitmap, p[0]);
    } else if (bitmap->depth == 64) {
        uint16_t v[4];
        loadWide(p, v);
        *out = ZTFloatRGB{v[0] / 65535.0, v[1] / 65535.0, v[2] / 65535.0, v[3] / 65535.0};
    } else if (bitmap->depth == 128) {
        float v[4];
        loadFloats(p, v);
        *out = ZTFloatRGB{v[0], v[1], v[2], v[3]};  // values beyond 0..1 kept
    }
}

void WriteFloatPixelZT(ZTBitmap *bitmap, long x, long y, ZTFloatRGB *in) {
    uint8_t *p = pixelAt(bitmap, x, y);
    if (!p || !in) return;
    using zt::units::byteOf;
    if (bitmap->depth == 32) {
        // byteOf keeps the low eight bits and does not clamp: 1.5 gives 383, stored as 127.
        // Callers that need saturation must limit the values first.
        uint8_t v[4] = {byteOf(in->alpha), byteOf(in->red), byteOf(in->green), byteOf(in->blue)};
        store32(p, load32(v));
    } else if (bitmap->depth == 8) {
        p[0] = byteOf(in->alpha);  // the float writer takes alpha into a one-channel bitmap
    } else if (bitmap->depth == 64) {
        // Unlike the 8-bit channels, these saturate: below 0 becomes 0 and above 1 becomes 65535.
        const uint16_t v[4] = {sixteenOf(in->red), sixteenOf(in->green), sixteenOf(in->blue), sixteenOf(in->alpha)};
        storeWide(p, v);
    } else if (bitmap->depth == 128) {
        // Stored without clamping, so values beyond 0..1 survive for ReadFloatPixelZT to return.
        const float v[4] = {float(in->red), float(in->green), float(in->blue), float(in->alpha)};
        storeFloats(p, v);
    }
}
