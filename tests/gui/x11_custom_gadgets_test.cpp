// The library's custom gadgets in a real X11 window under a private Xvfb
// server: one floater palette holding every kind (label, text boxes, text
// view, splitter, cycle list, tab strip) compared pixel for pixel with the
// reference picture tests/data/custom_gadgets_palette.png, and real drags
// by xdotool.
//
// The reference is made again only on purpose: run the test with
// ZT_UPDATE_REFERENCE_PICTURES=1 (it then writes the picture and passes).
// A mismatching screen is written beside the build as custom_gadgets_palette.actual.png.
#include <gtest/gtest.h>

#if ZT_TEST_HAVE_X11 && __has_include(<png.h>)

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gui/windows/native_windows.h"
#include "support/png_picture.h"
#include "support/reference_picture.h"
#include "support/x_screen.h"
#include "support/xvfb_server.h"
#include "zt_gui.h"

namespace {

using zt::test::Picture;
using zt::test::XvfbServer;

constexpr unsigned short PaletteId = 95;
constexpr unsigned short SecondId = 96;
const char *const ReferenceName = "custom_gadgets_palette.png";

// Runs the library's loop from this thread for at least the given time, with 5 ms rests. Nothing
// is checked on the way, so it suits settling pauses; waitFor in the tests builds on it to wait
// for a condition.
void pump(long ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        AdvanceGUIZT(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Ids of the items on either side of splitter 41, each list ended by 0. They have static storage
// because build() hands only their addresses to the gadget.
const uint32_t SideA[] = {40, 0};
const uint32_t SideB[] = {42, 0};
const char *const ViewText =
    "A text view shows read-only text, wrapped at its width and scrolled by the scroller beside it.\n"
    "Second paragraph.\nThird.\nFourth.\nFifth.\nSixth.\nSeventh.\nEighth.";

// Each test gets its own server and library start. SetUp makes no palette: a test calls build()
// first and works on the palette it returns.
class CustomGadgetsPicture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server_.start(800, 600));
        // Has to come before InitZT, which starts the window system, so that the windows land on
        // the private server and not on the user's desktop.
        server_.useInThisProcess();
        TagItem tags[] = {{ZTI_NoFrame, 0}, {ZTI_WindowFlagA, 0}, {ZTI_LightColours, 0}, {TagDone, 0}};
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, tags), nullptr);
        ASSERT_FALSE(zt::platform::windowSystemHeadless());
    }
    // Goes backwards through SetUp: the library closes its windows while the server still runs,
    // and the process leaves the server last.
    void TearDown() override {
        CleanUpZT();
        server_.stop();
        server_.leaveThisProcess();
    }

    // Builds and shows both palettes, puts the gadgets into the states of the picture and returns
    // the first palette once it has had time to paint. The sizes, texts and states here are part
    // of the reference picture, so changing one needs a new picture.
    ZTPalette *build() {
        double lo = 0, hi = 100;
        ZTPalette *p = InitPaletteZT();
        InitGroupZT();
        AddGadgetZT(10, 0, 0, ZTGadgetLabel, ZTSizeStandard, "Label", ZTGA_Width, 120UL, ZTGA_Height, 20UL, TagDone);
        AddGadgetZT(11, ZTPL_RightOf, -1, ZTGadgetLabel, ZTSizeStandard, "Off", ZTGA_Width, 120UL, ZTGA_Height, 20UL,
                    TagDone);
        AddGadgetZT(20, 0x0204, 10, ZTGadgetTextBox, ZTSizeStandard, "Gain", ZTGA_Width, 120UL, ZTGA_Height, 24UL,
                    ZTGA_RealMin, reinterpret_cast<unsigned long>(&lo), ZTGA_RealMax,
                    reinterpret_cast<unsigned long>(&hi), TagDone);
        AddGadgetZT(21, ZTPL_RightOf, -1, ZTGadgetTextBox, ZTSizeStandard, "Time", ZTGA_Width, 120UL, ZTGA_Height,
                    24UL, ZTGA_RealMin, reinterpret_cast<unsigned long>(&lo), ZTGA_RealMax,
                    reinterpret_cast<unsigned long>(&hi), TagDone);
        AddGadgetZT(22, 0x0204, 20, ZTGadgetTextBox, ZTSizeStandard, "Off", ZTGA_Width, 120UL, ZTGA_Height, 24UL,
                    ZTGA_RealMin, reinterpret_cast<unsigned long>(&lo), ZTGA_RealMax,
                    reinterpret_cast<unsigned long>(&hi), TagDone);
        // The choices are one comma separated string and the state counts them from 1: the 2 set
        // below is Loop, and 3 is Bounce.
        AddGadgetZT(23, ZTPL_RightOf, -1, ZTGadgetCycle, ZTSizeStandard, "", ZTGA_Width, 120UL, ZTGA_Choices,
                    reinterpret_cast<unsigned long>("Once,Loop,Bounce"), TagDone);
        // ZTGA_CustomData2 ties the view to its scroller by id, here 31, which is added only after
        // the view.
        AddGadgetZT(30, 0x0204, 22, ZTGadgetTextView, ZTSizeStandard, "", ZTGA_Width, 226UL, ZTGA_Height, 80UL,
                    ZTGA_UserData, reinterpret_cast<unsigned long>(ViewText), ZTGA_CustomData2, 31UL, TagDone);
        AddGadgetZT(31, ZTPL_RightOf | ZTPL_AlignTop, -1, ZTGadgetVScroller, ZTSizeStandard, "", ZTGA_Height, 80UL,
                    TagDone);
        // With 110 pixels and a minimum of 40, each button can give up 70 before it reaches its
        // limit, so the 30 pixels dragged in the test stay within the range.
        AddGadgetZT(40, 0x0204, 30, ZTGadgetButton, ZTSizeStandard, "Left", ZTGA_Width, 110UL, ZTGA_Height, 30UL,
                    ZTGA_StretchWidth, 0UL, ZTGA_MinWidth, 40UL, TagDone);
        AddGadgetZT(41, ZTPL_RightOf | ZTPL_AlignTop, -1, ZTGadgetSplitter, ZTSizeStandard, "", ZTGA_Height, 30UL,
                    ZTGA_UserData, reinterpret_cast<unsigned long>(SideA), ZTGA_CustomData2,
                    reinterpret_cast<unsigned long>(SideB), TagDone);
        AddGadgetZT(42, ZTPL_RightOf | ZTPL_AlignTop, -1, ZTGadgetButton, ZTSizeStandard, "Right", ZTGA_Width,
                    110UL, ZTGA_Height, 30UL, ZTGA_StretchWidth, 0UL, ZTGA_MinWidth, 40UL, TagDone);
        EndGroupZT(1, 0, 0, "", TagDone);
        // EXPECT and not ASSERT, because the fatal macros return without a value and do not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(EndPaletteZT(PaletteId, "Custom", TagDone));
        SetCurrentPaletteZT(PaletteId);
        EXPECT_TRUE(DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeFloater, ZTPA_X, 60UL, ZTPA_Y, 50UL,
                                     ZTPA_NoPrefs, 1UL, TagDone));
        // A second palette in the window: its tab beside the first.
        InitPaletteZT();
        InitGroupZT();
        AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeStandard, "Other", TagDone);
        EndGroupZT(1, 0, 0, "", TagDone);
        EXPECT_TRUE(EndPaletteZT(SecondId, "Second", TagDone));
        SetCurrentPaletteZT(SecondId);
        EXPECT_TRUE(DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeFloater, ZTPA_SharePalette,
                                     (unsigned long)PaletteId, ZTPA_Activate, 0UL, ZTPA_NoPrefs, 1UL, TagDone));
        // The calls below name gadgets by id alone, so the first palette has to be current again
        // after the second one was displayed.
        SetCurrentPaletteZT(PaletteId);
        // States worth seeing.
        ItemEnabledZT(static_cast<unsigned short>(11), 0);
        SetGadgetStateZT(20ul, 40.0);
        // The cast is unchecked and holds only while gadget 21 is a text box. Its time fields are
        // set before the value, so the 80 goes into a box already switched to time.
        auto *time = static_cast<ZTTextBoxData *>(GetCustomStructZT(static_cast<unsigned short>(21)));
        time->time = 1;
        time->rate = 25;
        SetGadgetStateZT(21ul, 80.0);
        SetGadgetStateZT(22ul, 60.0);
        ItemEnabledZT(static_cast<unsigned short>(22), 0);
        SetGadgetStateZT(23ul, 2.0);
        SetGadgetStateZT(31ul, 1.0);
        pump(600);
        return p;
    }

    XvfbServer server_;
};

TEST_F(CustomGadgetsPicture, ScreenMatchesTheReferencePicture) {
    ZTPalette *p = build();
    zt::test::expectWindowReferencePicture(server_.display(), p->window, ReferenceName);
}

TEST_F(CustomGadgetsPicture, RealDragsMoveTheTextBoxAndTheSplitter) {
    if (XvfbServer::findInPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    ZTPalette *p = build();
    auto xdotool = [this](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return server_.run(args);
    };
    auto screen = [&](unsigned short id, long x, long y) {
        long ix = 0, iy = 0;
        GetItemScreenPosZT(FindItem2ZT(p, id), &ix, &iy);
        return std::pair<std::string, std::string>{std::to_string(ix + x), std::to_string(iy + y)};
    };
    // Gives a condition 400 rounds of at least 5 ms, about 2 seconds, and stops early when it
    // holds. The last call of done() gives the result, so a condition met in the final round still
    // counts.
    auto waitFor = [](auto done) {
        for (int i = 0; i < 400 && !done(); ++i) pump(5);
        return done();
    };
    // Drag the limited box to the right in small steps: the value grows and stays within 100.
    ZTItem *gain = FindItem2ZT(p, 20);
    auto [gx, gy] = screen(20, 30, 12);
    ASSERT_EQ(xdotool({"mousemove", gx, gy}), 0);
    pump(100);
    ASSERT_EQ(xdotool({"mousedown", "1"}), 0);
    pump(100);
    // Six steps of 5 pixels make 30 in all. The -- ends xdotool's options, so that a step with a
    // minus sign would also be read as a number.
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(xdotool({"mousemove_relative", "--", "5", "0"}), 0);
        pump(40);
    }
    ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
    EXPECT_TRUE(waitFor([&] { return gain->realValue > 40.0; })) << gain->realValue;
    EXPECT_LE(gain->realValue, 100.0);
    pump(100);
    // Drag the splitter 30 pixels to the right: the left button grows by as much.
    ZTItem *left = FindItem2ZT(p, 40);
    int32_t before = left->width;
    auto [sx, sy] = screen(41, 2, 10);
    ASSERT_EQ(xdotool({"mousemove", sx, sy}), 0);
    pump(100);
    ASSERT_EQ(xdotool({"mousedown", "1"}), 0);
    pump(100);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(xdotool({"mousemove_relative", "--", "10", "0"}), 0);
        pump(40);
    }
    ASSERT_EQ(xdotool({"mouseup", "1"}), 0);
    EXPECT_TRUE(waitFor([&] { return left->width == before + 30; })) << left->width << " from " << before;
}

TEST_F(CustomGadgetsPicture, RealClicksKeysAndTheWheelPickCycleChoices) {
    if (XvfbServer::findInPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    ZTPalette *p = build();
    auto xdotool = [this](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return server_.run(args);
    };
    auto waitFor = [](auto done) {
        for (int i = 0; i < 400 && !done(); ++i) pump(5);
        return done();
    };
    ZTItem *cycle = FindItem2ZT(p, 23);
    ASSERT_EQ(cycle->state, 2);
    long ix = 0, iy = 0;
    GetItemScreenPosZT(cycle, &ix, &iy);
    ASSERT_EQ(xdotool({"mousemove", std::to_string(ix + 20), std::to_string(iy + 6), "click", "1"}), 0);
    // The open list is a palette of its own with id 9000, and the keys must wait until it exists.
    ASSERT_TRUE(waitFor([] { return FindPaletteZT(uint16_t(9000)) != nullptr; }));
    pump(100);
    ASSERT_EQ(xdotool({"key", "Down"}), 0);
    pump(50);
    ASSERT_EQ(xdotool({"key", "Return"}), 0);
    // Down goes from choice 2 to 3 and Return takes it; the list must also be gone, or the wheel
    // step below would meet an open list.
    EXPECT_TRUE(waitFor([&] { return cycle->state == 3 && !FindPaletteZT(uint16_t(9000)); })) << cycle->state;
    // The wheel up over the gadget steps back.
    ASSERT_EQ(xdotool({"mousemove", std::to_string(ix + 20), std::to_string(iy + 6)}), 0);
    pump(100);
    // X11 reports the wheel turned up as button 4.
    ASSERT_EQ(xdotool({"click", "4"}), 0);
    EXPECT_TRUE(waitFor([&] { return cycle->state == 2; })) << cycle->state;
}

}  // namespace

#endif
