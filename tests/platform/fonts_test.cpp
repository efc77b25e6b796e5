// Finding, measuring and drawing user-interface text.
#include <gtest/gtest.h>

#include <string>

#include "platform/fonts.h"
#include "raster_bitmap.h"

using zt::test::TestBitmap;
namespace fonts = zt::fonts;

namespace {

class UIFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        font_ = fonts::openUIFont("Arial", 13, false, false);
        ASSERT_NE(font_, nullptr) << "no user-interface font installed";
    }
    void TearDown() override {
        fonts::closeUIFont(font_);
        fonts::releaseFontLibrary();
    }
    fonts::UIFont *font_ = nullptr;
};

TEST(UIFontLookup, MissingFamiliesFallBackToAnInstalledFace) {
    std::string path;
    int index = -1;
    ASSERT_TRUE(fonts::findFontFile("No Such Family 12345", false, false, &path, &index));
    EXPECT_FALSE(path.empty());
    EXPECT_GE(index, 0);
    fonts::releaseFontLibrary();
}

TEST(UIFontLookup, BadFilesAndSizesOpenNothing) {
    EXPECT_EQ(fonts::openUIFontFile("/nonexistent/font.ttf", 0, 12), nullptr);
    EXPECT_EQ(fonts::openUIFontFile("/proc/self/exe", 0, 12), nullptr);
    EXPECT_EQ(fonts::openUIFont("DejaVu Sans", 0, false, false), nullptr);
    EXPECT_EQ(fonts::openUIFont("DejaVu Sans", -5, false, false), nullptr);
    fonts::releaseFontLibrary();
}

TEST_F(UIFontTest, MetricsDescribeTheCell) {
    const fonts::FontMetrics &m = fonts::fontMetrics(font_);
    EXPECT_GT(m.ascent, 0);
    EXPECT_GT(m.descent, 0);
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
    EXPECT_EQ(w2, 2 * w1);
    EXPECT_EQ(h1, fonts::fontMetrics(font_).height);
    long w0 = -1, h0 = -1;
    fonts::measureText(font_, "", -1, &w0, &h0);
    EXPECT_EQ(w0, 0);
    EXPECT_EQ(h0, fonts::fontMetrics(font_).height);
    long wl = 0;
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
    EXPECT_EQ(w, stop);
    fonts::measureText(font_, "\t\ta", -1, &w, nullptr);
    EXPECT_EQ(w, 2 * stop + a);
}

TEST_F(UIFontTest, MalformedUtf8IsMeasuredAndDrawnSafely) {
    const char bad[] = {'A', char(0xC3), char(0x28), char(0xF4), char(0x90), char(0x80), char(0x80), char(0xE2), 0};
    long w = 0;
    fonts::measureText(font_, bad, -1, &w, nullptr);
    EXPECT_GT(w, 0);
    TestBitmap b(200, 30, 32);
    zt::raster::Target t = b.target();
    fonts::drawText(t, font_, bad, -1, 0, 0, 0x00FFFFFF, nullptr);
}

TEST_F(UIFontTest, DrawnTextStaysInItsCellBox) {
    TestBitmap b(120, 40, 32, 0x00000000);
    zt::raster::Target t = b.target();
    long w = 0, h = 0;
    fonts::measureText(font_, "Hgjy", -1, &w, &h);
    long advance = fonts::drawText(t, font_, "Hgjy", -1, 10, 5, 0x00FFFFFF, nullptr);
    EXPECT_EQ(advance, w);
    long inked = 0;
    for (long y = 0; y < 40; ++y)
        for (long x = 0; x < 120; ++x)
            if (b.at(x, y) != 0) {
                ++inked;
                EXPECT_GE(x, 10 - 2);
                EXPECT_LT(x, 10 + w + 2);
                EXPECT_GE(y, 5);
                EXPECT_LT(y, 5 + h);
            }
    EXPECT_GT(inked, 20);
}

TEST_F(UIFontTest, OpaqueTextFillsItsCellBox) {
    TestBitmap b(120, 40, 32, 0x00000000);
    zt::raster::Target t = b.target();
    long w = 0, h = 0;
    fonts::measureText(font_, "Box", -1, &w, &h);
    uint32_t background = 0x000000FF;
    fonts::drawText(t, font_, "Box", -1, 3, 4, 0x00FFFFFF, &background);
    EXPECT_EQ(b.at(3, 4), background);
    EXPECT_EQ(b.at(3 + w - 1, 4 + h - 1), background);
    EXPECT_EQ(b.at(3 + w, 4), 0u);
    EXPECT_EQ(b.at(3, 4 + h), 0u);
}

}  // namespace
