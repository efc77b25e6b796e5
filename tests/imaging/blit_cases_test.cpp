// The described cases of copies, scales, blends and the disabled look.
#include <climits>
#include <iterator>

#include "imaging_fixture.h"

using BlitCases = ImagingTest;

namespace {

// Reads the four bytes through memcpy, which needs no aligned address. The value is in host byte
// order, so it suits comparing one pixel with another, not picking out channels. The coordinates
// are not checked.
uint32_t softPixel(const ZTBitmap *b, long x, long y) {
    uint32_t v;
    std::memcpy(&v, b->pixels + y * b->bytesPerRow + x * 4, 4);
    return v;
}

// Soft pixels lie in memory as alpha, red, green, blue. The factor 4 ties this to 32-bit bitmaps.
void setSoft(ZTBitmap *b, long x, long y, uint8_t a, uint8_t r, uint8_t g, uint8_t bl) {
    uint8_t *p = b->pixels + y * b->bytesPerRow + x * 4;
    p[0] = a, p[1] = r, p[2] = g, p[3] = bl;
}

// Row 0 is found through firstRowOffset and the next ones through rowStep, so the tests can name a
// pixel by its coordinates without knowing the order in which the rows are stored.
uint8_t *nativeAt(ZTNativeBitmap *b, long x, long y) {
    return b->pixels + b->firstRowOffset + y * b->rowStep + x * b->bytesPerPixel;
}

}  // namespace

// With the destination at column -10, the first ten source columns fall off the left edge.
// Destination column x must show source column x + 10, and the copy shrinks to 90 columns.
TEST_F(BlitCases, CopyWithNegativeDestinationReadsOnlyInsideTheSourceRow) {
    ZTBitmap *s = AllocBitmapZT(100, 100, 32);
    ZTBitmap *d = AllocBitmapZT(100, 100, 32);
    ASSERT_TRUE(s && d);
    // Each pixel encodes its own column and row. Alpha 1 keeps even pixel (0,0) different from the
    // cleared destination.
    for (long y = 0; y < 100; ++y)
        for (long x = 0; x < 100; ++x) setSoft(s, x, y, 1, uint8_t(x), uint8_t(y), 0);
    std::memset(d->pixels, 0, d->byteSize);
    CopyBitmapZT(s, d, 0, 0, 100, 100, -10, 0);
    for (long x = 0; x < 100; ++x) {
        uint32_t v = softPixel(d, x, 50);
        // Column 89 takes source column 99, the last one. Column 90 would need column 100, which
        // is past the row, so it has to keep its zero.
        EXPECT_EQ(v, x < 90 ? softPixel(s, x + 10, 50) : 0u) << x;
    }
    FreeBitmapZT(s);
    FreeBitmapZT(d);
}

TEST_F(BlitCases, WholeBlockCopyAndMismatchedDepths) {
    ZTBitmap *s = AllocBitmapZT(9, 7, 32), *d = AllocBitmapZT(9, 7, 32), *e = AllocBitmapZT(9, 7, 8);
    ASSERT_TRUE(s && d && e);
    std::mt19937 rng(3);
    fillRandom(s, rng);
    std::memset(d->pixels, 0, d->byteSize);
    std::memset(e->pixels, 0, e->byteSize);
    // A width and height of -1 take the whole bitmap.
    CopyBitmapZT(s, d, 0, 0, -1, -1, 0, 0);
    EXPECT_EQ(bytesOf(d), bytesOf(s));
    // A copy from 32 to 8 bits has no conversion and must leave the target as it was: 9 x 7 = 63
    // zero bytes.
    CopyBitmapZT(s, e, 0, 0, -1, -1, 0, 0);
    EXPECT_EQ(bytesOf(e), std::vector<uint8_t>(63, 0));
    for (ZTBitmap *b : {s, d, e}) FreeBitmapZT(b);
}

TEST_F(BlitCases, SixteenAndTwentyFourBitRoundTrip) {
    ZTNativeBitmap *a = AllocNativeBitmapZT(1, 1, 16), *b = AllocNativeBitmapZT(1, 1, 24);
    ASSERT_TRUE(a && b);
    // The word 0x7FFF, low byte first: 31 in each of the three 5-bit channels. Widening shifts by
    // three, 31 << 3 = 248, without filling the low bits.
    a->pixels[0] = 0xFF, a->pixels[1] = 0x7F;
    CopyBitmapZT(a, b, 0, 0, -1, -1, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(b->pixels, b->pixels + 3), (std::vector<uint8_t>{248, 248, 248}));
    // Cleared first, so that the old white cannot pass for the result of the copy back, where 248
    // >> 3 gives 31 again.
    a->pixels[0] = a->pixels[1] = 0;
    CopyBitmapZT(b, a, 0, 0, -1, -1, 0, 0);
    EXPECT_EQ(a->pixels[0] | a->pixels[1] << 8, 0x7FFF);
    FreeBitmapZT(a);
    FreeBitmapZT(b);
}

TEST_F(BlitCases, ConversionsKeepTheFourthByteAndMakeAlphaOpaque) {
    ZTBitmap *s = AllocBitmapZT(1, 1, 32);
    ZTNativeBitmap *n = AllocNativeBitmapZT(1, 1, 32);
    ASSERT_TRUE(s && n);
    // Four different channel values show the reversal: soft 10 20 30 40 becomes native 40 30 20,
    // while the target's own fourth byte 0x77 stays and the source's alpha 0x10 is dropped.
    setSoft(s, 0, 0, 0x10, 0x20, 0x30, 0x40);
    const uint8_t native[4] = {1, 2, 3, 0x77};
    std::memcpy(n->pixels, native, 4);
    CopyBitmapZT(s, n, 0, 0, -1, -1, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(n->pixels, n->pixels + 4), (std::vector<uint8_t>{0x40, 0x30, 0x20, 0x77}));
    // On the way back the native fourth byte is not taken for alpha; the soft pixel gets 0xFF
    // instead.
    CopyBitmapZT(n, s, 0, 0, -1, -1, 0, 0);
    EXPECT_EQ(bytesOf(s), (std::vector<uint8_t>{0xFF, 0x20, 0x30, 0x40}));
    FreeBitmapZT(s);
    FreeBitmapZT(n);
}

TEST_F(BlitCases, ScaleStepsAndNegativeDestinationStart) {
    ZTBitmap *four = AllocBitmapZT(4, 1, 8), *eight = AllocBitmapZT(8, 1, 8);
    ASSERT_TRUE(four && eight);
    for (int i = 0; i < 8; ++i) eight->pixels[i] = uint8_t(10 + i);
    for (int i = 0; i < 4; ++i) four->pixels[i] = uint8_t(i);
    // Four columns over eight give a step of one half, so each source column appears twice.
    ScaleBitmapZT(four, eight, nullptr, nullptr);
    EXPECT_EQ(bytesOf(eight), (std::vector<uint8_t>{0, 0, 1, 1, 2, 2, 3, 3}));
    // Filled again because the upscale has overwritten it. A step of 2 then picks columns 0, 2, 4
    // and 6, with no averaging.
    for (int i = 0; i < 8; ++i) eight->pixels[i] = uint8_t(10 + i);
    ScaleBitmapZT(eight, four, nullptr, nullptr);
    EXPECT_EQ(bytesOf(four), (std::vector<uint8_t>{10, 12, 14, 16}));

    // Clipping the three columns left of the edge must move the source along too: destination
    // column 0 shows source column 3, value 13, and column 3 shows source column 6, value 16.
    ZTRectT<long> src{0, 0, 8, 1}, dst{-3, 0, 8, 1};  // step 0x10000 starting at column -3
    ScaleBitmapZT(eight, four, &src, &dst);
    EXPECT_EQ(bytesOf(four), (std::vector<uint8_t>{13, 14, 15, 16}));
    // An empty destination draws nothing, so the previous result is still there; the width must
    // not be used as a divisor.
    ZTRectT<long> none{0, 0, 0, 1};
    ScaleBitmapZT(eight, four, &src, &none);
    EXPECT_EQ(bytesOf(four), (std::vector<uint8_t>{13, 14, 15, 16}));
    FreeBitmapZT(four);
    FreeBitmapZT(eight);
}

TEST_F(BlitCases, RepeatedRowsOfAnUpscaleKeepEachRowsFourthByte) {
    ZTBitmap *s = AllocBitmapZT(2, 2, 32);
    ZTNativeBitmap *d = AllocNativeBitmapZT(4, 4, 32);
    ASSERT_TRUE(s && d);
    // Opaque red 0x10, green 0x20, blue 0x30, which reads 30 20 10 in native byte order.
    FillBitmapZT(s, 0xFF102030);
    // Every pixel gets its own fourth byte, 0 to 15. Each source row serves two destination rows,
    // and repeating the finished row as plain bytes would carry the first row's fourth bytes into
    // the second.
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 4; ++x) nativeAt(d, x, y)[3] = uint8_t(y * 4 + x);
    ScaleBitmapZT(s, d, nullptr, nullptr);
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 4; ++x) {
            const uint8_t *p = nativeAt(d, x, y);
            EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{0x30, 0x20, 0x10, uint8_t(y * 4 + x)}));
        }
    FreeBitmapZT(s);
    FreeBitmapZT(d);
}

TEST_F(BlitCases, BlendArithmetic) {
    ZTBitmap *s = AllocBitmapZT(3, 1, 32);
    ZTNativeBitmap *d = AllocNativeBitmapZT(3, 1, 32);
    ASSERT_TRUE(s && d);
    // The formula alone would turn a white destination into 255 x 255 >> 8 = 254, so 255 here
    // proves that alpha 0 skips the pixel.
    setSoft(s, 0, 0, 0, 255, 255, 255);    // transparent: unchanged
    setSoft(s, 1, 0, 255, 255, 255, 255);  // opaque 255 gives 254
    setSoft(s, 2, 0, 128, 200, 200, 200);  // (25600 + 12700) >> 8 = 149
    const uint8_t dp[12] = {255, 255, 255, 9, 0, 77, 255, 9, 100, 100, 100, 9};
    std::memcpy(d->pixels, dp, 12);
    AlphaBlendBitmapZT(s, d, 0, 0, -1, -1, 0, 0, nullptr);
    EXPECT_EQ(bytesOf(d), (std::vector<uint8_t>{255, 255, 255, 9, 254, 254, 254, 9, 149, 149, 149, 9}));

    ZTNativeBitmap *d16 = AllocNativeBitmapZT(3, 1, 16);
    ASSERT_NE(d16, nullptr);
    // White in all three 16-bit pixels, 248 per channel once widened.
    for (int i = 0; i < 3; ++i) d16->pixels[2 * i] = 0xFF, d16->pixels[2 * i + 1] = 0x7F;
    AlphaBlendBitmapZT(s, d16, 0, 0, -1, -1, 0, 0, nullptr);
    auto word = [&](int i) { return d16->pixels[2 * i] | d16->pixels[2 * i + 1] << 8; };
    EXPECT_EQ(word(0), 0x7FFF);
    EXPECT_EQ(word(1), 0x7FFF);                       // 255 x 255 >> 11 = 31
    // 25600 + 31496 = 57096, and >> 11 gives 27. The shift joins the blend's 8 bits with the 3
    // bits lost in a 5-bit channel, so nothing is rounded in between.
    EXPECT_EQ(word(2), (27 << 10) | (27 << 5) | 27);  // (200 x 128 + 248 x 127) >> 11
    FreeBitmapZT(d16);
    FreeBitmapZT(s);
    FreeBitmapZT(d);
}

TEST_F(BlitCases, BlendClipAndAlphaCopyBackground) {
    ZTBitmap *s = AllocBitmapZT(4, 4, 32);
    ZTNativeBitmap *d = AllocNativeBitmapZT(4, 4, 24);
    ASSERT_TRUE(s && d);
    FillBitmapZT(s, 0xFFFFFFFF);
    std::memset(d->pixels, 0, d->byteSize);
    // Left, top, width, height: only columns and rows 1 and 2 may change.
    ZTRectT<long> clip{1, 1, 2, 2};
    AlphaBlendBitmapZT(s, d, 0, 0, -1, -1, 0, 0, &clip);
    for (long y = 0; y < 4; ++y)
        for (long x = 0; x < 4; ++x)
            EXPECT_EQ(nativeAt(d, x, y)[1], (x >= 1 && x < 3 && y >= 1 && y < 3) ? 254 : 0) << x << "," << y;

    FillBitmapZT(s, 0x00000000);  // alpha 0 everywhere
    // Alpha 0 leaves the background alone, but still through the formula: 0xFF gives 254 and 0x80
    // gives 128 x 255 >> 8 = 127. Unlike the blend, this never keeps the old destination.
    AlphaCopyBitmapZT(s, d, 0x00FF8000, 0, 0, -1, -1, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(nativeAt(d, 3, 3), nativeAt(d, 3, 3) + 3), (std::vector<uint8_t>{0, 127, 254}));
    AlphaCopyBitmapZT(s, d, 0xFF000001, 0, 0, -1, -1, 0, 0);  // pen 1 of the light scheme
    // The expected blue is 178. Taken as a plain colour, the same argument would have blue 1 and
    // give 0, so this tells the two readings apart.
    EXPECT_EQ(nativeAt(d, 0, 0)[0], 0xB3 * 255 >> 8);
    FreeBitmapZT(s);
    FreeBitmapZT(d);
}

TEST_F(BlitCases, DisabledLookOnEveryKind) {
    ZTBitmap *s = AllocBitmapZT(2, 1, 32);
    ASSERT_NE(s, nullptr);
    setSoft(s, 0, 0, 0x12, 255, 255, 255);
    setSoft(s, 1, 0, 0x34, 0, 0, 0);
    // Channels are pulled towards 134, keeping 0.3 of their distance: 255 gives 134 + 36.3, seen
    // as 170, and 0 gives 134 - 40.2, seen as 94. The alpha bytes stay.
    DisableBitmapZT(s, nullptr);
    EXPECT_EQ(bytesOf(s), (std::vector<uint8_t>{0x12, 170, 170, 170, 0x34, 94, 94, 94}));

    ZTNativeBitmap *n32 = AllocNativeBitmapZT(2, 2, 32);
    ASSERT_NE(n32, nullptr);
    std::memset(n32->pixels, 0xFF, n32->byteSize);
    ZTRectT<long> one{1, 0, 5, 1};  // reaches past the right edge: clipped
    DisableBitmapZT(n32, &one);
    EXPECT_EQ(std::vector<uint8_t>(nativeAt(n32, 1, 0), nativeAt(n32, 1, 0) + 4),
              (std::vector<uint8_t>{170, 170, 170, 0xFF}));
    // The neighbours to the left and below lie outside the rectangle and stay white.
    EXPECT_EQ(nativeAt(n32, 0, 0)[0], 0xFF);
    EXPECT_EQ(nativeAt(n32, 1, 1)[0], 0xFF);

    ZTNativeBitmap *n16 = AllocNativeBitmapZT(1, 1, 16);
    ASSERT_NE(n16, nullptr);
    n16->pixels[0] = 0xFF, n16->pixels[1] = 0x7F;  // 248 in each channel: 134 + 114 x 0.3 = 168
    DisableBitmapZT(n16, nullptr);
    // The channel value 168 goes back to five bits as 168 >> 3 = 21.
    EXPECT_EQ(n16->pixels[0] | n16->pixels[1] << 8, (21 << 10) | (21 << 5) | 21);
    FreeBitmapZT(n16);
    FreeBitmapZT(n32);
    FreeBitmapZT(s);
}

TEST_F(BlitCases, HostileArgumentsStayInsideBothBitmaps) {
    // Under the sanitizers any read or write outside the blocks fails the test.
    ZTBitmap *s = AllocBitmapZT(5, 4, 32);
    ZTBitmap *s8 = AllocBitmapZT(5, 4, 8);
    ZTNativeBitmap *n = AllocNativeBitmapZT(6, 3, 24);
    ZTNativeBitmap *n32 = AllocNativeBitmapZT(6, 3, 32);
    ASSERT_TRUE(s && s8 && n && n32);
    std::mt19937 rng(8);
    fillRandom(s, rng);
    // Sums and differences of these pass the range of long, and LONG_MIN has no positive
    // counterpart, so clipping has to avoid overflow as well as wrong bounds. The shifts by 40
    // need a 64-bit long.
    const long values[] = {LONG_MIN, LONG_MIN / 2, -(1L << 40) - 1, -70000, -1, 0, 1, 3, 70000, 1L << 40, LONG_MAX};
    std::uniform_int_distribution<size_t> any(0, std::size(values) - 1);
    auto v = [&] { return values[any(rng)]; };
    // The fixed seed repeats the same 3000 rounds on each run. No pixel is compared; the calls
    // only have to return without touching foreign memory.
    for (int round = 0; round < 3000; ++round) {
        long a = v(), b = v(), c = v(), d = v(), e = v(), f = v();
        // Source and destination are the same bitmap here, so overlapping areas are covered too.
        CopyBitmapZT(s, s, a, b, c, d, e, f);
        CopyBitmapZT(s8, s8, a, b, c, d, e, f);
        CopyBitmapZT(s, n, a, b, c, d, e, f);
        CopyBitmapZT(n, s, a, b, c, d, e, f);
        CopyBitmapZT(n, n32, a, b, c, d, e, f);
        ZTRectT<long> r1{v(), v(), v(), v()}, r2{v(), v(), v(), v()};
        CopyBitmapZT(n32, n, &r1, a, b, c, d, e, f);
        ScaleBitmapZT(s, s, &r1, &r2);
        ScaleBitmapZT(s8, s8, &r1, &r2);
        ScaleBitmapZT(s, n, &r1, &r2);
        ScaleBitmapZT(n, s, &r1, &r2);
        ScaleBitmapZT(n, n32, &r1, &r2);
        AlphaBlendBitmapZT(s, n, a, b, c, d, e, f, &r1);
        AlphaBlendBitmapZT(s, n32, a, b, c, d, e, f, nullptr);
        AlphaCopyBitmapZT(s, n32, 0x123456, a, b, c, d, e, f);
        DisableBitmapZT(n, &r1);
        DisableBitmapZT(s, &r2);
        FillAlphaRectZT(s, 0x80, &r1);
        // Zeroed so that the write below has a defined colour even if the read stores nothing.
        ZTRGB px{};
        ReadPixelZT(n, a, b, &px);
        WritePixelZT(s, c, d, &px);
    }
    for (ZTBitmap *b : {s, s8}) FreeBitmapZT(b);
    for (ZTNativeBitmap *b : {n, n32}) FreeBitmapZT(b);
}
