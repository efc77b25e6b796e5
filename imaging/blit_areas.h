// Clipping of the areas that copies, blends and scales move.
#ifndef ZT_IMAGING_BLIT_AREAS_H
#define ZT_IMAGING_BLIT_AREAS_H

#include "imaging/pixel_formats.h"

namespace zt::pixels {

// Positions and sizes beyond this are clamped to it before any arithmetic, so
// that hostile arguments cannot overflow; no bitmap comes near it.
constexpr long CoordinateLimit = 1L << 40;

inline long clampCoordinate(long v) {
    return v < -CoordinateLimit ? -CoordinateLimit : v > CoordinateLimit ? CoordinateLimit : v;
}

// A source rectangle at (sx, sy) moved to (dx, dy).
struct CopyArea {
    long sx, sy, w, h, dx, dy;

    CopyArea(long sourceX, long sourceY, long width, long height, long destX, long destY)
        : sx(clampCoordinate(sourceX)), sy(clampCoordinate(sourceY)), w(clampCoordinate(width)),
          h(clampCoordinate(height)), dx(clampCoordinate(destX)), dy(clampCoordinate(destY)) {}

    bool empty() const { return w <= 0 || h <= 0; }

    // A negative width or height means the source's.
    void defaultSize(const Plane &src) {
        if (w < 0) w = src.width;
        if (h < 0) h = src.height;
    }

    // Keeps the destination side inside [left, right) x [top, bottom), moving the
    // source start with a clipped left or top edge.
    void clipDestination(long left, long top, long right, long bottom) {
        if (dx < left) {
            sx += left - dx;
            w -= left - dx;
            dx = left;
        }
        if (dy < top) {
            sy += top - dy;
            h -= top - dy;
            dy = top;
        }
        if (w + dx > right) w = right - dx;
        if (h + dy > bottom) h = bottom - dy;
    }

    // Keeps the source side inside the source bitmap; the destination moves with it.
    void clipSource(const Plane &src) {
        if (sx < 0) {
            dx -= sx;
            w += sx;
            sx = 0;
        }
        if (sy < 0) {
            dy -= sy;
            h += sy;
            sy = 0;
        }
        if (sx + w > src.width) w = src.width - sx;
        if (sy + h > src.height) h = src.height - sy;
    }

    // The copy rules: default size, destination clip, then the source clip.
    bool clipForCopy(const Plane &src, const Plane &dst) {
        defaultSize(src);
        clipDestination(0, 0, dst.width, dst.height);
        clipSource(src);
        return !empty();
    }
};

// Runs row(s, d) for each of the area's rows.
template <class RowOp>
void forEachRow(const Plane &src, const Plane &dst, const CopyArea &a, RowOp &&row) {
    const uint8_t *s = src.at(a.sx, a.sy);
    uint8_t *d = dst.at(a.dx, a.dy);
    for (long y = 0; y < a.h; ++y, s += src.step, d += dst.step) row(s, d);
}

// Whether the memory of two planes' rows lies apart.
inline bool planesApart(const Plane &a, const Plane &b) {
    auto span = [](const Plane &p, uintptr_t &low, uintptr_t &high) {
        uintptr_t first = reinterpret_cast<uintptr_t>(p.row(0));
        uintptr_t last = reinterpret_cast<uintptr_t>(p.row(p.height > 0 ? p.height - 1 : 0));
        low = first < last ? first : last;
        high = (first < last ? last : first) + uintptr_t(p.width) * uintptr_t(p.bpp);
    };
    uintptr_t aLow, aHigh, bLow, bHigh;
    span(a, aLow, aHigh);
    span(b, bLow, bHigh);
    return aHigh <= bLow || bHigh <= aLow;
}

// Where a walk over an area's rows starts and how far it steps, in the order
// that walks the destination's memory upwards: the rows of a bottom-up
// destination that are read and written then stream forwards, which the
// caches follow far better. Planes whose memory overlaps keep the top-down
// order.
struct RisingRows {
    const uint8_t *src;
    ptrdiff_t srcStep;
    uint8_t *dst;
    ptrdiff_t dstStep;
};
inline RisingRows risingRows(const Plane &src, const Plane &dst, const CopyArea &a) {
    if (dst.step >= 0 || a.h <= 1 || !planesApart(src, dst))
        return {src.at(a.sx, a.sy), src.step, dst.at(a.dx, a.dy), dst.step};
    return {src.at(a.sx, a.sy + a.h - 1), -src.step, dst.at(a.dx, a.dy + a.h - 1), -dst.step};
}

// As forEachRow, in the order of risingRows.
template <class RowOp>
void forEachRowRising(const Plane &src, const Plane &dst, const CopyArea &a, RowOp &&row) {
    RisingRows r = risingRows(src, dst, a);
    for (long y = 0; y < a.h; ++y, r.src += r.srcStep, r.dst += r.dstStep) row(r.src, r.dst);
}

// Converts n pixels from format S to format D through blue-green-red.
template <class S, class D>
void convertRow(const uint8_t *s, uint8_t *d, long n) {
    for (long x = 0; x < n; ++x, s += S::bytes, d += D::bytes) D::store(d, S::load(s));
}

}  // namespace zt::pixels

#endif
