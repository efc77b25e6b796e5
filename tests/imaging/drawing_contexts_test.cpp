// Drawing contexts on native bitmaps: life cycle, state, shapes with their
// exact pixel geometry, text placement, bitmaps and images.
#include <gtest/gtest.h>

#include <vector>

#include "imaging/device_context.h"
#include "imaging/drawing_contexts.h"
#include "support/headless_library.h"

namespace {

constexpr unsigned long Red = 0x00FF0000, Blue = 0x000000FF, White = 0x00FFFFFF;

// Gives each test a black 40 x 30 bitmap with an open context on it. Tests draw through `dc` and
// read back from `bitmap`, so the checks do not depend on the context's state, such as its clip.
class DrawingContext : public HeadlessLibraryTest {
protected:
    void SetUp() override {
        HeadlessLibraryTest::SetUp();
        bitmap = AllocDDBitmapZT(40, 30, 32);
        ASSERT_NE(bitmap, nullptr);
        FillBitmapZT(bitmap, 0);
        dc = DrawBeginZT(bitmap);
        ASSERT_NE(dc, nullptr);
    }
    void TearDown() override {
        // The context goes before the bitmap it draws on, and both before the library shuts down.
        DrawEndZT(dc);
        FreeBitmapZT(bitmap);
        HeadlessLibraryTest::TearDown();
    }

    // Channels are 16 bits wide; their high bytes are packed into a 0x00RRGGBB word that compares
    // directly with the colour constants.
    uint32_t at(long x, long y) {
        ZTRGB c{};
        ReadPixelZT(bitmap, x, y, &c);
        return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
    }
    long count(uint32_t colour) {
        long n = 0;
        for (long y = 0; y < bitmap->height; ++y)
            for (long x = 0; x < bitmap->width; ++x) n += at(x, y) == colour;
        return n;
    }
    // Rows y0..y1, columns x0..x1 as '#' (colour) and '.'.
    std::string picture(uint32_t colour, long x0, long y0, long x1, long y1) {
        // Both corners are included, so 0, 0, 5, 4 gives five lines of six characters, each ended
        // by a newline.
        std::string s;
        for (long y = y0; y <= y1; ++y) {
            for (long x = x0; x <= x1; ++x) s += at(x, y) == colour ? '#' : '.';
            s += '\n';
        }
        return s;
    }

    ZTNativeBitmap *bitmap = nullptr;
    ZTDrawInfo *dc = nullptr;
};

// A context needs a bitmap from AllocDDBitmapZT; one from AllocNativeBitmapZT is refused although
// it has the same type. A context on a bitmap has no owner window and owns its device context.
TEST_F(DrawingContext, OnlyPlatformBitmapsTakeAContext) {
    ZTNativeBitmap *privateBitmap = AllocNativeBitmapZT(4, 4, 32);
    EXPECT_EQ(DrawBeginZT(privateBitmap), nullptr);
    FreeBitmapZT(privateBitmap);
    EXPECT_EQ(DrawBeginZT(static_cast<ZTNativeBitmap *>(nullptr)), nullptr);
    DrawEndZT(nullptr);
    EXPECT_EQ(dc->owner, nullptr);
    EXPECT_EQ(dc->originX, 0);
    EXPECT_TRUE(dc->ownsDeviceContext);
    EXPECT_EQ(dc->fontId, 0u);
}

TEST_F(DrawingContext, NullContextsAreIgnoredEverywhere) {
    ZTDrawInfo *none = nullptr;
    SetPenZT(none, Red);
    SetBGPenZT(none, Red);
    SetFontZT(none, 3);
    SetClipRectZT(none, 0, 0, 1, 1);
    SetTextTransparencyZT(none, 1);
    DrawLineZT(none, 0, 0, 1, 1);
    FillRectZT(none, 0, 0, 1, 1);
    DrawTextZT(none, "x", 0, 0);
    // The sizes start at 5 to show that a null context writes 0 instead of leaving the outputs
    // alone.
    long w = 5, h = 5;
    GetTextSizeZT(none, "x", &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    DrawBitmapZT(none, bitmap, 0, 0);
    DrawImageZT(none, ZTIMG_CheckMark, 0, 0);
    EXPECT_EQ(count(0), 40 * 30);
}

TEST_F(DrawingContext, FillRectTakesInclusiveCorners) {
    SetPenZT(dc, Red);
    FillRectZT(dc, 0, 0, 9, 9);
    EXPECT_EQ(count(Red), 100);
    EXPECT_EQ(at(9, 9), Red);
    EXPECT_EQ(at(10, 9), 0u);
}

TEST_F(DrawingContext, ClipRectTakesWidthAndHeight) {
    SetPenZT(dc, Red);
    SetClipRectZT(dc, 0, 0, 10, 10);
    // The corners cover 31 x 21 pixels, but the clip is a size, so 10 x 10 remain. Read as
    // inclusive corners it would leave 121.
    FillRectZT(dc, 0, 0, 30, 20);
    EXPECT_EQ(count(Red), 100);
}

TEST_F(DrawingContext, LinesSetBothEndPoints) {
    SetPenZT(dc, Red);
    DrawLineZT(dc, 0, 0, 5, 0);
    EXPECT_EQ(count(Red), 6);
    // A line whose ends coincide still sets its one pixel.
    DrawLineZT(dc, 3, 3, 3, 3);
    EXPECT_EQ(at(3, 3), Red);
}

TEST_F(DrawingContext, RectFrameAndErase) {
    SetPenZT(dc, Red);
    DrawRectZT(dc, 1, 1, 4, 3);
    EXPECT_EQ(picture(Red, 0, 0, 5, 4), "......\n.####.\n.#..#.\n.####.\n......\n");
    SetBGPenZT(dc, Blue);
    // Inclusive corners again: columns 10 to 12 and rows 10 and 11 make 6 pixels.
    EraseRectZT(dc, 10, 10, 12, 11);
    EXPECT_EQ(count(Blue), 6);
}

TEST_F(DrawingContext, EraseUsesStylePenOneAtFirst) {
    // No background pen has been set, so this shows the context's starting colour.
    EraseRectZT(dc, 0, 0, 0, 0);
    EXPECT_EQ(at(0, 0), uint32_t(GetColorZT(ZTPenBase + 1)));
}

TEST_F(DrawingContext, PolygonsAreOpenPolylinesOfAtMostTwentyPoints) {
    SetPenZT(dc, Red);
    long tooMany[42] = {};
    // The 21 points lie along row 0, so even a shortened drawing of the first twenty would leave
    // red pixels.
    for (int i = 0; i < 21; ++i) tooMany[2 * i] = i;
    DrawPolygonZT(dc, 21, tooMany);
    EXPECT_EQ(count(Red), 0);
    long three[] = {0, 0, 4, 0, 4, 4};
    DrawPolygonZT(dc, 3, three);
    // Two segments; the last point is left out and nothing closes back to the first.
    EXPECT_EQ(picture(Red, 0, 0, 4, 4), "#####\n....#\n....#\n....#\n.....\n");
}

TEST_F(DrawingContext, VariableArgumentPolygons) {
    SetPenZT(dc, Red);
    // Coordinates are read as long from the variable arguments, so each needs its L suffix. Three
    // points use six of them; the trailing 0L is not part of any point.
    DrawPolygonZT(dc, 3, 10L, 10L, 14L, 10L, 14L, 14L, 0L);
    EXPECT_EQ(count(Red), 8);
    FillPolygonZT(dc, 4, 20L, 20L, 24L, 20L, 24L, 24L, 20L, 24L);
    // The filled square covers 4 x 4 = 16 pixels, not the 25 that FillRectZT would set for the
    // same corners.
    EXPECT_EQ(count(Red), 8 + 16);
    DrawPolygonZT(dc, 25, 0L, 0L);  // out of range: nothing read, nothing drawn
    EXPECT_EQ(count(Red), 24);
}

TEST_F(DrawingContext, EllipsesStayInTheirInclusiveRectangle) {
    SetPenZT(dc, Red);
    FillEllipseZT(dc, 2, 2, 11, 11);
    for (long y = 0; y < 30; ++y)
        for (long x = 0; x < 40; ++x)
            if (at(x, y) == Red) {
                EXPECT_GE(x, 2);
                EXPECT_LE(x, 11);
                EXPECT_GE(y, 2);
                EXPECT_LE(y, 11);
            }
    // One pixel on each side shows that the ellipse reaches all four edges of its rectangle, not
    // merely that it stays inside.
    EXPECT_EQ(at(2, 6), Red);
    EXPECT_EQ(at(11, 6), Red);
    EXPECT_EQ(at(6, 2), Red);
    EXPECT_EQ(at(6, 11), Red);
    SetPenZT(dc, Blue);
    DrawEllipseZT(dc, 20, 2, 29, 11);
    EXPECT_EQ(at(24, 6), 0u);  // the outline only
    EXPECT_EQ(at(20, 6), Blue);
}

TEST_F(DrawingContext, ShineBorderGeometry) {
    // Three distinct colours tell the parts apart: pen 3 draws the outer ring, pen 4 the light
    // inner edges and pen 5 the dark ones. The last two arguments are a width and a height.
    SetStylePenZT(ZTPenBase + 3, 0x00000000);
    SetStylePenZT(ZTPenBase + 4, 0x00FFFFFF);
    SetStylePenZT(ZTPenBase + 5, 0x00808080);
    DrawShineBorderZT(dc, 0, 0, 6, 5);
    EXPECT_EQ(picture(White, 0, 0, 5, 4), "......\n.####.\n.#....\n.#....\n......\n");
    EXPECT_EQ(picture(0x808080, 0, 0, 5, 4), "......\n......\n....#.\n..###.\n......\n");
    // Black would hide the outer ring, so the background changes before the ring is checked. The
    // inverse border swaps the light and dark inner edges.
    FillBitmapZT(bitmap, 0x00123456);
    DrawIShineBorderZT(dc, 0, 0, 6, 5);
    EXPECT_EQ(picture(0x808080, 0, 0, 5, 4), "......\n.####.\n.#....\n.#....\n......\n");
    EXPECT_EQ(picture(0, 0, 0, 5, 4), "######\n#....#\n#....#\n#....#\n######\n");
    // The second variants draw the same inner edges in the disabled form of the pen colours.
    DrawShineBorder2ZT(dc, 0, 0, 6, 5);
    EXPECT_EQ(at(1, 1), uint32_t(DisableColorZT(0x00FFFFFF)));
    DrawIShineBorder2ZT(dc, 0, 0, 6, 5);
    EXPECT_EQ(at(1, 1), uint32_t(DisableColorZT(0x00808080)));
}

TEST_F(DrawingContext, PenColoursOfStylePensShareTheirBrush) {
    ZTHandle penOneBrush = env->style->brushes[0];
    ASSERT_NE(penOneBrush, nullptr);
    SetPenZT(dc, ZTPenBase + 1);
    // A null own brush means that the context borrows the style's brush. A context must not delete
    // a borrowed brush, as other users share it.
    EXPECT_EQ(dc->ownForegroundBrush, nullptr);
    EXPECT_EQ(dc->foregroundBrush, penOneBrush);
    SetPenZT(dc, GetColorZT(ZTPenBase + 1));  // the same colour given as a plain word
    EXPECT_EQ(dc->foregroundBrush, penOneBrush);
    // This colour matches no style pen, so the context has to create a brush of its own.
    SetPenZT(dc, 0x00010203);
    EXPECT_NE(dc->ownForegroundBrush, nullptr);
    EXPECT_EQ(dc->foregroundBrush, dc->ownForegroundBrush);
    SetBGPenZT(dc, 0x00040506);
    EXPECT_NE(dc->ownBackgroundBrush, nullptr);
    // Going back to a style pen must also give up the brush created two lines earlier. Pen 10 is
    // entry 9, as references count from 1.
    SetBGPenZT(dc, ZTPenBase + 10);
    EXPECT_EQ(dc->ownBackgroundBrush, nullptr);
    EXPECT_EQ(dc->backgroundBrush, env->style->brushes[9]);
}

TEST_F(DrawingContext, StylePenChangesReachTheSharedBrush) {
    SetStylePenZT(ZTPenBase + 10, 0x00FF0000);
    EXPECT_EQ(GetColorZT(ZTPenBase + 10), 0x00FF0000u);
    // Sharing is decided by the pen's current colour: plain red finds pen 10 because that pen has
    // just become red.
    SetPenZT(dc, 0x00FF0000);
    EXPECT_EQ(dc->ownForegroundBrush, nullptr);
    EXPECT_EQ(dc->foregroundBrush, env->style->brushes[9]);
    FillRectZT(dc, 0, 0, 0, 0);
    EXPECT_EQ(at(0, 0), Red);
}

TEST_F(DrawingContext, FontsByNumber) {
    long standard = GetTextWidthZT(dc, "Wide words");
    ASSERT_GT(standard, 0);
    SetFontZT(dc, 7);
    EXPECT_EQ(dc->fontId, 7u);
    // A number without a font of its own measures like the standard one, yet the context still
    // remembers 7.
    EXPECT_EQ(GetTextWidthZT(dc, "Wide words"), standard);
    SetFontZT(dc, 1);
    EXPECT_LT(GetTextHeightZT(dc, "Wide words"), GetAveCharHeightZT(nullptr));
    SetFontZT(dc, 5);
    EXPECT_EQ(GetTextWidthZT(dc, "Wide words"), standard);
}

TEST_F(DrawingContext, CentringText) {
    long tw = 0, th = 0;
    GetTextSizeZT(dc, "Centre", &tw, &th);
    long x = 0, y = 0;
    CenterTextZT(dc, "Centre", 10, 20, 100, 30, &x, &y);
    // The added 1 rounds an odd remainder up: text 33 wide in a box of 100 starts 34 in, not 33.
    EXPECT_EQ(x, 10 + (100 - tw + 1) / 2);
    EXPECT_EQ(y, 20 + (30 - th + 1) / 2);
    // Text wider than its box gets a negative offset and sticks out on both sides rather than
    // starting at the box edge.
    CenterTextZT(dc, "A text much wider than its box", 10, 0, 4, 4, &x, &y);
    EXPECT_LT(x, 10);
    CenterTextZT(nullptr, "Centre", 10, 20, 100, 30, &x, &y);
    // A null context measures the text as 0 wide, so the offset is (100 + 1) / 2 = 50.
    EXPECT_EQ(x, 10 + 101 / 2);
}

TEST_F(DrawingContext, TextIsOpaqueUntilMadeTransparent) {
    SetPenZT(dc, Red);
    DrawTextZT(dc, "Hi", 0, 0);
    EXPECT_EQ(at(0, 0), White);  // the platform's default text background
    FillBitmapZT(bitmap, 0);
    SetTextTransparencyZT(dc, 1);
    DrawTextZT(dc, "Hi", 0, 0);
    EXPECT_EQ(at(0, 0), 0u);
    // Up to 199 pixels may be neither red nor black, which leaves room for blended glyph edges.
    // The next check makes sure that something was drawn.
    EXPECT_GT(count(Red) + count(0), 40 * 30 - 200);
    EXPECT_NE(count(0), 40 * 30);
}

TEST_F(DrawingContext, AverageCharacterSize) {
    long w = 0, h = 0;
    GetAveCharSizeZT(dc, &w, &h);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_EQ(GetAveCharWidthZT(dc), w);
    EXPECT_EQ(GetAveCharHeightZT(nullptr), h);
}

TEST_F(DrawingContext, PixelsThroughTheContext) {
    ZTRGB in{0x1234, 0x5678, 0x9ABC, 0};
    WritePixelZT(dc, 3, 4, &in);
    ZTRGB out{0, 0, 0, 7};
    ReadPixelZT(dc, 3, 4, &out);
    // The bitmap keeps 8 bits for each channel and reading repeats the byte, so 0x1234 comes back
    // as 0x1212.
    EXPECT_EQ(out.red, 0x1212);
    EXPECT_EQ(out.green, 0x5656);
    EXPECT_EQ(out.blue, 0x9A9A);
    EXPECT_EQ(out.alpha, 7);  // untouched
    SetClipRectZT(dc, 0, 0, 2, 2);
    ReadPixelZT(dc, 3, 4, &out);
    // A pixel outside the clip reads as black, although the bitmap still holds the colour.
    EXPECT_EQ(out.red, 0);
}

TEST_F(DrawingContext, BitmapsDrawAndStretch) {
    ZTNativeBitmap *small = AllocNativeBitmapZT(2, 2, 24);
    ASSERT_NE(small, nullptr);
    FillBitmapZT(small, Blue);
    DrawBitmapZT(dc, small, 5, 6);
    EXPECT_EQ(count(Blue), 4);
    EXPECT_EQ(at(5, 6), Blue);
    StretchBitmapZT(dc, small, 0, 0, 2, 2, 10, 10, 6, 4);
    // The stretched copy adds 6 x 4 = 24 pixels and does not overlap the first four.
    EXPECT_EQ(count(Blue), 4 + 24);
    // Partly outside the destination: cut, not squeezed.
    FillBitmapZT(bitmap, 0);
    ZTNativeBitmap *ramp = AllocNativeBitmapZT(4, 1, 32);
    for (long x = 0; x < 4; ++x) {
        ZTRGB c{uint16_t(x * 0x4000), 0, 0, 0xFFFF};
        WritePixelZT(ramp, x, 0, &c);
    }
    // Four columns over eight pixels from x = -4: the visible part starts at the fifth pixel,
    // which reads source column 2 with red 0x80, and x = 3 reads column 3 with 0xC0.
    StretchBitmapZT(dc, ramp, 0, 0, 4, 1, -4, 0, 8, 1);
    EXPECT_EQ(at(0, 0), 0x00800000u);  // the third source column lands at x = 0
    EXPECT_EQ(at(3, 0), 0x00C00000u);
    FreeBitmapZT(ramp);
    FreeBitmapZT(small);
}

TEST_F(DrawingContext, LibraryImages) {
    ZTNativeBitmap *check = GetImageZT(ZTIMG_CheckMark);
    ASSERT_NE(check, nullptr) << "the library's images were not found";
    EXPECT_EQ(check->width, 11);
    EXPECT_EQ(check->height, 11);
    EXPECT_EQ(check->depth, SuggestedDepthZT());
    EXPECT_TRUE(ConvertDDBitmapZT(check));
    ZTRGB c{};
    ReadPixelZT(check, 10, 1, &c);
    EXPECT_EQ(c.red, 0);
    ReadPixelZT(check, 0, 0, &c);
    // The image's background has become the colour of pen 1, 0xB3 in each channel, widened to 16
    // bits.
    EXPECT_EQ(c.red, 0xB3B3);
    // GetImageZT hands the bitmap to the caller, who must free it.
    FreeBitmapZT(check);
    EXPECT_EQ(GetImageZT(987654), nullptr);
    DrawImageZT(dc, ZTIMG_ArrowDown, 20, 20);
    EXPECT_EQ(at(20, 20), 0u);
    EXPECT_EQ(at(24, 24), 0u);
    EXPECT_EQ(at(20, 21), 0x00B3B3B3u);
    DrawImageZT(dc, 54321, 0, 0);  // missing: nothing
}

TEST_F(DrawingContext, WindowContextsShareOneDeviceContext) {
    // No real window is made: the zeroed record provides an owner address. Code that reads more
    // than 64 bytes of it would run past the array.
    alignas(8) char windowRecord[64] = {};
    auto *owner = reinterpret_cast<ZTWindow *>(windowRecord);
    ZTNativeBitmap *surface = AllocDDBitmapZT(20, 20, 32);
    FillBitmapZT(surface, 0);
    ZTDrawInfo *a = zt::draw::openOnSurface(owner, nullptr, surface, 3, 4);
    ZTDrawInfo *b = zt::draw::openOnSurface(owner, nullptr, surface, 10, 10);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->deviceContext, b->deviceContext);
    EXPECT_EQ(a->owner, owner);
    EXPECT_EQ(zt::draw::openContexts(owner), 2);
    SetPenZT(a, Red);
    FillRectZT(a, 0, 0, 0, 0);
    ZTRGB c{};
    // The context's origin is (3, 4), so its pixel (0, 0) lands there on the surface.
    ReadPixelZT(surface, 3, 4, &c);
    EXPECT_EQ(c.red, 0xFFFF);
    DrawEndZT(b);
    EXPECT_EQ(zt::draw::openContexts(owner), 1);
    zt::draw::forgetWindow(owner);  // the window goes: the open context draws nothing more
    FillRectZT(a, 5, 5, 6, 6);
    // The context must still be ended after its window is forgotten; that brings the count to 0.
    DrawEndZT(a);
    EXPECT_EQ(zt::draw::openContexts(owner), 0);
    // With its origin at (3, 4) the last fill would have started at (8, 9), so black there shows
    // that it drew nothing.
    ReadPixelZT(surface, 8, 9, &c);
    EXPECT_EQ(c.red, 0);
    FreeBitmapZT(surface);
}

TEST(DrawingBrushes, PatternBrushesHoldTheirColour) {
    // The brush is created from the platform's form of the colour, which swaps red and blue under
    // a top byte of 2, yet brushColour must return the plain word.
    ZTHandle brush = CreatePatternBrushNew(zt::draw::platformColour(0x00123456));
    uint32_t rgb = 0;
    ASSERT_TRUE(zt::draw::brushColour(brush, &rgb));
    EXPECT_EQ(rgb, 0x00123456u);
    EXPECT_EQ(zt::draw::platformColour(0x00123456), 0x02563412u);
    zt::draw::deleteBrush(brush);
    int notABrush = 0;
    // A pointer that is not a brush is recognised and reported as false, with no colour to use.
    EXPECT_FALSE(zt::draw::brushColour(&notABrush, &rgb));
}

}  // namespace
