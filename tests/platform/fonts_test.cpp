// Finding, measuring and drawing user-interface text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fonts.h"
#include "raster_bitmap.h"

using zt::test::TestBitmap;
namespace fonts = zt::fonts;

namespace {

// Checks the font functions against faces installed on the machine by comparing what measureText
// reports with the advance drawText returns and the pixels it leaves in memory bitmaps.
// Expectations are mostly relations and bounds, since exact widths depend on the face. The fixture
// opens one font of size 13 before a case and closes it after, while the lookup cases work without
// it and release the library themselves. The shaping cases draw the same text in two ways and
// compare whole canvases, so both drawings must use the same canvas size, colour and pen position.
class UIFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cases lean on this face's kerning and precomposed letters; asking for
        // Arial would get whichever metric twin the machine happens to have.
        font_ = fonts::openUIFont("DejaVu Sans", 13, false, false);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the cases can use font_
        // without checking it for null.
        ASSERT_NE(font_, nullptr) << "no user-interface font installed";
    }
    // The font is closed before the library it was opened through is released; keep this order.
    void TearDown() override {
        fonts::closeUIFont(font_);
        fonts::releaseFontLibrary();
    }
    fonts::UIFont *font_ = nullptr;
};

// The width starts at -1, so a call that writes nothing can't pass for an empty text of width 0.
// The length of -1 asks for the text up to its terminating zero.
long widthOf(fonts::UIFont *font, const char *text) {
    long w = -1;
    fonts::measureText(font, text, -1, &w, nullptr);
    return w;
}

// Pixels go in row by row, so two vectors are equal just when both canvases hold the same colour
// at the same places. Compare canvases of one size.
std::vector<uint32_t> pixelsOf(TestBitmap &b, long width, long height) {
    std::vector<uint32_t> pixels;
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) pixels.push_back(b.at(x, y));
    return pixels;
}

// The columns and rows that hold ink (non-black pixels); left > right when none.
struct Ink {
    // The starting values lie outside the test canvases, so the first inked pixel replaces them
    // through min and max. Without ink, left stays at 1048576 and right at -1.
    long left = 1 << 20, right = -1, top = 1 << 20, bottom = -1, pixels = 0;
};
// Takes a pixel other than 0 as ink, so it needs a canvas with a black background. Faint
// antialiased edge pixels count as well.
Ink inkOf(TestBitmap &b, long width, long height) {
    Ink ink;
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x)
            if (b.at(x, y) != 0) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ++ink.pixels;
            }
    return ink;
}

// The margins at the left and top keep ink that reaches a little outside the cell on the canvas,
// where the checks can see it instead of losing it to clipping.
constexpr long CanvasWidth = 220, CanvasHeight = 40, Left = 6, Top = 8;
constexpr uint32_t White = 0x00FFFFFF;

TEST(UIFontLookup, MissingFamiliesFallBackToAnInstalledFace) {
    std::string path;
    int index = -1;
    // Fatal on failure, because path and index mean nothing unless a file was found. The index
    // starts at -1, so the check below also shows that it was written.
    ASSERT_TRUE(fonts::findFontFile("No Such Family 12345", false, false, &path, &index));
    EXPECT_FALSE(path.empty());
    EXPECT_GE(index, 0);
    fonts::releaseFontLibrary();
}

TEST(UIFontLookup, BadFilesAndSizesOpenNothing) {
    EXPECT_EQ(fonts::openUIFontFile("/nonexistent/font.ttf", 0, 12), nullptr);
    // On Linux this path is the running test program: a file that exists and can be read but is no
    // font. It takes another way to failure than the missing file above.
    EXPECT_EQ(fonts::openUIFontFile("/proc/self/exe", 0, 12), nullptr);
    // Sizes of zero and below give null even for a family name that other cases open.
    EXPECT_EQ(fonts::openUIFont("DejaVu Sans", 0, false, false), nullptr);
    EXPECT_EQ(fonts::openUIFont("DejaVu Sans", -5, false, false), nullptr);
    fonts::releaseFontLibrary();
}

TEST_F(UIFontTest, MetricsDescribeTheCell) {
    const fonts::FontMetrics &m = fonts::fontMetrics(font_);
    EXPECT_GT(m.ascent, 0);
    EXPECT_GT(m.descent, 0);
    // The cell is exactly ascent plus descent, with no extra gap between lines counted in. The
    // drawing cases rely on this height as the box their ink stays in.
    EXPECT_EQ(m.height, m.ascent + m.descent);
    EXPECT_GE(m.height, 13);
    EXPECT_LT(m.height, 26);
    EXPECT_GT(m.averageWidth, 2);
    EXPECT_LT(m.averageWidth, 13);
    EXPECT_GE(m.maxWidth, m.averageWidth);
}

TEST_F(UIFontTest, MeasuringAddsAdvancesAndGivesTheCellHeight) {
    long w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    fonts::measureText(font_, "Hello", -1, &w1, &h1);
    fonts::measureText(font_, "HelloHello", -1, &w2, &h2);
    EXPECT_GT(w1, 10);
    // Exactly double holds because advances add up in whole pixels and the "o" and "H" that meet
    // in the middle are not kerned. A pair such as "AV" would break it.
    EXPECT_EQ(w2, 2 * w1);
    EXPECT_EQ(h1, fonts::fontMetrics(font_).height);
    long w0 = -1, h0 = -1;
    fonts::measureText(font_, "", -1, &w0, &h0);
    EXPECT_EQ(w0, 0);
    // Empty text has no width but keeps the full cell height, so a caller can size an empty line
    // from it.
    EXPECT_EQ(h0, fonts::fontMetrics(font_).height);
    long wl = 0;
    // A length of 5 stops in the middle of the string, so the text need not end with a zero there.
    fonts::measureText(font_, "HelloHello", 5, &wl, nullptr);
    EXPECT_EQ(wl, w1);
}

TEST_F(UIFontTest, TabsAdvanceToMultiplesOfEightAverageWidths) {
    long stop = 8 * fonts::fontMetrics(font_).averageWidth;
    long w = 0;
    fonts::measureText(font_, "\t", -1, &w, nullptr);
    EXPECT_EQ(w, stop);
    long a = 0;
    fonts::measureText(font_, "a", -1, &a, nullptr);
    fonts::measureText(font_, "a\t", -1, &w, nullptr);
    // The tab goes to the next stop rather than adding a fixed width. If the average were 7, stops
    // would lie at 56 and 112, and an "a" 8 pixels wide followed by a tab would end at 56, not at
    // 64.
    EXPECT_EQ(w, stop);
    fonts::measureText(font_, "\t\ta", -1, &w, nullptr);
    EXPECT_EQ(w, 2 * stop + a);
}

TEST_F(UIFontTest, MalformedUtf8IsMeasuredAndDrawnSafely) {
    // Three kinds of damage: a two-byte lead followed by an ordinary "(", a four-byte sequence
    // above the last Unicode code point, U+10FFFF, and a three-byte lead cut off by the
    // terminator. In the last one a decoder that trusts the lead byte would read past the end.
    const char bad[] = {'A', char(0xC3), char(0x28), char(0xF4), char(0x90), char(0x80), char(0x80), char(0xE2), 0};
    long w = 0;
    fonts::measureText(font_, bad, -1, &w, nullptr);
    EXPECT_GT(w, 0);
    TestBitmap b(200, 30, 32);
    zt::raster::Target t = b.target();
    // No pixels are checked; the case asks that drawing such text returns.
    fonts::drawText(t, font_, bad, -1, 0, 0, 0x00FFFFFF, nullptr);
}

TEST_F(UIFontTest, DrawnTextStaysInItsCellBox) {
    TestBitmap b(120, 40, 32, 0x00000000);
    zt::raster::Target t = b.target();
    long w = 0, h = 0;
    fonts::measureText(font_, "Hgjy", -1, &w, &h);
    long advance = fonts::drawText(t, font_, "Hgjy", -1, 10, 5, 0x00FFFFFF, nullptr);
    // Callers can place the next piece of text by the returned advance, so it has to agree with
    // the measured width.
    EXPECT_EQ(advance, w);
    long inked = 0;
    for (long y = 0; y < 40; ++y)
        for (long x = 0; x < 120; ++x)
            if (b.at(x, y) != 0) {
                ++inked;
                // Glyphs may overhang their advance by up to two pixels at the sides, but the rows
                // allow no overhang: from 5 up to, not including, 5 + h.
                EXPECT_GE(x, 10 - 2);
                EXPECT_LT(x, 10 + w + 2);
                EXPECT_GE(y, 5);
                EXPECT_LT(y, 5 + h);
            }
    // With nothing drawn, the checks inside the loop would not run and the case would pass; this
    // count rules that out.
    EXPECT_GT(inked, 20);
}

TEST_F(UIFontTest, OpaqueTextFillsItsCellBox) {
    TestBitmap b(120, 40, 32, 0x00000000);
    zt::raster::Target t = b.target();
    long w = 0, h = 0;
    fonts::measureText(font_, "Box", -1, &w, &h);
    uint32_t background = 0x000000FF;
    // Passing a background colour fills the cell box behind the text. The other cases pass null,
    // which leaves the pixels between the glyphs as they were.
    fonts::drawText(t, font_, "Box", -1, 3, 4, 0x00FFFFFF, &background);
    EXPECT_EQ(b.at(3, 4), background);
    // The box is half open: its last pixel is at w - 1 and h - 1, and the column and row after it
    // still hold the 0 of the empty bitmap.
    EXPECT_EQ(b.at(3 + w - 1, 4 + h - 1), background);
    EXPECT_EQ(b.at(3 + w, 4), 0u);
    EXPECT_EQ(b.at(3, 4 + h), 0u);
}

// Kerning, marks and fallback faces are measured as drawn: the whole text
// draws pixel for pixel as its first part at the pen and its last part at
// the measured width less the last part's own width.
TEST_F(UIFontTest, ShapedTextIsDrawnWhereItIsMeasured) {
    enum Pair { Kerned, Plain };
    struct Case {
        const char *text;
        size_t split;  // bytes of the first part
        Pair pair;     // whether the parts kern against each other
    } cases[] = {
        {"AV", 1, Kerned},
        {"To", 1, Kerned},
        {"AVAVAV", 3, Kerned},
        {"Hello world", 6, Plain},
        {"e\xCC\x81x", 3, Plain},                                    // e + combining acute, x
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.png", 9, Plain},  // a Japanese file name
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The split counts bytes, so it has to fall between characters; the decomposed "e" with
        // its accent takes 3.
        std::string first(c.text, c.split), last(c.text + c.split);
        long whole = widthOf(font_, c.text), firstWidth = widthOf(font_, first.c_str()),
             lastWidth = widthOf(font_, last.c_str());
        ASSERT_GT(whole, 0);
        // Kerning between the two parts is lost when they are measured apart, so their sum is
        // larger than the whole. Plain parts must add up exactly.
        if (c.pair == Kerned)
            EXPECT_LT(whole, firstWidth + lastWidth);
        else
            EXPECT_EQ(whole, firstWidth + lastWidth);

        TestBitmap together(CanvasWidth, CanvasHeight, 32);
        zt::raster::Target t = together.target();
        EXPECT_EQ(fonts::drawText(t, font_, c.text, -1, Left, Top, White, nullptr), whole);
        TestBitmap parts(CanvasWidth, CanvasHeight, 32);
        zt::raster::Target p = parts.target();
        fonts::drawText(p, font_, first.c_str(), -1, Left, Top, White, nullptr);
        // The last part is placed back from the end of the whole text, not at Left + firstWidth.
        // If both parts were 9 wide and the whole 17, it would start at 6 + 17 - 9 = 14 instead of
        // 15, which takes in the kerning.
        fonts::drawText(p, font_, last.c_str(), -1, Left + whole - lastWidth, Top, White, nullptr);
        EXPECT_EQ(pixelsOf(together, CanvasWidth, CanvasHeight), pixelsOf(parts, CanvasWidth, CanvasHeight));

        Ink ink = inkOf(together, CanvasWidth, CanvasHeight);
        EXPECT_GT(ink.pixels, 10);
        EXPECT_GE(ink.left, Left - 1);
        EXPECT_LE(ink.right, Left + whole);
        EXPECT_EQ(widthOf(font_, c.text), whole);  // measuring again, after drawing
    }
}

TEST_F(UIFontTest, CombiningMarksTakeNoRoomAndSitOnTheirBase) {
    // e + U+0301 is the face's precomposed e-acute.
    EXPECT_EQ(widthOf(font_, "e\xCC\x81"), widthOf(font_, "\xC3\xA9"));
    TestBitmap decomposed(CanvasWidth, CanvasHeight, 32), composed(CanvasWidth, CanvasHeight, 32);
    zt::raster::Target d = decomposed.target(), c = composed.target();
    fonts::drawText(d, font_, "e\xCC\x81", -1, Left, Top, White, nullptr);
    fonts::drawText(c, font_, "\xC3\xA9", -1, Left, Top, White, nullptr);
    EXPECT_EQ(pixelsOf(decomposed, CanvasWidth, CanvasHeight), pixelsOf(composed, CanvasWidth, CanvasHeight));

    // q has no precomposed form: the accent is placed over it.
    long q = widthOf(font_, "q");
    // The accent adds no advance, so text after it starts where it would after a bare "q".
    EXPECT_EQ(widthOf(font_, "q\xCC\x81"), q);
    TestBitmap plain(CanvasWidth, CanvasHeight, 32), accented(CanvasWidth, CanvasHeight, 32);
    zt::raster::Target pt = plain.target(), at = accented.target();
    fonts::drawText(pt, font_, "q", -1, Left, Top, White, nullptr);
    fonts::drawText(at, font_, "q\xCC\x81", -1, Left, Top, White, nullptr);
    Ink base = inkOf(plain, CanvasWidth, CanvasHeight), marked = inkOf(accented, CanvasWidth, CanvasHeight);
    // The accent has to rise at least two pixels above the top of the plain letter; a mark drawn
    // inside the letter would fail here.
    EXPECT_LT(marked.top, base.top - 1);
    EXPECT_GT(marked.pixels, base.pixels);
    EXPECT_GE(marked.left, Left - 1);
    EXPECT_LE(marked.right, Left + q);
}

TEST_F(UIFontTest, CharactersTheFaceLacksComeFromAFallbackFace) {
    const char *japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    // 0x65E5 is the code point of the first of the three characters in the string above.
    std::string own = fonts::fontFamily(font_), fallback = fonts::faceFamilyFor(font_, 0x65E5);
    // Depends on the machine's fonts, so the case is skipped and not failed when no face covers
    // Japanese.
    if (fonts::listTrueTypeFaces("ja").empty()) GTEST_SKIP() << "no installed face has Japanese characters";
    ASSERT_NE(fallback, own);
    EXPECT_EQ(fonts::faceFamilyFor(font_, 'p'), own);
    fonts::UIFont *face = fonts::openUIFont(fallback.c_str(), 13, false, false);
    ASSERT_NE(face, nullptr);
    // Opening a name that can't be found may yield another face. Without this check the
    // comparisons below could run against the wrong font.
    ASSERT_EQ(fonts::fontFamily(face), fallback);

    // The fallback face's own glyphs, not missing-glyph boxes, on the font's baseline.
    EXPECT_EQ(widthOf(font_, japanese), widthOf(face, japanese));
    TestBitmap viaFallback(CanvasWidth, CanvasHeight, 32), direct(CanvasWidth, CanvasHeight, 32);
    zt::raster::Target v = viaFallback.target(), dt = direct.target();
    fonts::drawText(v, font_, japanese, -1, Left, Top, White, nullptr);
    // Text is placed by the top of its cell, so fonts with different ascents put their baselines
    // at different rows. With ascents of 12 and 14 the shift is -2: the direct text starts at 6,
    // and both baselines fall on row 20.
    long baselineShift = fonts::fontMetrics(font_).ascent - fonts::fontMetrics(face).ascent;
    fonts::drawText(dt, face, japanese, -1, Left, Top + baselineShift, White, nullptr);
    EXPECT_GT(inkOf(viaFallback, CanvasWidth, CanvasHeight).pixels, 30);
    EXPECT_EQ(pixelsOf(viaFallback, CanvasWidth, CanvasHeight), pixelsOf(direct, CanvasWidth, CanvasHeight));
    // Opened by this case, so closed here, before TearDown releases the library.
    fonts::closeUIFont(face);
}

}  // namespace
