// A palette holding every kind of gadget and control, in a real X11 window
// under a private Xvfb server, read back through X and compared pixel for
// pixel with the reference picture tests/data/controls_palette.png. The list
// holds a Japanese file name, drawn from a fallback face.
//
// The reference is made again only on purpose: run the test with
// ZT_UPDATE_REFERENCE_PICTURES=1 (it then writes the picture and passes).
// A mismatching screen is written beside the build as controls_palette.actual.png.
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

// (The leak suppression for libdbus that SDL's X11 start needs is given once
// for this program, in x11_palette_test.cpp.)

namespace {

using zt::test::Picture;
using zt::test::XvfbServer;

constexpr unsigned short PaletteId = 90;

const char *const ReferenceName = "controls_palette.png";

void pump(long ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        AdvanceGUIZT(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class ControlsPicture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server_.start(800, 600));
        server_.useInThisProcess();
        TagItem tags[] = {{ZTI_NoFrame, 0}, {ZTI_WindowFlagA, 0}, {ZTI_LightColours, 0}, {TagDone, 0}};
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, tags), nullptr);
        ASSERT_FALSE(zt::platform::windowSystemHeadless());
    }
    void TearDown() override {
        CleanUpZT();
        server_.stop();
        server_.leaveThisProcess();
    }

    // Three framed groups: the entries, the choices, the buttons and scrollers.
    ZTPalette *build() {
        ZTEnv->style->flag = 0;  // check boxes are the platform's automatic ones
        ZTPalette *p = InitPaletteZT();
        InitGroupZT();
        AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeStandard, "Name", ZTGA_Width, 110UL, TagDone);
        AddGadgetZT(2, 0x0204, -1, ZTGadgetInteger, ZTSizeStandard, "Count", ZTGA_Width, 110UL, TagDone);
        AddGadgetZT(3, 0x0204, -1, ZTGadgetReal, ZTSizeStandard, "Rate", ZTGA_Width, 110UL, TagDone);
        AddGadgetZT(4, 0x0204, -1, ZTGadgetText, ZTSizeStandard, "Off", ZTGA_Width, 110UL, TagDone);
        EndGroupZT(1, 0, 0, "Fields", ZTGR_Frame, 1UL, TagDone);
        InitGroupZT();
        const char *choices = "Alpha,\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.png,Gamma,Delta,Epsilon,Zeta";
        AddGadgetZT(10, 0, 0, ZTGadgetList, ZTSizeStandard, "", ZTGA_Width, 110UL, ZTGA_Lines, 4UL, ZTGA_Choices,
                    reinterpret_cast<unsigned long>(choices), TagDone);
        ZTItem *drop = AddGadgetZT(11, 0x0204, -1, ZTGadgetCycle, ZTSizeStandard, "", ZTGA_Width, 110UL, ZTGA_Choices,
                                   reinterpret_cast<unsigned long>("Red,Green,Blue"), TagDone);
        drop->type = ZTGadgetCycle;  // kept as a drop-down list
        drop->customFunc = nullptr;
        AddGadgetZT(12, 0x0204, -1, ZTGadgetCycle, ZTSizeStandard, "", ZTGA_Width, 110UL, ZTGA_Choices,
                    reinterpret_cast<unsigned long>("Once,Loop,Bounce"), TagDone);
        AddGadgetZT(13, 0x0204, -1, ZTGadgetCheckBox, ZTSizeStandard, "Loop", ZTGA_Width, 110UL, TagDone);
        AddGadgetZT(14, 0x0204, -1, ZTGadgetCheckBox, ZTSizeStandard, "Off", ZTGA_Width, 110UL, TagDone);
        EndGroupZT(2, 0x0402, 1, "Choices", ZTGR_Frame, 1UL, TagDone);
        InitGroupZT();
        AddGadgetZT(20, 0, 0, ZTGadgetButton, ZTSizeStandard, "Apply", ZTGA_Width, 110UL, TagDone);
        AddGadgetZT(21, 0x0204, -1, ZTGadgetToggle, ZTSizeStandard, "Toggle", ZTGA_Width, 110UL, TagDone);
        AddGadgetZT(22, 0x0204, -1, ZTGadgetRadio, ZTSizeStandard, "Radio", ZTGA_Width, 110UL, TagDone);
        AddGadgetZT(23, 0x0204, -1, ZTGadgetHScroller, ZTSizeStandard, "", ZTGA_Width, 110UL, TagDone);
        AddGadgetZT(24, 0x0402, -1, ZTGadgetVScroller, ZTSizeStandard, "", TagDone);
        EndGroupZT(3, 0x0402, 2, "Buttons", ZTGR_Frame, 1UL, TagDone);
        EXPECT_TRUE(EndPaletteZT(PaletteId, "Every control", TagDone));
        SetCurrentPaletteZT(PaletteId);
        EXPECT_TRUE(DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeFixed, ZTPA_Flags, (unsigned long)ZTPF_NoTitle,
                                     ZTPA_X, 60UL, ZTPA_Y, 50UL, ZTPA_NoPrefs, 1UL, TagDone));
        // States worth seeing.
        SetTextGadgetStateZT(1, "H\xC3\xA9llo, w\xC3\xB6rld");
        SetGadgetStateZT(2ul, 42.0);
        SetGadgetStateZT(3ul, 3.14159);
        SetTextGadgetStateZT(4, "disabled");
        ItemEnabledZT(static_cast<unsigned short>(4), 0);
        SetGadgetStateZT(10ul, 2.0);
        SetGadgetStateZT(11ul, 2.0);
        UpdateGadgetZT(static_cast<unsigned short>(11));
        SetGadgetStateZT(12ul, 2.0);
        SetGadgetStateZT(13ul, 1.0);
        SetGadgetStateZT(14ul, 1.0);
        ItemEnabledZT(static_cast<unsigned short>(14), 0);
        SetGadgetStateZT(21ul, 1.0);
        SetGadgetStateZT(23ul, 30.0);
        SetGadgetStateZT(24ul, 70.0);
        pump(600);
        return p;
    }

    XvfbServer server_;
};

TEST_F(ControlsPicture, ScreenMatchesTheReferencePicture) {
    ZTPalette *p = build();
    zt::test::expectWindowReferencePicture(server_.display(), p->window, ReferenceName);
}

TEST_F(ControlsPicture, RealTypingAndClicksReachTheControls) {
    if (XvfbServer::findInPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    ZTPalette *p = build();
    auto xdotool = [this](std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return server_.run(args);
    };
    auto at = [&](unsigned short id, long x, long y) {
        long ix = 0, iy = 0;
        GetItemScreenPosZT(FindItem2ZT(p, id), &ix, &iy);
        return std::vector<std::string>{"mousemove", std::to_string(ix + x), std::to_string(iy + y)};
    };
    auto waitFor = [](auto done) {
        for (int i = 0; i < 600 && !done(); ++i) pump(5);
        return done();
    };
    // Click into the text, select it whole and type over it.
    std::vector<std::string> move = at(1, 10, 5);
    move.insert(move.end(), {"click", "1"});
    ASSERT_EQ(xdotool(move), 0);
    pump(150);
    ASSERT_EQ(xdotool({"key", "ctrl+a"}), 0);
    ASSERT_EQ(xdotool({"type", "--delay", "20", "abc"}), 0);
    ASSERT_EQ(xdotool({"key", "Return"}), 0);
    ZTItem *text = FindItem2ZT(p, 1);
    EXPECT_TRUE(waitFor([&] { return std::string(text->textBuffer) == "abc"; })) << text->textBuffer;
    // A click on the check box switches it off.
    move = at(13, 5, 5);
    move.insert(move.end(), {"click", "1"});
    ASSERT_EQ(xdotool(move), 0);
    EXPECT_TRUE(waitFor([&] { return FindItem2ZT(p, 13)->state == 0; }));
}

}  // namespace

#endif
