// Ellipses and even-odd polygon fills, both decided at pixel centres.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/raster/raster_spans.h"

namespace zt::raster {

namespace {

using Wide = __int128;

// With coordinates held to this range, the products in fillPolygon stay below about 2^65 and fit
// easily in 128 bits.
constexpr long CoordinateLimit = 1L << 30;

long clampCoordinate(long v) { return std::clamp(v, -CoordinateLimit, CoordinateLimit); }

// floor(p / q) for q > 0.
Wide floorDiv(Wide p, Wide q) {
    // C++ division truncates towards zero, so a negative inexact quotient is one too high: -7 / 2
    // gives -3, and the step down makes it -4.
    Wide d = p / q;
    if ((p % q != 0) && (p < 0)) --d;
    return d;
}

// Covered pixels of one row of an ellipse: [left, right] inclusive, or empty.
struct Span {
    // The defaults make a fresh span empty, which is what row() returns for rows outside the
    // ellipse.
    long left = 1, right = 0;
    bool empty() const { return right < left; }
};

// Works out any row of the ellipse on its own, without state from earlier rows, so the neighbours
// of a row can be asked for freely. The rectangle must not be empty, since row() divides by the
// vertical radius.
class EllipseRows {
public:
    EllipseRows(long left, long top, long right, long bottom)
        : top_(top), bottom_(bottom), cx_((double(left) + double(right)) / 2.0),
          cy_((double(top) + double(bottom)) / 2.0), rx_((double(right) - double(left)) / 2.0),
          ry_((double(bottom) - double(top)) / 2.0) {}

    // Solves the ellipse equation at the row's centre line. For the rectangle 0, 0, 4, 4, row 0
    // has ny = -0.75 and a half width of about 1.32, so it covers pixels 1 to 2; row 1 covers 0 to
    // 3.
    Span row(long y) const {
        Span span;
        if (y < top_ || y >= bottom_) return span;
        double ny = (double(y) + 0.5 - cy_) / ry_;
        double q = 1.0 - ny * ny;
        if (q < 0) return span;
        // A tiny allowance keeps pixel centres that lie on the curve inside.
        double half = rx_ * std::sqrt(q) + 1e-9;
        span.left = long(std::ceil(cx_ - half - 0.5));
        span.right = long(std::floor(cx_ + half - 0.5));
        return span;
    }

private:
    long top_, bottom_;
    double cx_, cy_, rx_, ry_;
};

}  // namespace

void drawEllipse(Target &target, long left, long top, long right, long bottom, const uint32_t *outline,
                 const uint32_t *fill) {
    if (!drawable(target) || (!outline && !fill)) return;
    left = clampCoordinate(left);
    top = clampCoordinate(top);
    right = clampCoordinate(right);
    bottom = clampCoordinate(bottom);
    if (right <= left || bottom <= top) return;
    EllipseRows rows(left, top, right, bottom);
    // Only the drawn rows are clipped. Neighbouring rows are still computed beyond the clip, so no
    // false outline appears along its edge.
    long y0 = std::max(top, target.clipTop), y1 = std::min(bottom, target.clipBottom);
    for (long y = y0; y < y1; ++y) {
        Span here = rows.row(y);
        if (here.empty()) continue;
        if (!outline) {
            detail::writeSpan(target, y, here.left, here.right + 1, *fill);
            continue;
        }
        // Interior: covered here and in both neighbouring rows, and not at the row's ends.
        Span above = rows.row(y - 1), below = rows.row(y + 1);
        long innerLeft = here.left + 1, innerRight = here.right - 1;
        // The first and last covered rows lack a neighbour, so they are outline from end to end.
        if (above.empty() || below.empty()) {
            innerLeft = 1;
            innerRight = 0;
        } else {
            // In row 1 of the 4 by 4 ellipse, row 0 above limits the interior to pixels 1 to 2,
            // leaving 0 and 3 as outline.
            innerLeft = std::max({innerLeft, above.left, below.left});
            innerRight = std::min({innerRight, above.right, below.right});
        }
        if (innerRight < innerLeft) {
            detail::writeSpan(target, y, here.left, here.right + 1, *outline);
            continue;
        }
        detail::writeSpan(target, y, here.left, innerLeft, *outline);
        // Without a fill colour the interior keeps what the target held.
        if (fill) detail::writeSpan(target, y, innerLeft, innerRight + 1, *fill);
        detail::writeSpan(target, y, innerRight + 1, here.right + 1, *outline);
    }
}

// For each row, collects where the edges cross its centre line, sorts the crossings and fills
// between the first and second, third and fourth, and so on. The last point joins back to the
// first, so callers need not repeat it.
void fillPolygon(Target &target, const long *points, long count, uint32_t colour) {
    if (!drawable(target) || !points || count < 3) return;
    std::vector<long> xs(static_cast<size_t>(count)), ys(static_cast<size_t>(count));
    long minY = CoordinateLimit, maxY = -CoordinateLimit;
    for (long i = 0; i < count; ++i) {
        xs[size_t(i)] = clampCoordinate(points[2 * i]);
        ys[size_t(i)] = clampCoordinate(points[2 * i + 1]);
        minY = std::min(minY, ys[size_t(i)]);
        maxY = std::max(maxY, ys[size_t(i)]);
    }
    long y0 = std::max(minY, target.clipTop), y1 = std::min(maxY, target.clipBottom);
    std::vector<long> bounds;
    bounds.reserve(size_t(count));
    for (long y = y0; y < y1; ++y) {
        bounds.clear();
        for (long i = 0; i < count; ++i) {
            long j = (i + 1) % count;
            long ax = xs[size_t(i)], ay = ys[size_t(i)], bx = xs[size_t(j)], by = ys[size_t(j)];
            if (ay == by) continue;
            // Edges are turned to run downwards, which keeps the divisor positive for floorDiv and
            // gives the same crossing whichever way the edge was listed.
            if (ay > by) {
                std::swap(ax, bx);
                std::swap(ay, by);
            }
            // Counting the upper end but not the lower one means a vertex between two descending
            // edges is counted once, and a closed outline yields an even number of crossings.
            if (y < ay || y >= by) continue;
            // The edge crosses the row's centre line at x = ax + (y + 0.5 - ay)(bx - ax)/(by - ay);
            // the first pixel whose centre lies at or right of it is ceil(x - 0.5).
            Wide d = Wide(2) * (by - ay);
            // p / q is x - 0.5 as an exact fraction. For the edge (0,0)-(4,4) at y = 1, d is 8, p
            // is 16 and q is 16, so the bound is pixel 1, whose centre lies exactly on the edge.
            Wide p = Wide(2) * ax * d + Wide(2) * (Wide(2) * y + 1 - Wide(2) * ay) * (bx - ax) - d;
            Wide q = Wide(2) * d;
            // The ceiling is taken as the negated floor of the negated fraction.
            bounds.push_back(long(-floorDiv(-p, q)));
        }
        std::sort(bounds.begin(), bounds.end());
        // The second bound of a pair is exclusive, so shapes sharing an edge neither overlap nor
        // leave a gap; equal bounds draw nothing.
        for (size_t k = 0; k + 1 < bounds.size(); k += 2)
            detail::writeSpan(target, y, bounds[k], bounds[k + 1], colour);
    }
}

}  // namespace zt::raster
