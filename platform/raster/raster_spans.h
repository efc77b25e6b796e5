// Span writers shared by the raster's shape files: one clipped horizontal run
// of one colour in each native depth.
#ifndef ZT_PLATFORM_RASTER_SPANS_H
#define ZT_PLATFORM_RASTER_SPANS_H

#include <algorithm>
#include <cstring>

#include "platform/raster.h"

namespace zt::raster::detail {

// 16-bit native pixel: blue bits 0-4, green 5-9, red 10-14.
inline uint16_t pack555(uint32_t colour) {
    return uint16_t((((colour >> 19) & 31) << 10) | (((colour >> 11) & 31) << 5) | ((colour >> 3) & 31));
}

inline uint32_t unpack555(uint16_t word) {
    uint32_t blue = (word & 31) << 3, green = ((word >> 5) & 31) << 3, red = ((word >> 10) & 31) << 3;
    return (red << 16) | (green << 8) | blue;
}

inline void noteChanged(Target &target, long left, long top, long right, long bottom) {
    if (target.changed) unionRect(*target.changed, left, top, right, bottom);
}

// Writes pixels x0 .. x1 - 1 of row y; the caller has clipped them.
inline void writeSpanUnchecked(const Target &target, long y, long x0, long x1, uint32_t colour) {
    ZTNativeBitmap *bitmap = target.bitmap;
    uint8_t *at = pixelAddress(bitmap, x0, y);
    long n = x1 - x0;
    switch (bitmap->depth) {
    case 32: {
        // Four pixels a store: window backgrounds and button faces are most
        // of a repaint, and a plain loop stores one pixel at a time.
        const uint32_t word = colour & 0x00FFFFFFu;
        const uint32_t four[4] = {word, word, word, word};
        long i = 0;
        for (; i + 4 <= n; i += 4) std::memcpy(at + 4 * i, four, sizeof four);
        for (; i < n; ++i) std::memcpy(at + 4 * i, &word, 4);
        break;
    }
    case 24: {
        uint8_t b = uint8_t(colour), g = uint8_t(colour >> 8), r = uint8_t(colour >> 16);
        for (long i = 0; i < n; ++i, at += 3) {
            at[0] = b;
            at[1] = g;
            at[2] = r;
        }
        break;
    }
    case 16: {
        auto *p = reinterpret_cast<uint16_t *>(at);
        std::fill_n(p, n, pack555(colour));
        break;
    }
    default:
        break;
    }
}

// Clips the run x0 .. x1 - 1 of row y to the target and writes it.
inline void writeSpan(Target &target, long y, long x0, long x1, uint32_t colour) {
    if (y < target.clipTop || y >= target.clipBottom) return;
    x0 = std::max(x0, target.clipLeft);
    x1 = std::min(x1, target.clipRight);
    if (x0 >= x1) return;
    writeSpanUnchecked(target, y, x0, x1, colour);
    noteChanged(target, x0, y, x1, y + 1);
}

inline uint32_t readPixelUnchecked(const ZTNativeBitmap *bitmap, long x, long y) {
    const uint8_t *at = pixelAddress(bitmap, x, y);
    switch (bitmap->depth) {
    case 32:
        return (uint32_t(at[2]) << 16) | (uint32_t(at[1]) << 8) | at[0];
    case 24:
        return (uint32_t(at[2]) << 16) | (uint32_t(at[1]) << 8) | at[0];
    case 16: {
        uint16_t word;
        std::memcpy(&word, at, 2);
        return unpack555(word);
    }
    default:
        return 0;
    }
}

inline void writePixelUnchecked(const ZTNativeBitmap *bitmap, long x, long y, uint32_t colour) {
    uint8_t *at = pixelAddress(bitmap, x, y);
    switch (bitmap->depth) {
    case 32: {
        uint32_t word = colour & 0x00FFFFFFu;
        std::memcpy(at, &word, 4);
        break;
    }
    case 24:
        at[0] = uint8_t(colour);
        at[1] = uint8_t(colour >> 8);
        at[2] = uint8_t(colour >> 16);
        break;
    case 16: {
        uint16_t word = pack555(colour);
        std::memcpy(at, &word, 2);
        break;
    }
    default:
        break;
    }
}

}  // namespace zt::raster::detail

#endif
