// One-pixel lines. A line steps along its major axis and rounds the minor
// coordinate to the nearest pixel (halves towards the start point); the end
// point itself is left out, so that connected segments set each joint once.
#include <algorithm>

#include "platform/raster/raster_spans.h"

namespace zt::raster {

namespace {

// Coordinates far outside any bitmap are pulled in so that the step
// arithmetic below cannot overflow; such lines are not drawable precisely
// anyway and stay off the bitmap.
constexpr long CoordinateLimit = 1L << 30;

long clampCoordinate(long v) { return std::clamp(v, -CoordinateLimit, CoordinateLimit); }

}  // namespace

void drawLine(Target &target, long x1, long y1, long x2, long y2, uint32_t colour) {
    if (!drawable(target)) return;
    x1 = clampCoordinate(x1);
    y1 = clampCoordinate(y1);
    x2 = clampCoordinate(x2);
    y2 = clampCoordinate(y2);
    long dx = x2 - x1, dy = y2 - y1;
    long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    long sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    long steps = std::max(adx, ady);
    if (steps == 0) return;

    bool xMajor = adx >= ady;
    long major0 = xMajor ? x1 : y1, majorStep = xMajor ? sx : sy;
    long lo = xMajor ? target.clipLeft : target.clipTop, hi = xMajor ? target.clipRight : target.clipBottom;
    // Steps i with major0 + majorStep * i inside [lo, hi).
    long first, last;
    if (majorStep > 0) {
        first = lo - major0;
        last = hi - 1 - major0;
    } else {
        first = major0 - (hi - 1);
        last = major0 - lo;
    }
    first = std::max(first, 0L);
    last = std::min(last, steps - 1);
    if (first > last) return;

    long minorDelta = xMajor ? ady : adx;
    long minor0 = xMajor ? y1 : x1, minorStep = xMajor ? sy : sx;
    // Step i is offset (2 i minorDelta + steps - 1) / (2 steps) along the
    // minor axis. The quotient is divided out once for the first step (the
    // product needs 128 bits) and then carried along: each step adds
    // 2 minorDelta <= 2 steps to the remainder, so it carries at most once.
    using Wide = __int128;
    const long denominator = 2 * steps, increment = 2 * minorDelta;
    Wide start = Wide(2) * first * minorDelta + steps - 1;
    long offset = long(start / denominator), remainder = long(start % denominator);
    if (minorDelta == 0 && xMajor) {
        // Horizontal: one run of the row, every step already inside the clip.
        long y = minor0;
        if (y < target.clipTop || y >= target.clipBottom) return;
        long a = major0 + majorStep * first, b = major0 + majorStep * last;
        long x0 = std::min(a, b), x1 = std::max(a, b) + 1;
        detail::writeSpanUnchecked(target, y, x0, x1, colour);
        detail::noteChanged(target, x0, y, x1, y + 1);
        return;
    }
    long changedLeft = target.clipRight, changedRight = target.clipLeft;
    long changedTop = target.clipBottom, changedBottom = target.clipTop;
    for (long i = first; i <= last; ++i) {
        long major = major0 + majorStep * i, minor = minor0 + minorStep * offset;
        remainder += increment;
        if (remainder >= denominator) {
            remainder -= denominator;
            ++offset;
        }
        long x = xMajor ? major : minor, y = xMajor ? minor : major;
        if (x < target.clipLeft || x >= target.clipRight || y < target.clipTop || y >= target.clipBottom) continue;
        detail::writePixelUnchecked(target.bitmap, x, y, colour);
        changedLeft = std::min(changedLeft, x);
        changedRight = std::max(changedRight, x + 1);
        changedTop = std::min(changedTop, y);
        changedBottom = std::max(changedBottom, y + 1);
    }
    detail::noteChanged(target, changedLeft, changedTop, changedRight, changedBottom);
}

void drawPolyline(Target &target, const long *points, long count, uint32_t colour) {
    if (!points) return;
    for (long i = 1; i < count; ++i)
        drawLine(target, points[2 * i - 2], points[2 * i - 1], points[2 * i], points[2 * i + 1], colour);
}

}  // namespace zt::raster
