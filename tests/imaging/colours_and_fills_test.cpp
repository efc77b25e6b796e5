/*
 * Checks how colour words are resolved, shaded and disabled, and how fills write them into 32-bit
 * and 8-bit bitmaps. Colours pass as 0x00RRGGBB words or as references to a style pen, which are
 * looked up in the style that ZTEnv points to. Several expected values depend on pen 1 being
 * 0xB3B3B3, and some tests overwrite pens in that shared style, so checks that need the initial
 * colours must come before such writes. The fills are checked byte by byte, including the bytes
 * they must leave alone.
 */
#include "imaging_fixture.h"

using Colours = ImagingTest;
using Fills = ImagingTest;

TEST_F(Colours, GetColorResolvesOnlyThePenReferences) {
    // References count from 1 and the array from 0. Each pen gets its own value, so reading a
    // neighbouring pen would fail.
    for (unsigned n = 1; n <= 17; ++n) ZTEnv->style->pens[n - 1] = 0x010000u * n + 0x42;
    for (unsigned n = 1; n <= 17; ++n) EXPECT_EQ(GetColorZT(0xFF000000ul + n), 0x010000ul * n + 0x42) << n;
    // The near misses: number 0, number 18, a plain colour, all bits set, and a valid reference
    // with extra bits above the low 32, which needs a 64-bit unsigned long.
    for (unsigned long w : {0xFF000000ul, 0xFF000012ul, 0x00123456ul, 0xFFFFFFFFul, 0x12FF000001ul})
        EXPECT_EQ(GetColorZT(w), w);
}

TEST_F(Colours, ShadeRoundsClampsAndDropsTheTopByte) {
    struct Case {
        unsigned long colour;
        double factor;
        unsigned long expected;
    } cases[] = {
        {0x00808080, 0.5, 0x00404040},  {0x00FF0000, 2.0, 0x00FF0000}, {0xFF102030, 1.0, 0x00102030},
        {0x00010101, 0.5, 0x00010101},  // 0.5 rounds away from zero
        {0x00FFFFFF, -1.0, 0},          {0x00FFFFFF, 1e300, 0x00FFFFFF},
        {0x00FFFFFF, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // Each channel is scaled separately, rounded and held to 0..255: 0x80 x 0.5 gives 0x40, 255 x
    // 2 stays 255, and a NaN factor gives 0.
    for (const Case &c : cases) EXPECT_EQ(ShadeColorZT(c.colour, c.factor), c.expected) << std::hex << c.colour;
    EXPECT_EQ(ShadeColorZT(0xFF000001, 1.0), 0xB3B3B3u);  // a pen reference is resolved first
}

TEST_F(Colours, DisabledColourKeepsThirtyPercentOfItsDistance) {
    EXPECT_EQ(ShadeColorZT(0xFF000001, 0.75), 0x868686u);
    // The base is 134, pen 1 at 0.75 (179 x 0.75 = 134.25). Black lies 134 below it and 30% of
    // that truncates to 40, giving 94 = 0x5E. White gives 134 + 36 = 170 = 0xAA.
    EXPECT_EQ(DisableColorZT(0x000000), 0x5E5E5Eu);
    EXPECT_EQ(DisableColorZT(0xFFFFFF), 0xAAAAAAu);
    EXPECT_EQ(DisableColorZT(0xFF0000), 0xAA5E5Eu);
    // A pen reference is not resolved: its own low bytes are the colour.
    EXPECT_EQ(DisableColorZT(0xFF000001), 0x5E5E5Fu);  // blue 1: 134 - 39
    ZTEnv->style->pens[0] = 0x000000;
    EXPECT_EQ(DisableColorZT(0xFFFFFF), 0x4C4C4Cu);  // 255 x 0.3 truncated
}

TEST_F(Fills, FillBitmapAndFillColorOnThirtyTwoBits) {
    ZTBitmap *b = AllocBitmapZT(3, 2, 32);
    ASSERT_NE(b, nullptr);
    FillBitmapZT(b, 0x00FF8040);
    // Bytes lie in the order alpha, red, green, blue, and a plain fill writes the word's top byte
    // as alpha.
    for (uint32_t i = 0; i < b->byteSize; i += 4) {
        EXPECT_EQ(b->pixels[i], 0x00);
        EXPECT_EQ(b->pixels[i + 1], 0xFF);
        EXPECT_EQ(b->pixels[i + 2], 0x80);
        EXPECT_EQ(b->pixels[i + 3], 0x40);
    }
    // The order shows that each call keeps the other's bytes: alpha is set first and must survive
    // the colour fill.
    FillAlphaZT(b, 0x77);
    FillColorZT(b, 0xFF000001);  // pen 1, light scheme
    for (uint32_t i = 0; i < b->byteSize; i += 4)
        EXPECT_EQ(std::vector<uint8_t>(b->pixels + i, b->pixels + i + 4),
                  (std::vector<uint8_t>{0x77, 0xB3, 0xB3, 0xB3}));
    FreeBitmapZT(b);
}

TEST_F(Fills, EightBitFills) {
    ZTBitmap *b = AllocBitmapZT(7, 3, 8);
    ASSERT_NE(b, nullptr);
    // An 8-bit bitmap takes the low byte of the word; the alpha and colour fills after it must
    // change nothing.
    FillBitmapZT(b, 0x123456AB);
    EXPECT_EQ(bytesOf(b), std::vector<uint8_t>(21, 0xAB));
    FillAlphaZT(b, 0x01);
    FillColorZT(b, 0x00FFFFFF);
    EXPECT_EQ(bytesOf(b), std::vector<uint8_t>(21, 0xAB));
    FreeBitmapZT(b);
}

TEST_F(Fills, AlphaRectangleIsClippedToTheBitmap) {
    ZTBitmap *b = AllocBitmapZT(4, 3, 32);
    ASSERT_NE(b, nullptr);
    std::memset(b->pixels, 0, b->byteSize);
    // Only columns 2 and 3 of rows 1 and 2 lie inside the bitmap, so four pixels change.
    ZTRectT<long> r{2, 1, 10, 10};
    FillAlphaRectZT(b, 0x1C8, &r);  // the low byte
    for (long y = 0; y < 3; ++y)
        for (long x = 0; x < 4; ++x) {
            const uint8_t *p = b->pixels + y * 16 + x * 4;
            EXPECT_EQ(p[0], (x >= 2 && y >= 1) ? 0xC8 : 0) << x << "," << y;
            EXPECT_EQ(p[1] | p[2] | p[3], 0);
        }
    // Ends at -2 on both axes, so it misses the bitmap entirely.
    ZTRectT<long> outside{-5, -5, 3, 3};
    FillAlphaRectZT(b, 0xFF, &outside);
    FillAlphaRectZT(b, 0xFF, nullptr);
    FillAlphaRectZT(nullptr, 0xFF, &r);
    EXPECT_EQ(b->pixels[0], 0);

    ZTBitmap *m = AllocBitmapZT(3, 2, 8);
    ASSERT_NE(m, nullptr);
    std::memset(m->pixels, 0, m->byteSize);
    ZTRectT<long> one{1, 1, 1, 1};
    // Pixel (1, 1) is byte 1 * 3 + 1 = 4: at 8 bits the alpha fill writes the pixel itself.
    FillAlphaRectZT(m, 9, &one);
    EXPECT_EQ(bytesOf(m), (std::vector<uint8_t>{0, 0, 0, 0, 9, 0}));
    FreeBitmapZT(m);
    FreeBitmapZT(b);
}
