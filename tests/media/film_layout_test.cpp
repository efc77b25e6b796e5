// The film strip's trailer, pixel order and frame bands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/formats/film/film_layout.h"
#include "support/library_fixture.h"

namespace {

using namespace zt::media::film;

TEST(FilmLayout, TrailerBytesAndChecks) {
    Trailer t;
    t.frames = 3;
    t.width = 320;
    t.height = 240;
    t.framesPerSecond = 25;
    uint8_t bytes[TrailerSize];
    formatTrailer(t, bytes);
    const uint8_t expected[20] = {'R', 'a', 'n', 'd', 0, 0, 0, 3, 0, 0, 0, 0, 1, 64, 0, 240, 0, 16, 0, 25};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 20));
    for (size_t i = 20; i < TrailerSize; ++i) EXPECT_EQ(bytes[i], 0) << i;

    Trailer back;
    ASSERT_TRUE(parseTrailer(bytes, &back));
    EXPECT_EQ(back.frames, 3u);
    EXPECT_EQ(back.width, 320);
    EXPECT_EQ(back.framesPerSecond, 25);
    EXPECT_EQ(frameOffset(back, 2), uint64_t(240 + 16) * 320 * 4 * 2);

    bytes[9] = 1;  // packing
    EXPECT_FALSE(parseTrailer(bytes, &back));
    bytes[9] = 0;
    bytes[0] = 'r';
    EXPECT_FALSE(parseTrailer(bytes, &back));
}

TEST(FilmLayout, PixelOrderTurnsBothWays) {
    uint8_t pixels[12] = {'r', 'g', 'b', 'a', 1, 2, 3, 4, 0, 0, 0, 255};
    fileToBitmapOrder(pixels, 3);
    const uint8_t bitmap[12] = {'a', 'r', 'g', 'b', 4, 1, 2, 3, 255, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(pixels, bitmap, 12));
    bitmapToFileOrder(pixels, 3);
    EXPECT_EQ(pixels[0], 'r');
    EXPECT_EQ(pixels[3], 'a');
    EXPECT_EQ(pixels[11], 255);
}

// Every level turns pixels as the scalar one does: every count 1-70, odd
// offsets of source and target, copying and in place.
TEST(FilmLayout, PixelOrderLevelsEqualTheScalarOne) {
    std::vector<uint8_t> source(4 * 70 + 8);
    for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 37 + 11);
    for (OrderLevel level : {OrderLevel::SSE2, OrderLevel::AVX2}) {
        for (bool toBitmap : {true, false}) {
            for (size_t count = 1; count <= 70; ++count) {
                for (size_t offset : {0u, 1u, 3u}) {
                    std::vector<uint8_t> expected(source.size()), got(source.size(), 0xEE), inPlace(source);
                    ASSERT_TRUE(orderAt(OrderLevel::Scalar, toBitmap, source.data() + offset,
                                        expected.data() + 5, count));
                    if (!orderAt(level, toBitmap, source.data() + offset, got.data() + 5, count)) break;
                    ASSERT_EQ(0, std::memcmp(got.data() + 5, expected.data() + 5, 4 * count))
                        << int(level) << ' ' << toBitmap << ' ' << count << ' ' << offset;
                    EXPECT_EQ(got[4], 0xEE);
                    EXPECT_EQ(got[5 + 4 * count], 0xEE);  // nothing written past the end
                    ASSERT_TRUE(orderAt(level, toBitmap, inPlace.data() + offset, inPlace.data() + offset, count));
                    ASSERT_EQ(0, std::memcmp(inPlace.data() + offset, expected.data() + 5, 4 * count));
                }
            }
        }
    }
    uint8_t pixels[8] = {'r', 'g', 'b', 'a', 1, 2, 3, 4}, out[8];
    copyFileToBitmapOrder(pixels, out, 2);
    const uint8_t bitmap[8] = {'a', 'r', 'g', 'b', 4, 1, 2, 3};
    EXPECT_EQ(0, std::memcmp(out, bitmap, 8));
}

TEST(FilmLayout, BandTimecodes) {
    struct Case {
        long frame;
        double rate;
        const char *text;
    } cases[] = {
        {0, 25.0, "00:00:00:00"},    {1511, 25.0, "00:01:00:11"},  {1800, 29.97, "00:01:00:02"},
        {17982, 29.97, "00:10:00:00"}, {1800, 30.0, "00:01:00:00"}, {5, 0.0, "--:--:--:--"},
        {5, 0.4, "--:--:--:--"},
    };
    for (const Case &c : cases) {
        char text[12];
        bandTimecode(c.frame, c.rate, text);
        EXPECT_STREQ(text, c.text) << c.frame << " at " << c.rate;
    }
}

using FilmBand = LibraryTest;

// The band as text art: '#' for ink, '.' for the grey ground.
std::string row(const ZTBitmap *band, int y, int x0, int count) {
    std::string out;
    for (int x = x0; x < x0 + count; ++x) {
        const uint8_t *p = band->pixels + y * band->bytesPerRow + x * 4;
        uint32_t v;
        std::memcpy(&v, p, 4);
        out += v == 0 ? '#' : (p[0] == 0xFF && p[1] == 0x80 && p[2] == 0x80 && p[3] == 0x80) ? '.' : '?';
    }
    return out;
}

TEST_F(FilmBand, DigitsAndSeparatorsAtTheirPlaces) {
    ZTBitmap *band = AllocBitmapZT(200, BandRows, 32);
    drawBand(band, 1, 25.0);  // 00:00:00:01 and 00001
    // Row 4 is the top row of the glyphs: "0" is 1C = ..###.. at x = 10.
    EXPECT_EQ(row(band, 4, 10, 7), "..###..");
    // ":" after two digits: pixels (x + 1, y + 1) and (x + 1, y + 6) with x = 24.
    EXPECT_EQ(row(band, 5, 24, 3), ".#.");
    EXPECT_EQ(row(band, 10, 24, 3), ".#.");
    EXPECT_EQ(row(band, 7, 24, 3), "...");
    // The last timecode digit "1" (08 18 ...) starts at x = 10 + 8 x 7 + 3 x 3 - 7 = 68.
    EXPECT_EQ(row(band, 4, 68, 7), "...#...");
    EXPECT_EQ(row(band, 11, 68, 7), ".#####.");
    // The frame number's last digit starts at width - 45 + 4 x 7 = 183.
    EXPECT_EQ(row(band, 5, 183, 7), "..##...");
    // Rows above and below the glyphs stay grey.
    EXPECT_EQ(row(band, 3, 0, 200), std::string(200, '.'));
    EXPECT_EQ(row(band, 12, 0, 200), std::string(200, '.'));
    FreeBitmapZT(band);

    // A band narrower than the text is clipped, never overrun.
    ZTBitmap *narrow = AllocBitmapZT(12, BandRows, 32);
    drawBand(narrow, 12345, 30.0);
    FreeBitmapZT(narrow);
}

}  // namespace
