// The display functions: desktop format, suggested depth, monitor layout, the
// fonts chosen by monitor width, and the image decoder of the library's images.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/bmp_images.h"
#include "imaging/ui_font_set.h"
#include "platform/platform.h"
#include "support/headless_library.h"

namespace {

// The displays given to the platform and the monitors the library should report for them, in
// order. The first expected monitor also serves as the expected work area.
struct Layout {
    std::vector<ZTRectT<long>> displays;
    long count;
    std::vector<ZTRectT<long>> monitors;
};

class MonitorLayout : public ::testing::TestWithParam<Layout> {
protected:
    // With both variables gone the window system has no real desktop to connect to, and the test's
    // own displays are used.
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    // Runs after a failed assertion too, so a layout does not carry over into the next case.
    void TearDown() override {
        zt::platform::setHeadlessDisplays(nullptr, 0, 0);
        zt::platform::stopWindowSystem();
    }
};

TEST_P(MonitorLayout, IsReadFromTheDisplays) {
    const Layout &l = GetParam();
    // The displays must be set before the window system starts, because the library reads them
    // through it.
    zt::platform::setHeadlessDisplays(l.displays.data(), int(l.displays.size()), 32);
    ASSERT_TRUE(zt::platform::startWindowSystem());
    long count = 0;
    ZTRectT<long> m[4];
    GetMonitorInfoZT(&count, &m[0], &m[1], &m[2], &m[3]);
    // Fatal on purpose: the loop below indexes l.monitors by this count.
    ASSERT_EQ(count, l.count);
    for (long i = 0; i < count; ++i) {
        EXPECT_EQ(m[i].x, l.monitors[size_t(i)].x) << i;
        EXPECT_EQ(m[i].y, l.monitors[size_t(i)].y) << i;
        EXPECT_EQ(m[i].width, l.monitors[size_t(i)].width) << i;
        EXPECT_EQ(m[i].height, l.monitors[size_t(i)].height) << i;
    }
    GetMonitorInfoZT(nullptr, nullptr, nullptr, nullptr, nullptr);  // every output may be null
    // Without panels the work area is the main (first) monitor, also when it is half a wide display.
    ZTRectT<long> work{};
    GetWorkAreaZT(&work);
    EXPECT_EQ(work.x, l.monitors[0].x);
    EXPECT_EQ(work.y, l.monitors[0].y);
    EXPECT_EQ(work.width, l.monitors[0].width);
    EXPECT_EQ(work.height, l.monitors[0].height);
    GetWorkAreaZT(nullptr);
}

// The split needs a width strictly greater than twice the height: 2049 x 1024 splits into two
// halves of 1024, dropping the odd column, while 2048 x 1024 stays whole. The last case has five
// displays, of which the first four are reported.
INSTANTIATE_TEST_SUITE_P(
    Displays, MonitorLayout,
    ::testing::Values(
        Layout{{{0, 0, 1920, 1080}}, 1, {{0, 0, 1920, 1080}}},
        // One desktop more than twice as wide as high is two monitors.
        Layout{{{0, 0, 3840, 1024}}, 2, {{0, 0, 1920, 1024}, {1920, 0, 1920, 1024}}},
        Layout{{{0, 0, 2049, 1024}}, 2, {{0, 0, 1024, 1024}, {1024, 0, 1024, 1024}}},
        Layout{{{0, 0, 2048, 1024}}, 1, {{0, 0, 2048, 1024}}},
        Layout{{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}, 2, {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}}},
        // A mirrored display overlaps the first and counts once.
        Layout{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, {1920, 0, 800, 600}}, 2,
               {{0, 0, 1920, 1080}, {1920, 0, 800, 600}}},
        Layout{{{0, 0, 100, 100}, {100, 0, 100, 100}, {200, 0, 100, 100}, {300, 0, 100, 100}, {400, 0, 100, 100}},
               4,
               {{0, 0, 100, 100}, {100, 0, 100, 100}, {200, 0, 100, 100}, {300, 0, 100, 100}}}));

TEST(DisplayFormat, DepthAndSize) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ZTRectT<long> two[] = {{0, 0, 1600, 900}, {1600, 0, 1280, 1024}};
    zt::platform::setHeadlessDisplays(two, 2, 16);
    ASSERT_TRUE(zt::platform::startWindowSystem());
    long w = 0, h = 0, d = 0;
    // The desktop is the area around both displays: 1600 + 1280 = 2880 wide and as high as the
    // taller one, 1024.
    GetDisplayFormatZT(&w, &h, &d);
    EXPECT_EQ(w, 2880);
    EXPECT_EQ(h, 1024);
    EXPECT_EQ(d, 16);
    GetDisplayFormatZT(nullptr, nullptr, nullptr);
    EXPECT_EQ(SuggestedDepthZT(), 16);
    // The new depth takes effect while the window system is running, so no restart is needed
    // between these checks.
    zt::platform::setHeadlessDisplays(two, 2, 8);
    EXPECT_EQ(SuggestedDepthZT(), 24);  // palette displays get 24-bit bitmaps
    zt::platform::setHeadlessDisplays(two, 2, 32);
    EXPECT_EQ(SuggestedDepthZT(), 32);
    zt::platform::setHeadlessDisplays(nullptr, 0, 0);
    zt::platform::stopWindowSystem();
}

TEST(DisplayStartup, InitReadsTheMonitorsAndTagsOverrideThem) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ZTRectT<long> wide[] = {{0, 0, 3840, 1024}};
    zt::platform::setHeadlessDisplays(wide, 1, 32);
    ZTEnvironment *env = InitZT(nullptr, nullptr, nullptr, nullptr, TagDone);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->monitorCount, 2);
    EXPECT_EQ(env->monitors[1].x, 1920);
    // The first environment must be closed before InitZT is called again with other tags.
    CleanUpZT();
    ZTRectT<long> given{10, 20, 1000, 700};
    // Tags are variable arguments, so each value is passed as an unsigned long, pointers included,
    // and the list must end with TagDone. The given monitor replaces the two that the wide display
    // would produce.
    env = InitZT(nullptr, nullptr, nullptr, nullptr, ZTI_MonitorCount, 1UL, ZTI_Monitor1,
                 (unsigned long)&given, TagDone);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->monitorCount, 1);
    EXPECT_EQ(env->monitors[0].width, 1000);
    CleanUpZT();
    zt::platform::setHeadlessDisplays(nullptr, 0, 0);
}

// Each limit is tested on both sides: 999 and 1000, 1279 and 1280, 1599 and 1600. A width equal to
// a limit belongs to the larger tier.
TEST(UIFonts, TiersByMonitorWidth) {
    struct Case {
        long width, font, small, tab;
    } cases[] = {{640, 9, 7, 15},    {999, 9, 7, 15},    {1000, 10, 9, 16}, {1279, 10, 9, 16},
                 {1280, 13, 10, 18}, {1599, 13, 10, 18}, {1600, 15, 11, 22}, {3840, 15, 11, 22}};
    for (const Case &c : cases) {
        zt::uifonts::Tier t = zt::uifonts::tierFor(c.width);
        EXPECT_EQ(t.font, c.font) << c.width;
        EXPECT_EQ(t.small, c.small) << c.width;
        EXPECT_EQ(t.tabStrip, c.tab) << c.width;
    }
}

TEST(UIFonts, OpenedByTheWindowLayerForTheChosenMonitor) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ZTRectT<long> first{0, 0, 800, 600}, second{800, 0, 1920, 1080};
    // The main monitor is counted from 0, so 1 chooses the second, 1920 wide. That gives font size
    // 15; the first, at 800, would give 9.
    ZTEnvironment *env = InitZT(nullptr, nullptr, nullptr, nullptr, ZTI_MonitorCount, 2UL, ZTI_Monitor1,
                                (unsigned long)&first, ZTI_Monitor2, (unsigned long)&second, ZTI_MainMonitor, 1UL,
                                TagDone);
    ASSERT_NE(env, nullptr);
    EXPECT_TRUE(zt::uifonts::opened());
    EXPECT_EQ(zt::uifonts::currentTier().font, 15);
    // Numbers 0 to 5 each have a font and 6 is the first without one. The fonts exist from InitZT
    // until CleanUpZT.
    for (unsigned id = 0; id <= 5; ++id) EXPECT_NE(zt::uifonts::fontForId(id), nullptr) << id;
    EXPECT_EQ(zt::uifonts::fontForId(6), nullptr);
    CleanUpZT();
    EXPECT_FALSE(zt::uifonts::opened());
}

// A BMP file built in memory.
std::vector<uint8_t> bmpFile(long width, long height, int bits, const std::vector<uint8_t> &rows,
                             const std::vector<uint32_t> &palette = {}, uint32_t compression = 0) {
    // A 14-byte file header and a 40-byte info header, then four bytes for each palette entry.
    // Fields not set below stay 0.
    std::vector<uint8_t> f(54 + palette.size() * 4);
    // memcpy copes with fields at unaligned offsets such as 10. It writes the host's byte order,
    // so the files are right on little-endian machines, as BMP requires.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&f[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&f[at], &v, 2); };
    f[0] = 'B';
    f[1] = 'M';
    // The offset of the pixel rows; it has to be taken before the rows are appended, while the
    // size still covers just the headers and palette.
    put32(10, uint32_t(f.size()));
    put32(14, 40);
    put32(18, uint32_t(width));
    // A negative height keeps its two's complement bits here, which is how BMP marks rows stored
    // from the top down.
    put32(22, uint32_t(height));
    put16(26, 1);
    put16(28, uint16_t(bits));
    put32(30, compression);
    put32(46, uint32_t(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) put32(54 + 4 * i, palette[i]);
    f.insert(f.end(), rows.begin(), rows.end());
    return f;
}

TEST(LibraryImageFiles, DecodeEachDepthAndRowOrder) {
    zt::images::DecodedImage image;
    // 24 bits, bottom-up: the first stored row is the bottom one.
    std::vector<uint8_t> rows24 = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> f = bmpFile(2, 2, 24, rows24);
    // Two 3-byte pixels are padded to a row of 8 bytes. The first row holds red and green in blue,
    // green, red order, and lands in pixels 2 and 3 because the decoded image starts at the top.
    ASSERT_TRUE(zt::images::decodeBmp(f.data(), f.size(), &image));
    EXPECT_EQ(image.pixels[2], 0x00FF0000u);  // bottom-left
    EXPECT_EQ(image.pixels[3], 0x0000FF00u);
    EXPECT_EQ(image.pixels[0], 0x000000FFu);  // top-left
    // Top-down (negative height), 8 bits with a palette.
    f = bmpFile(3, -1, 8, {1, 0, 1, 0}, {0x00000000, 0x00ABCDEF});
    ASSERT_TRUE(zt::images::decodeBmp(f.data(), f.size(), &image));
    EXPECT_EQ(image.pixels[0], 0x00ABCDEFu);
    EXPECT_EQ(image.pixels[1], 0u);
    // 1 bit.
    f = bmpFile(8, 1, 1, {0xA5, 0, 0, 0}, {0x000000, 0xFFFFFF});
    // Bits are read from the highest down: 0xA5 is 10100101, so the first pixel takes palette
    // entry 1 and the second entry 0.
    ASSERT_TRUE(zt::images::decodeBmp(f.data(), f.size(), &image));
    EXPECT_EQ(image.pixels[0], 0x00FFFFFFu);
    EXPECT_EQ(image.pixels[1], 0u);
    // 16 bits 5-5-5: white and pure red.
    f = bmpFile(2, 1, 16, {0xFF, 0x7F, 0x00, 0x7C});
    // The words are 0x7FFF and 0x7C00. A 5-bit 31 must widen to 255 here, unlike in the blit
    // model, where it becomes 248.
    ASSERT_TRUE(zt::images::decodeBmp(f.data(), f.size(), &image));
    EXPECT_EQ(image.pixels[0], 0x00FFFFFFu);
    EXPECT_EQ(image.pixels[1], 0x00FF0000u);
}

TEST(LibraryImageFiles, RefuseDamagedFiles) {
    zt::images::DecodedImage image;
    std::vector<uint8_t> good = bmpFile(2, 2, 24, std::vector<uint8_t>(16, 7));
    ASSERT_TRUE(zt::images::decodeBmp(good.data(), good.size(), &image));
    // The full file is 54 + 16 = 70 bytes, and each length from 0 to 69 must be refused, whether
    // the cut falls in a header or in the rows.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(zt::images::decodeBmp(good.data(), cut, &image)) << cut;
    // The row data has the right size for an uncompressed file, so the compression field alone is
    // the reason to refuse it.
    std::vector<uint8_t> rle = bmpFile(2, 2, 8, std::vector<uint8_t>(8, 0), {0, 0}, 1);
    EXPECT_FALSE(zt::images::decodeBmp(rle.data(), rle.size(), &image));
    // The header promises 300,000 bytes of pixels and the file has none.
    std::vector<uint8_t> huge = bmpFile(100000, 1, 24, {});
    EXPECT_FALSE(zt::images::decodeBmp(huge.data(), huge.size(), &image));
    std::vector<uint8_t> oddDepth = bmpFile(2, 2, 12, std::vector<uint8_t>(16, 0));
    EXPECT_FALSE(zt::images::decodeBmp(oddDepth.data(), oddDepth.size(), &image));
    // 300 entries are more than the 256 that 8-bit pixels can address, though the file really
    // contains them.
    std::vector<uint8_t> bigPalette = bmpFile(1, 1, 8, {0, 0, 0, 0}, std::vector<uint32_t>(300, 0));
    EXPECT_FALSE(zt::images::decodeBmp(bigPalette.data(), bigPalette.size(), &image));
    EXPECT_FALSE(zt::images::decodeBmp(nullptr, 100, &image));
}

}  // namespace
