// Palettes shown in real (headless) windows in every display mode: the kind of
// window each gets, where it sits, what it shows, and the main window.
#include "gui/windows/window_layer.h"
#include "gui/windows/window_layer_headless.h"
#include "real_gui_fixture.h"

namespace ws = zt::platform;

namespace {

// One row of the table: what is passed to DisplayPaletteZT and the kind of native window that must
// come out.
struct ModeCase {
    // Serves as palette title and as the end of the test's name, so it must be unique and made of
    // letters, digits or underscores.
    const char *name;
    unsigned long mode;
    unsigned long flags;
    ws::WindowKind kind;
};

// GoogleTest finds this by argument type and prints the name instead of the raw bytes of the
// struct.
void PrintTo(const ModeCase &c, std::ostream *os) { *os << c.name; }

// Shared by the table test and by a plain TEST_F, which has no parameter and so must not call
// GetParam.
class DisplayModes : public RealGui, public ::testing::WithParamInterface<ModeCase> {
protected:
    // Starts the library with its own tags instead of calling RealGui::SetUp, so that it is
    // started only once.
    void SetUp() override {
        TagItem tags[] = {{TagDone, 0}};  // multi-document frame as the main window
        start(tags);
    }
};

// Fills the item in a colour the test can find again in the window. The corners of FillRectZT are
// inclusive: an item of 40 by 20 is filled from 0, 0 to 39, 19.
int drawRed(ZTCustomEvent *e) {
    if (e->kind == ZTCE_Draw)
        if (ZTDrawInfo *dc = DrawBeginZT(e->item)) {
            SetPenZT(dc, 0x00FF0000UL);
            FillRectZT(dc, 0, 0, e->item->width - 1, e->item->height - 1);
            DrawEndZT(dc);
        }
    return 1;
}

TEST_P(DisplayModes, ShowTheirPaletteInTheRightKindOfWindow) {
    const ModeCase &c = GetParam();
    zt::headless::setMaxModalTicks(3);  // a modal palette nothing closes gives up after three ticks
    bool checked = false;
    // Set before the palette is shown, because a modal one runs its loop inside DisplayPaletteZT
    // and would be over before a later check.
    reaction() = [&](ZTEvent *e) {
        // A modal palette is checked from inside its own loop.
        if (e->kind != ZTEV_Tick || checked || !e->palette || e->palette->node.id != 100) return;
        // Set before the checks, since AdvanceGUIZT below can deliver another tick and enter this
        // function again.
        checked = true;
        ZTItem *item = FindItem2ZT(e->palette, 1);
        ws::Window *native = nativeOfItem(item);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(ws::windowKind(native), c.kind);
        EXPECT_TRUE(ws::windowShown(native));
        AdvanceGUIZT(1);
        EXPECT_EQ(presentedAt(item, 2, 2), 0x00FF0000u);
    };
    InitPaletteZT();
    InitGroupZT();
    AddGadgetZT(1, 0, 0, ZTGadgetCustom, ZTSizeStandard, "", ZTGA_CustomFunc, reinterpret_cast<unsigned long>(drawRed),
                ZTGA_Width, 40UL, ZTGA_Height, 20UL, TagDone);
    EndGroupZT(1, 0, 0, "", TagDone);
    ASSERT_TRUE(EndPaletteZT(100, c.name, TagDone));
    SetCurrentPaletteZT(100);
    ASSERT_TRUE(DisplayPaletteZT(ZTPA_Mode, c.mode, ZTPA_Flags, c.flags, ZTPA_NoPrefs, 1UL, TagDone));
    // For a modal palette the check has already run by now; the others get their tick from this
    // loop.
    pump(250, [&] { return checked; });
    EXPECT_TRUE(checked);
    // A modal palette may already be gone, so finding none is no failure.
    if (ZTPalette *p = FindPaletteZT(static_cast<unsigned short>(100))) {
        EXPECT_STREQ(zt::headless::windowTitle(p->window), c.name);
        ClosePaletteZT(p);
    }
    EXPECT_EQ(zt::headless::nativeWindowCount(), 0);
}

// Fixed and FrameChild use the same mode and differ only in ZTPF_FrameChild, which turns the tool
// window into a child of the frame. The last argument makes the tests end in the row's name, such
// as Modal, instead of a number.
INSTANTIATE_TEST_SUITE_P(
    Modes, DisplayModes,
    ::testing::Values(ModeCase{"Document", ZTModeDocument, 0, ws::WindowKind::Child},
                      ModeCase{"Modal", ZTModeModal, 0, ws::WindowKind::Tool},
                      ModeCase{"Floater", ZTModeFloater, 0, ws::WindowKind::Tool},
                      ModeCase{"Fixed", ZTModeFixed, 0, ws::WindowKind::Tool},
                      ModeCase{"FrameChild", ZTModeFixed, ZTPF_FrameChild, ws::WindowKind::Child},
                      ModeCase{"Application", ZTModeApplication, 0, ws::WindowKind::Main},
                      ModeCase{"Popup", ZTModePopup, 0, ws::WindowKind::Popup}),
    [](const ::testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.name); });

TEST_F(DisplayModes, TheFrameIsTheMainWindowAndHoldsTheDocuments) {
    ZTWindow *frame = zt::wl::mainWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(ws::windowShown(zt::gui::nativeOf(frame)));
    ZTRectT<long> area = zt::wl::documentArea();
    ZTRectT<long> client;
    GetClientRectZT(frame, &client);
    EXPECT_EQ(area.x, client.x);
    EXPECT_EQ(area.width, client.width);
    // An item of a document knows its place on the desktop through the frame.
    InitPaletteZT();
    InitGroupZT();
    ZTItem *item = AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeStandard, "Doc", TagDone);
    EndGroupZT(1, 0, 0, "", TagDone);
    EndPaletteZT(100, "Doc", TagDone);
    SetCurrentPaletteZT(100);
    ASSERT_TRUE(DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeDocument, ZTPA_NoPrefs, 1UL, TagDone));
    ZTPalette *p = FindPaletteZT(static_cast<unsigned short>(100));
    long sx = 0, sy = 0;
    GetItemScreenPosZT(item, &sx, &sy);
    ZTRectT<long> docClient;
    ws::windowClientRect(zt::gui::nativeOf(p->window), &docClient);
    // An item's place on the desktop is the corner of its window's client area plus its own place
    // in that window.
    EXPECT_EQ(sx, docClient.x + zt::gui::itemArea(item).x);
    EXPECT_EQ(sy, docClient.y + zt::gui::itemArea(item).y);
    EXPECT_GE(docClient.x, client.x);
    SetAlwaysOnTopZT(1);
    EXPECT_TRUE(ws::windowStyle(zt::gui::nativeOf(frame)) & ws::WindowTopMost);
    SetAlwaysOnTopZT(0);
    EXPECT_FALSE(ws::windowStyle(zt::gui::nativeOf(frame)) & ws::WindowTopMost);
}

class MainWindowChoices : public RealGui {};

TEST_F(MainWindowChoices, PlainModeCoversTheDesktopAndTheFlagsShrinkOrDropIt) {
    // RealGui has already started the library, and the choice of main window is made at the start,
    // so each variant has to end the library and start it again.
    CleanUpZT();
    TagItem plain[] = {{ZTI_NoFrame, 0}, {TagDone, 0}};
    start(plain);
    ZTWindow *main = zt::wl::mainWindow();
    ASSERT_NE(main, nullptr);
    ZTRectT<long> desktop;
    GetScreenRectZT(&desktop);
    EXPECT_EQ(main->width, desktop.width);
    EXPECT_EQ(main->mode, uint32_t(ZTModeApplication));
    CleanUpZT();
    TagItem hidden[] = {{ZTI_NoFrame, 0}, {ZTI_WindowFlagA, 0}, {TagDone, 0}};
    start(hidden);
    ASSERT_NE(zt::wl::mainWindow(), nullptr);
    // The main window exists here without being seen: it has no width and stands one pixel left of
    // the desktop.
    EXPECT_EQ(zt::wl::mainWindow()->width, 0);
    EXPECT_EQ(zt::wl::mainWindow()->x, desktop.x - 1);
    CleanUpZT();
    TagItem none[] = {{ZTI_NoFrame, 0}, {ZTI_WindowFlagB, 0}, {TagDone, 0}};
    start(none);
    EXPECT_EQ(zt::wl::mainWindow(), nullptr);
    // DrawBeginZT is overloaded for several types, so the null needs a cast to choose the window
    // version.
    EXPECT_EQ(DrawBeginZT(static_cast<ZTWindow *>(nullptr)), nullptr);
}

}  // namespace
