// Pixel geometry of the software raster.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/raster.h"
#include "raster_bitmap.h"

using zt::test::TestBitmap;
namespace raster = zt::raster;

namespace {

// The tests drawing with this colour create their bitmaps at 32 bits. Those that also run at 16
// bits use channel values that are multiples of 8.
constexpr uint32_t Ink = 0x00FF0000;   // survives 16-bit rounding exactly: 0xF8 would not be 0xFF
constexpr uint32_t Paper = 0x00000000;

// The parameter is the bitmap's depth in bits per pixel, so each TEST_P on this fixture runs once
// per depth.
class RasterDepth : public ::testing::TestWithParam<int> {};

TEST_P(RasterDepth, FillRectCoversRightAndBottomExclusive) {
    TestBitmap b(20, 20, GetParam());
    raster::Target t = b.target();
    // The low three bits of 0xF8 are zero, so the colour fits in five bits per channel and can be
    // compared without tolerance at 16 bits too. Columns and rows 0 to 9 give 10 * 10 = 100
    // pixels.
    raster::fillRect(t, 0, 0, 10, 10, 0x00F80000);
    EXPECT_EQ(b.count(0x00F80000), 100);
    EXPECT_EQ(b.at(9, 9), 0x00F80000u);
    EXPECT_EQ(b.at(10, 9), 0u);
    EXPECT_EQ(b.at(9, 10), 0u);
}

TEST_P(RasterDepth, TopRowIsTheLastStrideOfTheBlock) {
    TestBitmap b(3, 2, GetParam());
    raster::Target t = b.target();
    // All three channels are set, so the pixel's first byte is nonzero whatever the channel order
    // or depth.
    raster::setPixel(t, 0, 0, 0x00F8F8F8);
    ZTNativeBitmap *n = b.get();
    // rowStep is negative in a bottom-up bitmap, so negating it gives the bytes per row, padding
    // included. With two rows, offset 0 is the bottom row and offset stride the top one.
    long stride = -n->rowStep;
    EXPECT_NE(n->pixels[stride], 0);  // top row lives in the second stride
    EXPECT_EQ(n->pixels[0], 0);
}

TEST_P(RasterDepth, CopyConvertsBetweenDepths) {
    // Red and green differ, so swapped channels would show, and both values are multiples of 8 to
    // survive a 16-bit source.
    TestBitmap source(4, 4, GetParam(), 0x00F80800);
    TestBitmap dest(8, 8, 32);
    raster::Target t = dest.target();
    // The arguments are the source x, y, width and height, then the same four for the destination.
    // The copy lands on columns and rows 2 to 5, which makes (6, 6) the first pixel past its
    // corner.
    raster::copyBitmap(t, source.get(), 0, 0, 4, 4, 2, 2, 4, 4);
    EXPECT_EQ(dest.count(0x00F80800), 16);
    EXPECT_EQ(dest.at(2, 2), 0x00F80800u);
    EXPECT_EQ(dest.at(6, 6), 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, RasterDepth, ::testing::Values(16, 24, 32));

TEST(Raster, FrameRectIsOnePixelInside) {
    TestBitmap b(6, 5, 32);
    raster::Target t = b.target();
    // Right and bottom are exclusive here as well: the frame runs along columns 1 and 4 and rows 1
    // and 3, leaving the two pixels between them untouched.
    raster::frameRect(t, 1, 1, 5, 4, Ink);
    EXPECT_EQ(b.picture(Ink),
              "......\n"
              ".####.\n"
              ".#..#.\n"
              ".####.\n"
              "......\n");
}

TEST(Raster, LineLeavesOutItsEndPoint) {
    TestBitmap b(8, 1, 32);
    raster::Target t = b.target();
    // Sets columns 0 to 4. The bitmap is wider than the line, so a pixel set at column 5 or beyond
    // would raise the count.
    raster::drawLine(t, 0, 0, 5, 0, Ink);
    EXPECT_EQ(b.count(Ink), 5);
    raster::drawLine(t, 5, 0, 6, 0, Ink);  // how drawing contexts set the end point too
    EXPECT_EQ(b.count(Ink), 6);
}

struct LineCase {
    // End points in bitmap coordinates. The second one is the point the line leaves out.
    long x1, y1, x2, y2;
    // Four rows of five characters from the top down, each ended by a newline, with # where the
    // pixel has the line's colour.
    const char *picture;
};

class RasterLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(RasterLines, Pixels) {
    const LineCase &c = GetParam();
    TestBitmap b(5, 4, 32);
    raster::Target t = b.target();
    raster::drawLine(t, c.x1, c.y1, c.x2, c.y2, Ink);
    EXPECT_EQ(b.picture(Ink), c.picture);
}

// The first two cases run the same row in opposite directions and lose opposite ends. In the 4 by
// 2 case the row offsets are 3/8, 7/8, 11/8 and 15/8 in integer division, so 0, 0, 1, 1. Equal end
// points give zero steps and no pixel.
INSTANTIATE_TEST_SUITE_P(Shapes, RasterLines,
                         ::testing::Values(LineCase{0, 0, 4, 0, "####.\n.....\n.....\n.....\n"},
                                           LineCase{4, 0, 0, 0, ".####\n.....\n.....\n.....\n"},
                                           LineCase{0, 0, 0, 3, "#....\n#....\n#....\n.....\n"},
                                           LineCase{0, 0, 3, 3, "#....\n.#...\n..#..\n.....\n"},
                                           LineCase{0, 0, 4, 2, "##...\n..##.\n.....\n.....\n"},
                                           LineCase{2, 2, 2, 2, ".....\n.....\n.....\n.....\n"}),
                         [](const ::testing::TestParamInfo<LineCase> &info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // picture cannot serve as one; the index gives Line0, Line1 and so
                             // on.
                             return "Line" + std::to_string(info.index);
                         });

TEST(Raster, FarAwayLinesEndAtOnce) {
    TestBitmap b(10, 10, 32);
    raster::Target t = b.target();
    // The distance between these ends does not fit in a long, and walking it pixel by pixel would
    // never finish. The visible part must still be the whole of row 5, ten pixels.
    raster::drawLine(t, LONG_MIN, 5, LONG_MAX, 5, Ink);
    EXPECT_EQ(b.count(Ink), 10);
    // Here x stays far left of the bitmap while y passes through its rows, so the count must
    // remain at 10.
    raster::drawLine(t, -2000000000, -2000000000, -1999999000, 2000000000, Ink);
    EXPECT_EQ(b.count(Ink), 10);
}

// Every line, clipped or not, sets exactly the pixels of the rounding rule:
// step i of the major axis is offset (2 i |minor| + steps - 1) / (2 steps)
// along the minor one, the end point left out; and the changed rectangle is
// the box of those pixels.
TEST(Raster, LinesFollowTheRoundingRuleEverywhere) {
    constexpr long W = 23, H = 17;
    // A fixed seed makes each run draw the same lines, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&](long lo, long hi) {
        seed = seed * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat quickly, so they are shifted out before the
        // remainder. Both bounds are included: next(-2, 8) yields one of 11 values.
        return lo + long((seed >> 8) % uint32_t(hi - lo + 1));
    };
    for (int n = 0; n < 3000; ++n) {
        // The ranges reach past all four sides of the 23 by 17 bitmap, so lines may enter, leave,
        // cross or miss it.
        long x1 = next(-30, 50), y1 = next(-30, 45), x2 = next(-30, 50), y2 = next(-30, 45);
        // When n is a multiple of 35 both assignments apply and the line shrinks to a point, which
        // must draw nothing.
        if (n % 5 == 0) y2 = y1;  // horizontal and vertical lines take their own path
        if (n % 7 == 0) x2 = x1;
        TestBitmap b(W, H, 32);
        raster::Target t = b.target();
        // The edges may lie up to two pixels outside the bitmap. The expectation below reads the
        // clip stored in the target, not this array, and indexes its pixel vector by it, so it
        // relies on setClip cutting the rectangle to the bitmap.
        long clip[4] = {next(-2, 8), next(-2, 6), next(10, W + 2), next(8, H + 2)};
        raster::setClip(t, clip[0], clip[1], clip[2], clip[3]);
        // A fresh empty rectangle for each line, so that its box holds nothing from earlier ones.
        ZTRectT<long> changed{};
        t.changed = &changed;
        raster::drawLine(t, x1, y1, x2, y2, Ink);

        std::string expected;
        long dx = x2 - x1, dy = y2 - y1, adx = std::labs(dx), ady = std::labs(dy), steps = std::max(adx, ady);
        std::vector<bool> set(size_t(W * H), false);
        // The box starts inside out; right exceeds left only after a pixel has been recorded.
        long left = W, top = H, right = 0, bottom = 0;
        for (long i = 0; i < steps; ++i) {
            bool xMajor = adx >= ady;
            long offset = (2 * i * (xMajor ? ady : adx) + steps - 1) / (2 * steps);
            long x = xMajor ? x1 + (dx < 0 ? -i : i) : x1 + (dx < 0 ? -offset : offset);
            long y = xMajor ? y1 + (dy < 0 ? -offset : offset) : y1 + (dy < 0 ? -i : i);
            // A clipped step is skipped without restarting the count, so the visible pixels are
            // the ones the whole line would have had.
            if (x < t.clipLeft || x >= t.clipRight || y < t.clipTop || y >= t.clipBottom) continue;
            set[size_t(y * W + x)] = true;
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x + 1), bottom = std::max(bottom, y + 1);
        }
        for (long y = 0; y < H; ++y) {
            for (long x = 0; x < W; ++x) expected += set[size_t(y * W + x)] ? '#' : '.';
            expected += '\n';
        }
        // Adds the end points to any failure message, since the loop index alone does not tell
        // which line was drawn.
        SCOPED_TRACE(::testing::Message() << "line " << x1 << "," << y1 << " to " << x2 << "," << y2);
        ASSERT_EQ(b.picture(Ink), expected);
        if (right > left) {
            EXPECT_EQ(changed.x, left);
            EXPECT_EQ(changed.y, top);
            EXPECT_EQ(changed.width, right - left);
            EXPECT_EQ(changed.height, bottom - top);
        } else {
            // Where nothing was visible, one empty dimension is enough; the position is left
            // unchecked.
            EXPECT_TRUE(changed.width <= 0 || changed.height <= 0);
        }
    }
}

TEST(Raster, PolylineSetsEachJointOnce) {
    TestBitmap b(5, 5, 32);
    raster::Target t = b.target();
    long points[] = {0, 0, 4, 0, 4, 4};
    // The count is in points, not in numbers. Each segment leaves out its end and the next one
    // starts there, so the joint (4, 0) comes from the second segment and the last point (4, 4)
    // stays clear.
    raster::drawPolyline(t, points, 3, Ink);
    EXPECT_EQ(b.picture(Ink),
              "#####\n"
              "....#\n"
              "....#\n"
              "....#\n"
              ".....\n");
}

TEST(Raster, PolygonFillExcludesRightAndBottomEdges) {
    TestBitmap b(12, 12, 32);
    raster::Target t = b.target();
    long square[] = {1, 1, 11, 1, 11, 11, 1, 11};
    // Vertices 1 and 11 enclose columns and rows 1 to 10, hence 100 pixels, with (10, 10) the last
    // one inside.
    raster::fillPolygon(t, square, 4, Ink);
    EXPECT_EQ(b.count(Ink), 100);
    EXPECT_EQ(b.at(1, 1), Ink);
    EXPECT_EQ(b.at(10, 10), Ink);
    EXPECT_EQ(b.at(11, 10), Paper);
    EXPECT_EQ(b.at(10, 11), Paper);
}

TEST(Raster, PolygonFillIsEvenOdd) {
    // Two nested squares traced as one polygon: the inner one is a hole under even-odd.
    TestBitmap b(10, 10, 32);
    raster::Target t = b.target();
    // The path closes the outer square at (0, 0), crosses to (3, 3), traces the inner square and
    // closes back along the same diagonal. The two crossings cancel, so only the hole remains,
    // columns and rows 3 to 6, or 16 pixels.
    long ring[] = {0, 0, 10, 0, 10, 10, 0, 10, 0, 0, 3, 3, 3, 7, 7, 7, 7, 3, 3, 3};
    raster::fillPolygon(t, ring, 10, Ink);
    EXPECT_EQ(b.at(1, 1), Ink);
    EXPECT_EQ(b.at(5, 5), Paper);
    EXPECT_EQ(b.count(Ink), 100 - 16);
}

TEST(Raster, TriangleRows) {
    TestBitmap b(7, 4, 32);
    raster::Target t = b.target();
    // Rows follow from pixel centres. At y = 0.5 the sides stand at x = 0.5 and 5.5; the left one
    // is included and the right one not, so centres 0.5 to 4.5 are filled, columns 0 to 4.
    long triangle[] = {0, 0, 6, 0, 3, 3};
    raster::fillPolygon(t, triangle, 3, Ink);
    EXPECT_EQ(b.picture(Ink),
              "#####..\n"
              ".###...\n"
              "..#....\n"
              ".......\n");
}

TEST(Raster, EllipseStaysInsideItsRectangleAndIsSymmetric) {
    TestBitmap b(16, 12, 32);
    raster::Target t = b.target();
    uint32_t fill = 0x0000FF00;
    // Outline and fill colours are passed by pointer, and a null pointer leaves that part out, as
    // the next test does with the fill.
    raster::drawEllipse(t, 2, 1, 14, 11, &Ink, &fill);
    for (long y = 0; y < 12; ++y)
        for (long x = 0; x < 16; ++x) {
            // The rectangle spans 12 columns and 10 rows. Both are even, so the axes of symmetry
            // fall between pixels and each pixel has a distinct mirror image.
            bool in = x >= 2 && x < 14 && y >= 1 && y < 11;
            if (!in) {
                EXPECT_EQ(b.at(x, y), Paper) << x << "," << y;
            }
            EXPECT_EQ(b.at(x, y), b.at(15 - x, y)) << x << "," << y;   // mirrored left-right around x = 7.5
            EXPECT_EQ(b.at(x, y), b.at(x, 11 - y)) << x << "," << y;   // and top-bottom around y = 5.5
        }
    // The widest row and column touch the rectangle's edges; corners stay clear.
    EXPECT_EQ(b.at(2, 5), Ink);
    EXPECT_EQ(b.at(13, 6), Ink);
    EXPECT_EQ(b.at(8, 1), Ink);
    EXPECT_EQ(b.at(2, 1), Paper);
    EXPECT_EQ(b.at(8, 5), fill);
}

TEST(Raster, EllipseOutlineIsClosed) {
    TestBitmap b(21, 13, 32);
    raster::Target t = b.target();
    raster::drawEllipse(t, 0, 0, 21, 13, &Ink, nullptr);
    // Flood the outside from a corner; the inside must stay unreached.
    std::vector<char> seen(21 * 13, 0);
    std::vector<std::pair<long, long>> stack{{0, 0}};
    while (!stack.empty()) {
        auto [x, y] = stack.back();
        stack.pop_back();
        // The bounds are tested before the index is formed. Spreading to four neighbours only, the
        // flood cannot slip between outline pixels that touch at a corner, so such an outline
        // still counts as closed.
        if (x < 0 || y < 0 || x >= 21 || y >= 13 || seen[size_t(y * 21 + x)] || b.at(x, y) == Ink) continue;
        seen[size_t(y * 21 + x)] = 1;
        stack.insert(stack.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
    }
    // Column 10, row 6 is the middle of the 21 by 13 ellipse.
    EXPECT_FALSE(seen[size_t(6 * 21 + 10)]);
}

TEST(Raster, TinyEllipses) {
    TestBitmap b(4, 4, 32);
    raster::Target t = b.target();
    // Right and bottom are exclusive, so this rectangle holds exactly one pixel.
    raster::drawEllipse(t, 1, 1, 2, 2, &Ink, nullptr);
    EXPECT_EQ(b.count(Ink), 1);
    raster::drawEllipse(t, 0, 0, 0, 4, &Ink, nullptr);  // empty rectangle
    EXPECT_EQ(b.count(Ink), 1);
}

TEST(Raster, ClipLimitsEveryOperation) {
    TestBitmap b(10, 10, 32);
    raster::Target t = b.target();
    raster::setClip(t, 2, 2, 5, 5);
    raster::fillRect(t, 0, 0, 10, 10, Ink);
    // The clip keeps columns and rows 2 to 4 of the fill, 3 * 3 = 9 pixels.
    EXPECT_EQ(b.count(Ink), 9);
    raster::drawLine(t, 0, 8, 9, 8, 0x0000FF00);
    EXPECT_EQ(b.count(0x0000FF00), 0);
    // Starts nonzero to prove that a refused read still writes 0. The point (8, 8) lies within the
    // bitmap but outside the clip.
    uint32_t c = 1;
    EXPECT_FALSE(raster::getPixel(t, 8, 8, &c));
    EXPECT_EQ(c, 0u);
    raster::resetClip(t);
    // With the clip reset, the bitmap itself is the limit, and just its last pixel lies in this
    // rectangle.
    raster::fillRect(t, 9, 9, 100, 100, 0x0000FF00);
    EXPECT_EQ(b.count(0x0000FF00), 1);
}

TEST(Raster, ChangedRectangleGrowsWithWrites) {
    TestBitmap b(20, 20, 32);
    raster::Target t = b.target();
    ZTRectT<long> changed{};
    t.changed = &changed;
    raster::setPixel(t, 3, 4, Ink);
    // Joined with the pixel at (3, 4), the box runs to column 12 and row 15, exclusive: 12 - 3 = 9
    // wide and 15 - 4 = 11 high.
    raster::fillRect(t, 10, 12, 12, 15, Ink);
    EXPECT_EQ(changed.x, 3);
    EXPECT_EQ(changed.y, 4);
    EXPECT_EQ(changed.width, 9);
    EXPECT_EQ(changed.height, 11);
    raster::fillRect(t, 30, 30, 40, 40, Ink);  // nothing written: nothing grows
    EXPECT_EQ(changed.width, 9);
}

TEST(Raster, StretchUsesNearestSamples) {
    TestBitmap source(2, 1, 32);
    raster::Target s = source.target();
    raster::setPixel(s, 0, 0, Ink);
    raster::setPixel(s, 1, 0, 0x000000FF);
    TestBitmap dest(4, 2, 32);
    raster::Target t = dest.target();
    // Doubling both dimensions turns each source pixel into a 2 by 2 block, with no mixed colours
    // at the seam.
    raster::copyBitmap(t, source.get(), 0, 0, 2, 1, 0, 0, 4, 2);
    EXPECT_EQ(dest.picture(Ink), "##..\n##..\n");
    EXPECT_EQ(dest.picture(0x000000FF), "..##\n..##\n");
}

TEST(Raster, CopySkipsWhatLiesOutsideTheSource) {
    TestBitmap source(2, 2, 32, Ink);
    TestBitmap dest(4, 4, 32);
    raster::Target t = dest.target();
    // Destination pixel (x, y) reads source (x - 1, y - 1). Only 1 and 2 map into the 2 by 2
    // source, so the outer ring keeps its background.
    raster::copyBitmap(t, source.get(), -1, -1, 4, 4, 0, 0, 4, 4);
    EXPECT_EQ(dest.picture(Ink), "....\n.##.\n.##.\n....\n");
}

TEST(Raster, CoverageBlendsTowardsTheColour) {
    TestBitmap b(3, 1, 32, 0x00000000);
    raster::Target t = b.target();
    // No, half and full coverage. White over black at 128 of 255 gives channels of 128, or 0x80,
    // while 0 and 255 must be exact.
    uint8_t mask[] = {0, 128, 255};
    raster::blendCoverage(t, 0, 0, mask, 3, 1, 3, 0x00FFFFFF);
    EXPECT_EQ(b.at(0, 0), 0u);
    EXPECT_EQ(b.at(1, 0), 0x00808080u);
    EXPECT_EQ(b.at(2, 0), 0x00FFFFFFu);
}

// The 32-bit blend walks its rows on its own; it must give what the general
// path gives at 24 bits (the same channels, stored alike), clipping included.
TEST(Raster, CoverageBlendAgreesAcrossFullColourDepths) {
    constexpr long W = 37, H = 9;
    uint32_t seed = 777;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int n = 0; n < 40; ++n) {
        TestBitmap wide(W, H, 32), packed(W, H, 24);
        raster::Target a = wide.target(), b = packed.target();
        for (long y = 0; y < H; ++y)
            for (long x = 0; x < W; ++x) {
                // Both bitmaps get the same random background, so any later difference comes from
                // the blend.
                uint32_t c = next() & 0x00FFFFFF;
                raster::setPixel(a, x, y, c);
                raster::setPixel(b, x, y, c);
            }
        // At 41 by 11 the mask is larger than the bitmap, so it overhangs whatever offset is drawn
        // below.
        uint8_t mask[11 * 41];
        for (uint8_t &m : mask) {
            uint32_t r = next() % 4;
            // About a quarter of the values are 0, a quarter 255 and the rest arbitrary, mixing
            // skipped, solid and blended pixels within a row.
            m = r == 0 ? 0 : r == 1 ? 255 : uint8_t(next());
        }
        long cl = long(next() % 5), ct = long(next() % 3);
        raster::setClip(a, cl, ct, W - 2, H - 1);
        raster::setClip(b, cl, ct, W - 2, H - 1);
        long x = long(next() % 12) - 6, y = long(next() % 6) - 3;
        uint32_t colour = next() & 0x00FFFFFF;
        raster::blendCoverage(a, x, y, mask, 41, 11, 41, colour);
        raster::blendCoverage(b, x, y, mask, 41, 11, 41, colour);
        for (long py = 0; py < H; ++py)
            for (long px = 0; px < W; ++px) ASSERT_EQ(wide.at(px, py), packed.at(px, py)) << px << "," << py;
    }
}

// Fills of every width from every start column set exactly their pixels.
TEST(Raster, FillsOfEveryWidthAndOffsetAreExact) {
    for (long x0 = 0; x0 < 5; ++x0)
        for (long width = 1; width <= 70; ++width) {
            // The longest fill ends at column 4 + 70 = 74, so a background pixel always remains to
            // its right to catch an overrun.
            TestBitmap b(80, 1, 32, 0x00123456);
            raster::Target t = b.target();
            raster::fillRect(t, x0, 0, x0 + width, 1, Ink);
            ASSERT_EQ(b.count(Ink), width) << x0 << " " << width;
            ASSERT_EQ(b.at(x0, 0), Ink);
            ASSERT_EQ(b.at(x0 + width - 1, 0), Ink);
            if (x0 > 0) {
                ASSERT_EQ(b.at(x0 - 1, 0), 0x00123456u);
            }
            ASSERT_EQ(b.at(x0 + width, 0), 0x00123456u);
        }
}

TEST(Raster, UnsupportedDepthsDrawNothing) {
    TestBitmap b(4, 4, 32);
    // Only the depth field changes; the memory keeps its 32-bit layout. It must be set before the
    // target is made and put back before count reads the pixels.
    b.get()->depth = 8;
    raster::Target t = b.target();
    raster::fillRect(t, 0, 0, 4, 4, Ink);
    b.get()->depth = 32;
    EXPECT_EQ(b.count(Ink), 0);
}

}  // namespace
