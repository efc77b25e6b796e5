// Layout measures text with the fonts that draw it, with and without a
// display: a label's room is the drawn width of its text + 2 (kerned, with
// characters from fallback faces), and the next gadget starts one gap after it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "gui_fixture.h"
#include "platform/window_system.h"
#include "support/xvfb_server.h"
#include "zt_imaging.h"

namespace {

using zt::test::XvfbServer;

// The two screens every test in the suite runs on: one without any display, and one on a virtual X
// server.
enum class Screen { Headless, Xvfb };

// The library picks its window system while InitZT runs, so SetUp arranges the environment first
// and the server outlives the library.
class LabelRoom : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        if (GetParam() == Screen::Xvfb) {
            if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
            // Held by pointer so the headless run, and a run skipped above, have no server at all.
            server_ = std::make_unique<XvfbServer>();
            ASSERT_TRUE(server_->start(1280, 1024));
            server_->useInThisProcess();
        } else {
            // A display inherited from the shell would turn the headless run into a windowed one.
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
        }
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, TagDone), nullptr);
        // Without this check both parameters could silently run on the same window system.
        ASSERT_EQ(zt::platform::windowSystemHeadless(), GetParam() == Screen::Headless);
    }
    // GoogleTest calls this after a skipped or failed SetUp too, so the server may be null. The
    // library closes first, while its display still exists.
    void TearDown() override {
        CleanUpZT();
        if (server_) {
            server_->stop();
            server_->leaveThisProcess();
        }
    }

    std::unique_ptr<XvfbServer> server_;
};

TEST_P(LabelRoom, LabelsGetTheDrawnWidthOfTheirTextAndGapsFollow) {
    const char *first = "Tone of the AV clip:", *second = "Frames per second";
    // A hex escape swallows every hex digit after it; the dot ends the last one here, and a letter
    // such as "a" in its place would not.
    const char *third = "File \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.png";
    InitPaletteZT();
    InitGroupZT();
    AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeThird, first, TagDone);
    AddGadgetZT(2, 0x0402, 1, ZTGadgetInteger, ZTSizeThird, second, TagDone);
    AddTextZT(3, 0x0204, 1, third, TagDone);
    EndGroupZT(1, 0, 0, "", TagDone);
    ASSERT_TRUE(EndPaletteZT(100, "Label room", TagDone));
    SetCurrentPaletteZT(static_cast<unsigned short>(100));
    ASSERT_TRUE(DisplayPaletteZT(ZTPA_NoPrefs, 1UL, TagDone));
    ZTPalette *palette = FindPaletteZT(static_cast<unsigned short>(100));
    ASSERT_NE(palette, nullptr);

    ZTDrawInfo *context = DrawBeginZT(palette);
    ASSERT_NE(context, nullptr);
    long firstWidth = GetTextWidthZT(context, first), secondWidth = GetTextWidthZT(context, second);
    long textWidth = GetTextWidthZT(context, third);
    // Kerning pulls A and V together; a measurement that merely added up single characters would
    // give equal widths and fail here.
    EXPECT_LT(GetTextWidthZT(context, "AV"), GetTextWidthZT(context, "A") + GetTextWidthZT(context, "V"));
    DrawEndZT(context);

    ZTItem *one = FindItem2ZT(palette, 1), *two = FindItem2ZT(palette, 2), *three = FindItem2ZT(palette, 3);
    ASSERT_TRUE(one && two && three && one->leftLabel && two->leftLabel);
    EXPECT_EQ(one->leftLabel->width, firstWidth + 2);
    EXPECT_EQ(two->leftLabel->width, secondWidth + 2);
    EXPECT_EQ(three->width, textWidth + 2);

    // One gap between a label and its gadget, and between a gadget and the next label.
    long gap = one->x - (one->leftLabel->x + one->leftLabel->width);
    // The gap is read from the layout, so it must be shown to be positive before the two checks
    // below rely on it.
    EXPECT_GT(gap, 0);
    EXPECT_EQ(two->leftLabel->x, one->x + one->width + gap);
    EXPECT_EQ(two->x, two->leftLabel->x + two->leftLabel->width + gap);
}

INSTANTIATE_TEST_SUITE_P(Screens, LabelRoom, ::testing::Values(Screen::Headless, Screen::Xvfb),
                         [](const auto &info) { return info.param == Screen::Headless ? "Headless" : "Xvfb"; });

}  // namespace
