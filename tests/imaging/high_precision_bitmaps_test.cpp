// Bitmaps of depth 64 (16-bit red, green, blue, alpha) and 128 (the same as
// floats): exact pixels, copies and scales between equal depths, and every
// other operation leaving them alone.
#include <cstring>
#include <vector>

#include "imaging_fixture.h"

namespace {

using HighPrecision = ImagingTest;

// Owns one bitmap, so the block is freed even when a failed ASSERT leaves the test early.
struct Bitmap {
    ZTBitmap *b;
    explicit Bitmap(long w, long h, long depth) : b(AllocBitmapZT(w, h, depth)) {}
    ~Bitmap() { FreeBitmapZT(b); }
    // Copies the whole block, row padding included, so a snapshot taken before an operation
    // doesn't change with it.
    std::vector<uint8_t> bytes() const { return {b->pixels, b->pixels + b->byteSize}; }
};

TEST_F(HighPrecision, PixelsKeepTheirValues) {
    Bitmap wide(3, 2, 64);
    ASSERT_NE(wide.b, nullptr);
    // Each value would be damaged by a trip through 8 bits: 0x1234 would lose its low byte and
    // 0x0001 would become 0.
    ZTRGB in{0x1234, 0xFFFF, 0x0001, 0x8001}, out{};
    WritePixelZT(wide.b, 2, 1, &in);
    ReadPixelZT(wide.b, 2, 1, &out);
    EXPECT_EQ(out.red, 0x1234);
    EXPECT_EQ(out.green, 0xFFFF);
    EXPECT_EQ(out.blue, 0x0001);
    EXPECT_EQ(out.alpha, 0x8001);
    uint16_t stored[4];
    // Row 1 starts bytesPerRow into the block and column 2 lies 2 * 8 bytes further, which checks
    // the stored layout without going through ReadPixelZT.
    std::memcpy(stored, wide.b->pixels + wide.b->bytesPerRow + 2 * 8, 8);  // red, green, blue, alpha
    EXPECT_EQ(stored[0], 0x1234);
    EXPECT_EQ(stored[3], 0x8001);

    Bitmap floats(3, 2, 128);
    ASSERT_NE(floats.b, nullptr);
    // 1.5, -0.25 and 0.75 are exact in binary, but 0.1 is not, so blue comes back as the nearest
    // float widened to double.
    ZTFloatRGB f{1.5, -0.25, 0.1, 0.75}, g{};
    WriteFloatPixelZT(floats.b, 1, 1, &f);
    ReadFloatPixelZT(floats.b, 1, 1, &g);
    EXPECT_EQ(g.red, 1.5);
    EXPECT_EQ(g.green, -0.25);
    EXPECT_EQ(g.blue, double(0.1f));
    EXPECT_EQ(g.alpha, 0.75);
    // The 16-bit view of floats clamps; the float view of 16-bit values is v / 65535.
    ReadPixelZT(floats.b, 1, 1, &out);
    // Red was written as 1.5 and green as -0.25, so they end at the two limits of the 16-bit
    // range.
    EXPECT_EQ(out.red, 0xFFFF);
    EXPECT_EQ(out.green, 0);
    ReadFloatPixelZT(wide.b, 2, 1, &g);
    EXPECT_EQ(g.red, 0x1234 / 65535.0);
}

TEST_F(HighPrecision, CopiesAndScalesBetweenEqualDepths) {
    for (long depth : {64L, 128L}) {
        SCOPED_TRACE(depth);
        Bitmap a(4, 3, depth), b(4, 3, depth), big(8, 6, depth);
        // 7 is odd, so the pattern runs through 256 different bytes before it repeats and a pixel
        // copied from the wrong place shows up.
        for (uint32_t i = 0; i < a.b->byteSize; ++i) a.b->pixels[i] = uint8_t(i * 7 + 1);
        CopyBitmapZT(a.b, b.b, 0, 0, -1, -1, 0, 0);
        EXPECT_EQ(a.bytes(), b.bytes());
        // Cleared first, or the pixels left by the full copy could be mistaken for the result of
        // the partial one.
        std::memset(b.b->pixels, 0, b.b->byteSize);
        CopyBitmapZT(a.b, b.b, 1, 1, 2, 2, 0, 0);
        // The 2 x 2 area starts at column 1 of row 1 in the source, so its first two pixels must
        // now open the target.
        EXPECT_EQ(std::memcmp(b.b->pixels, a.b->pixels + a.b->bytesPerRow + a.b->bytesPerPixel, 2 * size_t(a.b->bytesPerPixel)), 0);
        ScaleBitmapZT(a.b, big.b, nullptr, nullptr);
        const size_t bpp = size_t(a.b->bytesPerPixel);
        // Doubling both sides turns each source pixel into a 2 x 2 block: target (5, 3) must equal
        // source (2, 1), byte for byte.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(std::memcmp(big.b->pixels + size_t(y) * big.b->bytesPerRow + x * bpp,
                                      a.b->pixels + size_t(y / 2) * a.b->bytesPerRow + (x / 2) * bpp, bpp),
                          0)
                    << x << "," << y;
    }
}

TEST_F(HighPrecision, OtherOperationsLeaveThemAlone) {
    Bitmap wide(4, 4, 64), floats(4, 4, 128), normal(4, 4, 32);
    ZTNativeBitmap *native = AllocNativeBitmapZT(4, 4, 32);
    ASSERT_TRUE(wide.b && floats.b && normal.b && native);
    // The high-precision, normal and native bitmaps get different contents, so a copy in either
    // direction would change bytes.
    for (ZTBitmap *b : {wide.b, floats.b}) std::memset(b->pixels, 0x5A, b->byteSize);
    FillBitmapZT(normal.b, 0xFF102030);
    std::memset(native->pixels, 0x11, native->byteSize);
    // The snapshots must come after the fills above and before the loop, as they are what the
    // final comparisons rest on.
    const auto wideBefore = wide.bytes(), floatsBefore = floats.bytes(), normalBefore = normal.bytes();
    const std::vector<uint8_t> nativeBefore(native->pixels, native->pixels + native->byteSize);
    ZTRectT<long> all{0, 0, 4, 4};
    // Each high-precision bitmap serves as the target of the fills, and as both source and target
    // against the 32-bit normal and native bitmaps.
    for (ZTBitmap *b : {wide.b, floats.b}) {
        FillBitmapZT(b, 0xFFFFFFFF);
        FillColorZT(b, 0x123456);
        FillAlphaZT(b, 7);
        FillAlphaRectZT(b, 7, &all);
        DisableBitmapZT(b, nullptr);
        CopyBitmapZT(b, normal.b, 0, 0, -1, -1, 0, 0);
        CopyBitmapZT(normal.b, b, 0, 0, -1, -1, 0, 0);
        ScaleBitmapZT(b, normal.b, nullptr, nullptr);
        ScaleBitmapZT(normal.b, b, nullptr, nullptr);
        CopyBitmapZT(b, native, 0, 0, -1, -1, 0, 0);
        CopyBitmapZT(native, b, 0, 0, -1, -1, 0, 0);
        ScaleBitmapZT(b, native, nullptr, nullptr);
        AlphaBlendBitmapZT(b, native, 0, 0, 4, 4, 0, 0, nullptr);
        AlphaCopyBitmapZT(b, native, 0xFFFFFF, 0, 0, 4, 4, 0, 0);
    }
    // Two high-precision bitmaps of unequal depth don't convert into each other either.
    CopyBitmapZT(wide.b, floats.b, 0, 0, -1, -1, 0, 0);
    EXPECT_EQ(wide.bytes(), wideBefore);
    EXPECT_EQ(floats.bytes(), floatsBefore);
    EXPECT_EQ(normal.bytes(), normalBefore);
    EXPECT_EQ(std::vector<uint8_t>(native->pixels, native->pixels + native->byteSize), nativeBefore);
    FreeBitmapZT(native);
}

}  // namespace
