// Pixel formats of software and native bitmaps and a common view of their rows.
//
// Both bitmap records start with the same fields, so every copy, scale and blend
// member works on a Plane: the top row's address, the signed step from one row
// to the next (negative for bottom-up native bitmaps), size and depth.
#ifndef ZT_IMAGING_PIXEL_FORMATS_H
#define ZT_IMAGING_PIXEL_FORMATS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zt_imaging.h"

namespace zt::pixels {

struct Plane {
    uint8_t *top = nullptr;  // pixel (0, 0)
    ptrdiff_t step = 0;      // bytes from one row to the one below it
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t bpp = 0;

    explicit operator bool() const { return top != nullptr; }
    uint8_t *row(long y) const { return top + ptrdiff_t(y) * step; }
    uint8_t *at(long x, long y) const { return row(y) + ptrdiff_t(x) * bpp; }
    bool contains(long x, long y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// The view of a bitmap record; empty for a null record or one without pixels.
template <class Bitmap>
Plane planeOf(const Bitmap *b) {
    Plane p;
    if (!b || !b->pixels || b->width < 0 || b->height < 0) return p;
    p.top = b->pixels + b->firstRowOffset;
    if constexpr (requires { b->rowStep; })
        p.step = b->rowStep;
    else
        p.step = b->bytesPerRow;
    p.width = b->width;
    p.height = b->height;
    p.depth = b->depth;
    p.bpp = b->bytesPerPixel;
    return p;
}

inline uint32_t load32(const uint8_t *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void store32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, 4); }

// A colour on its way between two formats.
struct Bgr {
    uint8_t b, g, r;
};

// Software 32-bit: alpha, red, green, blue in memory. Written from a native
// pixel it becomes opaque.
struct Soft32 {
    static constexpr int bytes = 4;
    static Bgr load(const uint8_t *p) { return {p[3], p[2], p[1]}; }
    static void store(uint8_t *p, Bgr c) {
        uint8_t v[4] = {255, c.r, c.g, c.b};
        std::memcpy(p, v, 4);
    }
};

// Native 32-bit: blue, green, red and a fourth byte that conversions keep.
struct Native32 {
    static constexpr int bytes = 4;
    static Bgr load(const uint8_t *p) { return {p[0], p[1], p[2]}; }
    static void store(uint8_t *p, Bgr c) {
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
    }
};

struct Native24 {
    static constexpr int bytes = 3;
    static Bgr load(const uint8_t *p) { return {p[0], p[1], p[2]}; }
    static void store(uint8_t *p, Bgr c) {
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
    }
};

// Native 16-bit: one little-endian word, blue bits 0-4, green 5-9, red 10-14.
struct Native16 {
    static constexpr int bytes = 2;
    static uint16_t word(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
    static void putWord(uint8_t *p, unsigned w) {
        p[0] = uint8_t(w);
        p[1] = uint8_t(w >> 8);
    }
    static Bgr load(const uint8_t *p) {
        unsigned w = word(p);
        return {uint8_t((w & 31) << 3), uint8_t(((w >> 5) & 31) << 3), uint8_t(((w >> 10) & 31) << 3)};
    }
    static unsigned pack(unsigned r, unsigned g, unsigned b) {
        return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    }
    static void store(uint8_t *p, Bgr c) { putWord(p, pack(c.r, c.g, c.b)); }
};

// Calls f with the native format type of a depth; false for depths without one.
template <class F>
bool withNativeFormat(int depth, F &&f) {
    switch (depth) {
    case 16: f(Native16{}); return true;
    case 24: f(Native24{}); return true;
    case 32: f(Native32{}); return true;
    default: return false;
    }
}

// start + extent, saturated so that hostile rectangles cannot overflow.
inline long spanEnd(long start, long extent) {
    long end;
    if (__builtin_add_overflow(start, extent, &end)) return extent > 0 ? __LONG_MAX__ : -__LONG_MAX__ - 1;
    return end;
}

// The colour word's channels.
inline unsigned redOf(unsigned long c) { return (c >> 16) & 0xFF; }
inline unsigned greenOf(unsigned long c) { return (c >> 8) & 0xFF; }
inline unsigned blueOf(unsigned long c) { return c & 0xFF; }

}  // namespace zt::pixels

#endif
