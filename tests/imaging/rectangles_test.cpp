/*
 * Pins down the arithmetic of ZTRectT for long and double, including what is left behind by empty
 * and non-overlapping input. SetRB, Union and Intersect change the rectangle they are called on,
 * so the tests call one and then compare its fields. A width or height that is not above zero
 * makes a rectangle empty.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zt_imaging.h"

using LRect = ZTRectT<long>;
using DRect = ZTRectT<double>;

static void expectRect(const LRect &r, long x, long y, long w, long h) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

TEST(Rectangles, SetRBTakesInclusiveCornersInEitherOrder) {
    struct Case {
        long l, t, r, b, x, y, w, h;
    } cases[] = {
        {0, 0, 9, 9, 0, 0, 10, 10},  {0, 0, 0, 0, 0, 0, 1, 1},    {5, 5, 4, 4, 5, 5, 0, 0},
        {10, 0, 5, 0, 6, 0, 4, 1},   {0, 10, 0, 5, 0, 6, 1, 4},   {-3, -4, 2, 1, -3, -4, 6, 6},
    };
    for (const Case &c : cases) {
        LRect r{};
        // Each extent is far corner minus near corner plus one, and a negative result is flipped
        // to the other side: from 10 to 5 gives -4, so x becomes 10 - 4 = 6 with width 4. From 5
        // to 4 gives 0, an empty rectangle that keeps its corner.
        r.SetRB(c.l, c.t, c.r, c.b);
        SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b);
        expectRect(r, c.x, c.y, c.w, c.h);
    }
    DRect d{};
    // The plus one applies to fractions too: 2.0 - 0.5 + 1 = 2.5.
    d.SetRB(0.5, 0.0, 2.0, 1.0);
    EXPECT_DOUBLE_EQ(d.width, 2.5);
    EXPECT_DOUBLE_EQ(d.height, 2.0);
}

TEST(Rectangles, UnionWithPoints) {
    LRect r{0, 0, 0, 0};
    r.Union(3L, 4L);
    expectRect(r, 3, 4, 1, 1);
    r.Union(6L, 4L);  // a point to the right becomes the right edge itself
    expectRect(r, 3, 4, 3, 1);
    r.Union(1L, 2L);  // a point to the left or above is inside
    expectRect(r, 1, 2, 5, 3);
    LRect negative{5, 5, -2, 3};  // empty: becomes the point
    negative.Union(7L, 8L);
    expectRect(negative, 7, 8, 1, 1);
}

TEST(Rectangles, UnionWithRectangles) {
    LRect empty{1, 2, 0, 5};
    LRect other{9, 9, -1, 4};
    empty.Union(other);  // an empty rectangle copies even an empty other
    expectRect(empty, 9, 9, -1, 4);

    LRect r{0, 0, 10, 10};
    r.Union(LRect{20, 20, 0, 0});
    expectRect(r, 0, 0, 10, 10);
    r.Union(LRect{-5, 5, 10, 20});
    expectRect(r, -5, 0, 15, 25);
}

TEST(Rectangles, IntersectCases) {
    struct Case {
        LRect a, b;
        int result;
        LRect expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, 1, {5, 5, 5, 5}},
        {{5, 5, 10, 10}, {0, 0, 10, 10}, 1, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, 0, {0, 0, 0, 0}},   // touching edges do not overlap
        {{0, 0, 10, 10}, {2, 20, 3, 3}, 0, {2, 0, 0, 0}},   // x moves before the vertical test fails
        {{0, 0, 10, 10}, {2, 2, 0, 3}, 0, {0, 0, 0, 0}},    // empty other
        {{3, 4, 0, 10}, {0, 0, 10, 10}, 0, {3, 4, 0, 0}},   // empty self keeps x and y
        {{0, 0, 10, 10}, {2, 3, 4, 5}, 1, {2, 3, 4, 5}},    // containment
    };
    for (Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.x << "," << c.b.y);
        // Intersect writes into c.a even when it returns 0, so the loop takes its cases by
        // non-const reference.
        EXPECT_EQ(c.a.Intersect(c.b), c.result);
        expectRect(c.a, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }
}

TEST(Rectangles, DoubleRectanglesWithNaNAreEmpty) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A comparison with NaN is false, so emptiness has to mean "not above zero"; a test for width
    // <= 0 would let this rectangle through.
    DRect r{0, 0, nan, 5};
    r.Union(2.0, 3.0);
    EXPECT_DOUBLE_EQ(r.x, 2.0);
    EXPECT_DOUBLE_EQ(r.width, 1.0);

    DRect a{0, 0, 10, 10};
    EXPECT_EQ(a.Intersect(DRect{1, 1, 2, nan}), 0);
    EXPECT_DOUBLE_EQ(a.width, 0.0);

    DRect b{0, 0, 1.5, 1.5};
    EXPECT_EQ(b.Intersect(DRect{1.0, 1.0, 4, 4}), 1);
    EXPECT_DOUBLE_EQ(b.x, 1.0);
    EXPECT_DOUBLE_EQ(b.width, 0.5);
}
