// A slow, literal model of the copy, scale and blend rules, pixel by pixel, for
// comparison with the library. Pixels whose source lies outside the source
// bitmap, or whose destination lies outside the destination, are left alone.
#ifndef ZT_TESTS_IMAGING_BLIT_REFERENCE_H
#define ZT_TESTS_IMAGING_BLIT_REFERENCE_H

#include <algorithm>
#include <cstdint>

#include "zt_imaging.h"

namespace ref {

// A non-owning view that gives both bitmap types one addressing scheme, so it is valid only while
// the bitmap lives. `step` is signed, so rows may run upwards in memory as long as `top` points at
// row 0.
struct Img {
    uint8_t *top;
    long step;
    long w, h;
    int depth, bpp;
    bool native;

    // No bounds check here: callers test inside() first.
    uint8_t *at(long x, long y) const { return top + y * step + x * bpp; }
    bool inside(long x, long y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

inline Img of(const ZTBitmap *b) {
    return Img{b->pixels + b->firstRowOffset, b->bytesPerRow, b->width, b->height, b->depth, b->bytesPerPixel, false};
}
inline Img of(const ZTNativeBitmap *b) {
    return Img{b->pixels + b->firstRowOffset, b->rowStep, b->width, b->height, b->depth, b->bytesPerPixel, true};
}

struct Rgb {
    int r, g, b;
};

// Soft pixels are read as alpha, red, green, blue bytes, native 24 and 32-bit ones as blue, green,
// red. A 5-bit channel is shifted up without filling the low bits, so 31 becomes 248, not 255.
// One-byte soft pixels must take the raw path instead, since this reads p[1] to p[3].
inline Rgb read(const Img &m, long x, long y) {
    const uint8_t *p = m.at(x, y);
    if (!m.native) return Rgb{p[1], p[2], p[3]};
    if (m.depth == 16) {
        int w = p[0] | p[1] << 8;
        return Rgb{((w >> 10) & 31) << 3, ((w >> 5) & 31) << 3, (w & 31) << 3};
    }
    return Rgb{p[2], p[1], p[0]};
}

inline void write(const Img &m, long x, long y, Rgb c) {
    uint8_t *p = m.at(x, y);
    if (!m.native) {
        p[0] = 255;
        p[1] = uint8_t(c.r), p[2] = uint8_t(c.g), p[3] = uint8_t(c.b);
    } else if (m.depth == 16) {
        // Each channel loses its low three bits: 200, 100, 50 become 25, 12, 6, packed as 0x6586
        // and stored low byte first.
        int w = ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
        p[0] = uint8_t(w), p[1] = uint8_t(w >> 8);
    } else {
        p[0] = uint8_t(c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(c.r);  // fourth byte kept
    }
}

// A raw copy moves s.bpp bytes unchanged, alpha included, so both sides need the same pixel
// format. The other path converts and sets alpha to 255 in a soft destination.
inline void copyPixel(const Img &s, long sx, long sy, const Img &d, long dx, long dy, bool raw) {
    if (!s.inside(sx, sy) || !d.inside(dx, dy)) return;
    if (raw)
        std::copy(s.at(sx, sy), s.at(sx, sy) + s.bpp, d.at(dx, dy));
    else
        write(d, dx, dy, read(s, sx, sy));
}

// Copy: steps 1 to 3 of the copy rules, then every pixel. `mask` limits the
// destination pixels written.
inline void copy(const Img &s, const Img &d, long sx, long sy, long w, long h, long dx, long dy, bool raw,
                 const ZTRectT<long> *mask = nullptr) {
    // A negative size means the whole source and must be resolved before the clipping below
    // changes w and h.
    if (w < 0) w = s.w;
    if (h < 0) h = s.h;
    // The source start moves with the cut edge: sx 2, w 10, dx -3 becomes sx 5, w 7, dx 0. dx is
    // zeroed last because the other two need its old value.
    if (dx < 0) sx -= dx, w += dx, dx = 0;
    if (dy < 0) sy -= dy, h += dy, dy = 0;
    // Only the destination limits the area here; copyPixel skips pixels outside the source. A size
    // that ends up negative just runs no loop.
    if (w + dx > d.w) w = d.w - dx;
    if (h + dy > d.h) h = d.h - dy;
    for (long j = 0; j < h; ++j)
        for (long i = 0; i < w; ++i) {
            long x = dx + i, y = dy + j;
            if (mask && !(x >= mask->x && x < mask->x + mask->width && y >= mask->y &&
                          y < mask->y + mask->height))
                continue;
            copyPixel(s, sx + i, sy + j, d, x, y, raw);
        }
}

// Scale: the 16.16 stepping exactly as described, in 64 bits.
inline void scale(const Img &s, const Img &d, const ZTRectT<long> *sr, const ZTRectT<long> *dr, bool raw) {
    ZTRectT<long> a = sr ? *sr : ZTRectT<long>{0, 0, s.w, s.h};
    ZTRectT<long> b = dr ? *dr : ZTRectT<long>{0, 0, d.w, d.h};
    if (b.width <= 0 || b.height <= 0) return;
    // Steps come from the full, uncut rectangles. Two source columns over three pixels give 131072
    // / 3 = 43690, so the positions 0, 43690 and 87380 read columns 0, 0 and 1.
    int64_t stepX = int64_t(a.width) * 65536 / b.width, stepY = int64_t(a.height) * 65536 / b.height;
    long x0 = b.x, x1 = std::min(b.x + b.width, d.w);
    long y0 = b.y, y1 = std::min(b.y + b.height, d.h);
    int64_t sx0 = int64_t(a.x) * 65536, sy = int64_t(a.y) * 65536;
    // Skipped pixels still advance the source: x0 = -4 with a step of 32768 starts at 131072,
    // which is column 2.
    if (x0 < 0) sx0 -= x0 * stepX, x0 = 0;
    if (y0 < 0) sy -= y0 * stepY, y0 = 0;
    for (long y = y0; y < y1; ++y, sy += stepY) {
        int64_t sx = sx0;
        // The shift rounds down, so a position just left of the source gives column -1 and is
        // skipped; a division would give column 0.
        for (long x = x0; x < x1; ++x, sx += stepX) copyPixel(s, long(sx >> 16), long(sy >> 16), d, x, y, raw);
    }
}

// Dividing by 256 instead of 255 darkens slightly: 255 at alpha 255 gives 65025 >> 8 = 254.
inline int mix(int s, int u, int a) { return (s * a + u * (255 - a)) >> 8; }

// Blend (source alpha 0 leaves the destination as it is) and alpha copy over bg.
inline void blendPixel(const Img &s, long sx, long sy, const Img &d, long dx, long dy, bool over, unsigned long bg) {
    if (!s.inside(sx, sy) || !d.inside(dx, dy)) return;
    const uint8_t *p = s.at(sx, sy);
    int a = p[0];
    // Needed because mix() at alpha 0 would still turn a destination value of 255 into 254. With
    // `over`, such pixels must be written, as the background replaces them.
    if (!over && a == 0) return;
    Rgb u = over ? Rgb{int((bg >> 16) & 255), int((bg >> 8) & 255), int(bg & 255)} : read(d, dx, dy);
    uint8_t *q = d.at(dx, dy);
    if (d.depth == 16) {
        // A shift by 11 is the blend's 8 plus the 3 that reduce a channel to 5 bits, done in one
        // truncation.
        auto f = [&](int sc, int uc) { return ((sc * a + uc * (255 - a)) >> 11) & 31; };
        int w = (f(p[1], u.r) << 10) | (f(p[2], u.g) << 5) | f(p[3], u.b);
        q[0] = uint8_t(w), q[1] = uint8_t(w >> 8);
    } else {
        q[0] = uint8_t(mix(p[3], u.b, a)), q[1] = uint8_t(mix(p[2], u.g, a)), q[2] = uint8_t(mix(p[1], u.r, a));
    }
}

inline void blend(const Img &s, const Img &d, long sx, long sy, long w, long h, long dx, long dy,
                  const ZTRectT<long> *clip) {
    // The clip replaces the destination bounds in the arithmetic below; a clip reaching past the
    // bitmap is still caught by inside() for each pixel.
    ZTRectT<long> c = clip ? *clip : ZTRectT<long>{0, 0, d.w, d.h};
    if (w < 0) w = s.w;
    if (h < 0) h = s.h;
    if (dx < c.x) sx += c.x - dx, w -= c.x - dx, dx = c.x;
    if (dy < c.y) sy += c.y - dy, h -= c.y - dy, dy = c.y;
    if (dx + w > c.x + c.width) w = c.x + c.width - dx;
    if (dy + h > c.y + c.height) h = c.y + c.height - dy;
    for (long j = 0; j < h; ++j)
        for (long i = 0; i < w; ++i) blendPixel(s, sx + i, sy + j, d, dx + i, dy + j, false, 0);
}

// Same clipping as copy(), but each pixel is mixed with bg, so the old destination colour has no
// influence.
inline void alphaCopy(const Img &s, const Img &d, unsigned long bg, long sx, long sy, long w, long h, long dx,
                      long dy) {
    if (w < 0) w = s.w;
    if (h < 0) h = s.h;
    if (dx < 0) sx -= dx, w += dx, dx = 0;
    if (dy < 0) sy -= dy, h += dy, dy = 0;
    if (w + dx > d.w) w = d.w - dx;
    if (h + dy > d.h) h = d.h - dy;
    for (long j = 0; j < h; ++j)
        for (long i = 0; i < w; ++i) blendPixel(s, sx + i, sy + j, d, dx + i, dy + j, true, bg);
}

}  // namespace ref

#endif
