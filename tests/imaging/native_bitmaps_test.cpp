/*
 * Checks native bitmaps from allocation to release: the bottom-up memory layout and its header,
 * pixel access at 8, 16, 24 and 32 bits, and fills. The pixel tests set the block to known bytes,
 * act through the library and then look at the raw bytes, so a write and a read that are wrong in
 * the same way can't hide each other. Row y starts at firstRowOffset + y * rowStep, with a
 * negative rowStep. The fixture starts the library before each test and cleans it up afterwards,
 * so bitmaps are allocated and freed within the test body.
 */
#include "imaging_fixture.h"
#include "platform/platform.h"

using NativeBitmaps = ImagingTest;

TEST_F(NativeBitmaps, LayoutIsBottomUpWithAlignedStride) {
    struct Case {
        long width, height, depth;
        // Bytes per row rounded up to a multiple of 4: 3 pixels of 24 bits take 9 bytes and get
        // 12, 5 take 15 and get 16, and a width of 0 gives 0.
        int stride;
    } cases[] = {{3, 2, 24, 12}, {3, 2, 16, 8}, {3, 2, 32, 12}, {3, 2, 8, 4}, {5, 1, 24, 16}, {0, 4, 32, 0}};
    // Both allocators must give the same layout; only the answer of ConvertDDBitmapZT below tells
    // them apart.
    for (auto alloc : {AllocNativeBitmapZT, AllocDDBitmapZT}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.depth);
            ZTNativeBitmap *b = alloc(c.width, c.height, c.depth);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->rowStep, -c.stride);
            EXPECT_EQ(b->byteSize, uint32_t(c.stride * c.height));
            EXPECT_EQ(b->bytesPerPixel, c.depth / 8);
            EXPECT_EQ(b->kind, 1u);
            EXPECT_EQ(b->flags, 0u);
            if (c.width) {
                // The top row is the last one in memory, so with 2 rows of 12 bytes it starts at
                // byte 12.
                EXPECT_EQ(b->firstRowOffset, c.stride * (c.height - 1));
            }
            EXPECT_EQ(b->header.size, 40u);
            EXPECT_EQ(b->header.width, c.width);
            EXPECT_EQ(b->header.height, c.height);
            EXPECT_EQ(b->header.planes, 1);
            EXPECT_EQ(b->header.bitCount, c.depth);
            EXPECT_EQ(b->header.compression, 0u);
            EXPECT_EQ(b->header.imageSize, b->byteSize);
            EXPECT_EQ(b->header.xPelsPerMeter | b->header.yPelsPerMeter, 0);
            EXPECT_EQ(b->header.colorsUsed | b->header.colorsImportant, 0u);
            EXPECT_EQ(ConvertDDBitmapZT(b), alloc == AllocDDBitmapZT ? 1 : 0);
            FreeBitmapZT(b);
        }
    }
}

TEST_F(NativeBitmaps, ShellsDepthsAndSizes) {
    // Depth 33 is a special request: this allocator returns an all-zero record without pixels,
    // while AllocDDBitmapZT below turns it into a 32-bit bitmap.
    ZTNativeBitmap *shell = AllocNativeBitmapZT(10, 10, 33);
    ASSERT_NE(shell, nullptr);
    ZTNativeBitmap zero{};
    EXPECT_EQ(std::memcmp(shell, &zero, sizeof zero), 0);
    FreeBitmapZT(shell);

    ZTNativeBitmap *dd = AllocDDBitmapZT(4, 4, 33);
    ASSERT_NE(dd, nullptr);
    EXPECT_EQ(dd->depth, 32);
    zt::platform::BitmapSurface *surface = zt::platform::bitmapSurfaceOf(dd->platformBitmap);
    ASSERT_NE(surface, nullptr);
    // The platform surface and the record share one pixel block, so the surface has to be examined
    // before the bitmap is freed.
    EXPECT_EQ(surface->pixels, dd->pixels);
    EXPECT_EQ(surface->stride, 16);
    FreeBitmapZT(dd);

    for (long depth : {1L, 4L, 12L, 48L, 64L}) EXPECT_EQ(AllocNativeBitmapZT(4, 4, depth), nullptr) << depth;
    EXPECT_EQ(AllocNativeBitmapZT(-4, 4, 32), nullptr);
    // 40000 * 40000 * 4 is 6,400,000,000 bytes, while a signed 32-bit offset ends at
    // 2,147,483,647.
    EXPECT_EQ(AllocDDBitmapZT(40000, 40000, 32), nullptr);  // past the signed 32-bit offsets
}

TEST_F(NativeBitmaps, ForeignRecordsAreNotFreed) {
    // Both the record and its pixels live on the stack, so the flag must keep FreeBitmapZT from
    // releasing either.
    ZTNativeBitmap foreign{};
    uint8_t pixels[16];
    foreign.pixels = pixels;  // not the memory manager's: freeing it would be reported
    foreign.flags = ZTNB_Foreign;
    FreeBitmapZT(&foreign);
    // The cast picks the overload, since a bare nullptr would fit more than one bitmap type.
    FreeBitmapZT(static_cast<ZTNativeBitmap *>(nullptr));
    SUCCEED();
}

TEST_F(NativeBitmaps, TopRowIsTheLastStrideOfTheBlock) {
    ZTNativeBitmap *b = AllocNativeBitmapZT(3, 2, 24);
    ASSERT_NE(b, nullptr);
    std::memset(b->pixels, 0, b->byteSize);
    // The high byte of each 16-bit component is what gets stored, so these become 1, 2 and 3.
    ZTRGB c{0x0100, 0x0200, 0x0300, 0};
    WritePixelZT(b, 0, 0, &c);
    EXPECT_EQ(b->pixels[12], 3);  // blue, green, red of the top row's first pixel
    EXPECT_EQ(b->pixels[13], 2);
    EXPECT_EQ(b->pixels[14], 1);
    EXPECT_EQ(b->pixels[0], 0);
    FreeBitmapZT(b);
}

TEST_F(NativeBitmaps, SixteenBitPixels) {
    ZTNativeBitmap *b = AllocNativeBitmapZT(2, 2, 16);
    ASSERT_NE(b, nullptr);
    std::memset(b->pixels, 0, b->byteSize);
    ZTRGB red{0xFFFF, 0, 0, 0};
    WritePixelZT(b, 1, 1, &red);
    // With 2 rows of 4 bytes this is 4 - 4 + 2, byte 2 of the block: the second pixel of the
    // bottom row.
    uint8_t *p = b->pixels + b->firstRowOffset + b->rowStep + 2;
    // Five bits per component with red on top: 31 << 10 is 0x7C00.
    EXPECT_EQ(p[0] | p[1] << 8, 0x7C00);
    ZTRGB out{};
    ReadPixelZT(b, 1, 1, &out);
    // Reading shifts the five bits back up, 31 << 3 = 0xF8, and repeats that byte, so full red
    // doesn't return as 0xFFFF.
    EXPECT_EQ(out.red, 0xF8F8);
    EXPECT_EQ(out.green, 0);
    EXPECT_EQ(out.blue, 0);
    EXPECT_EQ(out.alpha, 0xFFFF);

    ZTFloatRGB f{0.0, 1.0, 0.5, 0.0};
    WriteFloatPixelZT(b, 0, 0, &f);
    uint8_t *q = b->pixels + b->firstRowOffset;
    // 1.0 becomes 31 in the green bits; 0.5 becomes 128 of 255, of which the top five bits, 16,
    // are kept.
    EXPECT_EQ(q[0] | q[1] << 8, (31 << 5) | (128 >> 3));
    ZTFloatRGB fo{};
    ReadFloatPixelZT(b, 0, 0, &fo);
    // The float view scales the same widened byte by 1 / 255, so full green reads as 248 / 255 and
    // not 1.0.
    EXPECT_DOUBLE_EQ(fo.green, 248 * 0.00392156862745098);
    EXPECT_DOUBLE_EQ(fo.blue, 128 * 0.00392156862745098);
    EXPECT_DOUBLE_EQ(fo.alpha, 1.0);
    FreeBitmapZT(b);
}

TEST_F(NativeBitmaps, FourthByteKeptByWritePixelClearedByFloatWrite) {
    ZTNativeBitmap *b = AllocNativeBitmapZT(1, 1, 32);
    ASSERT_NE(b, nullptr);
    // A single 32-bit pixel has no padding, so bytesOf gives exactly its four bytes; 0x55 marks
    // the one that holds no colour.
    const uint8_t start[4] = {1, 2, 3, 0x55};
    std::memcpy(b->pixels, start, 4);
    ZTRGB c{0xAA00, 0xBB00, 0xCC00, 0};
    WritePixelZT(b, 0, 0, &c);
    EXPECT_EQ(bytesOf(b), (std::vector<uint8_t>{0xCC, 0xBB, 0xAA, 0x55}));
    ZTRGB out{};
    ReadPixelZT(b, 0, 0, &out);
    EXPECT_EQ(out.red, 0xAAAA);
    EXPECT_EQ(out.blue, 0xCCCC);
    ZTFloatRGB f{1.0, 0.0, 0.5, 0.0};
    WriteFloatPixelZT(b, 0, 0, &f);
    EXPECT_EQ(bytesOf(b), (std::vector<uint8_t>{128, 0, 255, 0}));
    FreeBitmapZT(b);
}

TEST_F(NativeBitmaps, EightBitPixelsAreReadOnlyThroughPixelAccess) {
    ZTNativeBitmap *b = AllocNativeBitmapZT(2, 1, 8);
    ASSERT_NE(b, nullptr);
    std::memset(b->pixels, 0x40, b->byteSize);
    ZTRGB c{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    WritePixelZT(b, 0, 0, &c);
    ZTFloatRGB f{1, 1, 1, 1};
    WriteFloatPixelZT(b, 0, 0, &f);
    EXPECT_EQ(b->pixels[0], 0x40);
    // Different start values show which fields the read sets: red and alpha change, green keeps
    // its 2.
    ZTRGB out{1, 2, 3, 4};
    ReadPixelZT(b, 0, 0, &out);
    EXPECT_EQ(out.red, 0x4040);
    EXPECT_EQ(out.green, 2);
    EXPECT_EQ(out.alpha, 0xFFFF);
    ZTFloatRGB fo{5, 5, 5, 5};
    // At 8 bits the float read sets only alpha and leaves red at its old value, unlike the 16-bit
    // read above.
    ReadFloatPixelZT(b, 0, 0, &fo);
    EXPECT_DOUBLE_EQ(fo.red, 5);
    EXPECT_DOUBLE_EQ(fo.alpha, 1.0);
    FreeBitmapZT(b);
}

TEST_F(NativeBitmaps, FillsAtEveryDepth) {
    ZTNativeBitmap *b16 = AllocNativeBitmapZT(3, 2, 16);
    ZTNativeBitmap *b24 = AllocNativeBitmapZT(3, 2, 24);
    ZTNativeBitmap *b32 = AllocNativeBitmapZT(3, 2, 32);
    ZTNativeBitmap *b8 = AllocNativeBitmapZT(3, 2, 8);
    ASSERT_TRUE(b16 && b24 && b32 && b8);
    // 0xEE marks the bytes a fill leaves alone, which is how the 24-bit padding is recognised
    // below.
    for (ZTNativeBitmap *b : {b16, b24, b32, b8}) std::memset(b->pixels, 0xEE, b->byteSize);
    for (ZTNativeBitmap *b : {b16, b24, b32, b8}) FillBitmapZT(b, 0xAAFF0000);
    // Three pixels take 6 of the 8 bytes in a row, but the loop covers the whole block: at 16 bits
    // the padding is filled too.
    for (uint32_t i = 0; i < b16->byteSize; i += 2) EXPECT_EQ(b16->pixels[i] | b16->pixels[i + 1] << 8, 0x7C00);
    // The 0xAA on top of the colour is not stored; the fourth byte becomes 0.
    for (uint32_t i = 0; i < b32->byteSize; i += 4)
        EXPECT_EQ(std::vector<uint8_t>(b32->pixels + i, b32->pixels + i + 4), (std::vector<uint8_t>{0, 0, 0xFF, 0}));
    EXPECT_EQ(bytesOf(b8), std::vector<uint8_t>(8, 0xFF));
    // 24 bits: the three pixels of each row, the row's padding untouched.
    std::vector<uint8_t> row24{0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(std::vector<uint8_t>(b24->pixels, b24->pixels + 12), row24);
    EXPECT_EQ(std::vector<uint8_t>(b24->pixels + 12, b24->pixels + 24), row24);

    FillBitmapZT(b32, 0xFF000001);  // a pen reference
    // The top byte 0xFF with 1 below it selects style pen 1, which is 0xB3B3B3 in the fixture's
    // light scheme.
    EXPECT_EQ(std::vector<uint8_t>(b32->pixels, b32->pixels + 4), (std::vector<uint8_t>{0xB3, 0xB3, 0xB3, 0}));
    for (ZTNativeBitmap *b : {b16, b24, b32, b8}) FreeBitmapZT(b);
    FillBitmapZT(static_cast<ZTNativeBitmap *>(nullptr), 0);
}
