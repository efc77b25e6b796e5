/*
 * Tests bitmaps in ordinary memory: which sizes and depths are accepted, and how pixel values turn
 * into bytes and back. The tests allocate with AllocBitmapZT, write through the integer or float
 * calls and look at b->pixels directly, so byte order and rounding are checked apart from the
 * readers. A 32-bit pixel is alpha, red, green, blue; an 8-bit pixel holds a single component.
 */
#include <climits>

#include "imaging_fixture.h"

using SoftwareBitmaps = ImagingTest;

TEST_F(SoftwareBitmaps, AllocationAcceptsDepths32And8AndTheHighPrecisionOnes) {
    struct Case {
        long depth;
        bool made;
        int bytesPerRow;
    } cases[] = {{32, true, 40}, {8, true, 10}, {64, true, 80}, {128, true, 160}, {24, false, 0},
                 {16, false, 0},  {48, false, 0}, {96, false, 0}, {0, false, 0}};
    for (const Case &c : cases) {
        ZTBitmap *b = AllocBitmapZT(10, 10, c.depth);
        SCOPED_TRACE(c.depth);
        ASSERT_EQ(b != nullptr, c.made);
        if (!b) continue;
        EXPECT_EQ(b->width, 10);
        EXPECT_EQ(b->height, 10);
        // Rows are not padded: ten pixels take 10 bytes at depth 8 and 160 at depth 128.
        EXPECT_EQ(b->bytesPerRow, c.bytesPerRow);
        EXPECT_EQ(b->bytesPerPixel, c.depth / 8);
        EXPECT_EQ(b->byteSize, uint32_t(c.bytesPerRow * 10));
        EXPECT_EQ(b->firstRowOffset, 0);
        EXPECT_EQ(b->kind, 0u);
        EXPECT_EQ(b->unitTable, ZTEnv->unitTable);
        EXPECT_EQ(b->sharedHandle, nullptr);
        FreeBitmapZT(b);
    }
}

TEST_F(SoftwareBitmaps, SizesThatDoNotFitTheRecordAreRefused) {
    EXPECT_EQ(AllocBitmapZT(-1, 10, 32), nullptr);
    EXPECT_EQ(AllocBitmapZT(10, -1, 8), nullptr);
    EXPECT_EQ(AllocBitmapZT(65536, 65536, 32), nullptr);  // 16 GiB: the 32-bit byte size would wrap
    // Width times depth, LONG_MAX x 8, would overflow a long.
    EXPECT_EQ(AllocBitmapZT(LONG_MAX, 1, 8), nullptr);
    FreeBitmapZT(static_cast<ZTBitmap *>(nullptr));
}

TEST_F(SoftwareBitmaps, SixteenBitPixelsKeepTheHighByte) {
    ZTBitmap *b = AllocBitmapZT(3, 2, 32);
    ASSERT_NE(b, nullptr);
    ZTRGB in{0x1234, 0xFFFF, 0x0000, 0x8000};
    WritePixelZT(b, 2, 1, &in);
    const uint8_t *p = b->pixels + 1 * b->bytesPerRow + 2 * 4;
    EXPECT_EQ(p[0], 0x80);  // alpha, red, green, blue in memory
    EXPECT_EQ(p[1], 0x12);
    EXPECT_EQ(p[2], 0xFF);
    EXPECT_EQ(p[3], 0x00);
    ZTRGB out{};
    ReadPixelZT(b, 2, 1, &out);
    // The stored byte fills both halves, so 0x12 reads as 0x1212 and 0xFF reaches the full 0xFFFF.
    EXPECT_EQ(out.red, 0x1212);
    EXPECT_EQ(out.green, 0xFFFF);
    EXPECT_EQ(out.blue, 0x0000);
    EXPECT_EQ(out.alpha, 0x8080);
    FreeBitmapZT(b);
}

TEST_F(SoftwareBitmaps, FloatPixelsRoundAndUseTheUnitTable) {
    ZTBitmap *b = AllocBitmapZT(2, 2, 32);
    ASSERT_NE(b, nullptr);
    ZTFloatRGB in{0.5, 1.0, 0.0, 2.0};  // 2.0 keeps the low eight bits of 510
    WriteFloatPixelZT(b, 1, 0, &in);
    const uint8_t *p = b->pixels + 4;
    // Components are scaled by 255 and rounded: 2.0 gives 510 = 0x1FE, of which 0xFE stays, and
    // 0.5 gives 127.5, which becomes 128.
    EXPECT_EQ(p[0], 0xFE);
    EXPECT_EQ(p[1], 128);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(p[3], 0);
    ZTFloatRGB out{};
    ReadFloatPixelZT(b, 1, 0, &out);
    EXPECT_DOUBLE_EQ(out.red, ZTEnv->unitTable[128]);
    EXPECT_DOUBLE_EQ(out.red, 128 * 0.00392156862745098);
    EXPECT_DOUBLE_EQ(out.green, ZTEnv->unitTable[255]);
    EXPECT_DOUBLE_EQ(out.blue, 0.0);

    ZTFloatRGB hostile{std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300, 0};
    // Converting NaN or 1e300 to an integer type is undefined in C++, so the writer must deal with
    // them before the cast; NaN comes out as 0.
    WriteFloatPixelZT(b, 0, 0, &hostile);  // no undefined conversion
    EXPECT_EQ(b->pixels[1], 0);
    FreeBitmapZT(b);
}

TEST_F(SoftwareBitmaps, EightBitPixelsMeetOneComponent) {
    ZTBitmap *b = AllocBitmapZT(4, 1, 8);
    ASSERT_NE(b, nullptr);
    std::memset(b->pixels, 0x11, 4);
    ZTRGB in{0xAB00, 0x2200, 0x3300, 0x4400};
    // At depth 8 the integer writer stores the high byte of red, unlike the float writer further
    // down.
    WritePixelZT(b, 1, 0, &in);
    EXPECT_EQ(bytesOf(b), (std::vector<uint8_t>{0x11, 0xAB, 0x11, 0x11}));

    ZTRGB out{1, 2, 3, 4};
    ReadPixelZT(b, 1, 0, &out);
    EXPECT_EQ(out.red, 0xABAB);
    EXPECT_EQ(out.green, 2);  // the others are left as they were
    EXPECT_EQ(out.blue, 3);
    EXPECT_EQ(out.alpha, 4);

    ZTFloatRGB f{0.0, 0.0, 0.0, 1.0};  // the float writer takes alpha
    WriteFloatPixelZT(b, 2, 0, &f);
    EXPECT_EQ(b->pixels[2], 255);
    ZTFloatRGB fo{9, 9, 9, 9};
    ReadFloatPixelZT(b, 1, 0, &fo);
    EXPECT_DOUBLE_EQ(fo.red, 0xAB * 0.00392156862745098);
    EXPECT_DOUBLE_EQ(fo.alpha, 9);
    FreeBitmapZT(b);
}

TEST_F(SoftwareBitmaps, PointsOutsideTheBitmapAreIgnored) {
    ZTBitmap *b = AllocBitmapZT(2, 2, 32);
    ASSERT_NE(b, nullptr);
    std::memset(b->pixels, 0x5A, b->byteSize);
    ZTRGB in{0, 0, 0, 0};
    // The point (2, 0) would land on offset 8, the first pixel of row 1 and still inside the
    // buffer, so x and y must each be checked against their own limit.
    for (auto [x, y] : {std::pair{-1L, 0L}, {2L, 0L}, {0L, 2L}, {0L, -1L}}) WritePixelZT(b, x, y, &in);
    EXPECT_EQ(bytesOf(b), std::vector<uint8_t>(16, 0x5A));
    ZTRGB out{7, 7, 7, 7};
    ReadPixelZT(b, 5, 5, &out);
    EXPECT_EQ(out.red, 7);
    WritePixelZT(static_cast<ZTBitmap *>(nullptr), 0, 0, &in);
    FreeBitmapZT(b);
}
