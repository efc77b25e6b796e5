// Pseudo windows: placement against each other and the main window, direct
// position and size access, centring and spreading a row, and deletion
// closing the palettes embedded in them.
#include <gtest/gtest.h>

#include <algorithm>

#include "gui_fixture.h"
#include "zt_gui.h"

namespace {

// monitor_ has to outlive SetUp, because the tag list passes only its address to the library.
class PseudoWindows : public GuiTest {
protected:
    void SetUp() override {
        monitor_ = {0, 0, 1280, 1024};
        TagItem tags[] = {{ZTI_MonitorCount, 1},
                          {ZTI_Monitor1, reinterpret_cast<unsigned long>(&monitor_)},
                          {ZTI_NoFrame, 0},
                          {TagDone, 0}};
        // Cleared before the library starts, so that the deletion test finds only events of its
        // own run.
        seenEvents().clear();
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        ASSERT_NE(InitZT(recordEvent, nullptr, nullptr, nullptr, tags), nullptr);
    }
    // An unknown id also reads as 0, so a result of 0 alone does not prove that the window exists.
    static long x(unsigned short id) {
        long px, py;
        GetPseudoWindowPosZT(id, &px, &py);
        return px;
    }
};

TEST_F(PseudoWindows, PlacedRightOfAnotherWithTheGapPlusOne) {
    ZTWindow *a = AddPseudoWindowZT(1, 0, 0, 200, 100, TagDone);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 0);
    EXPECT_EQ(a->y, 0);
    ZTWindow *b = AddPseudoWindowZT(2, 0x0402, 1, 150, 80, TagDone);
    ASSERT_NE(b, nullptr);
    // Window 1 ends at 200; the standard gap of 2 plus one pixel gives 203, with the tops aligned.
    EXPECT_EQ(b->x, 203);
    EXPECT_EQ(b->y, 0);
    // 65535 is the window added most recently; the wide gap is 4 (+1).
    ZTWindow *c = AddPseudoWindowZT(3, 0x0402, short(-1), 10, 10, ZTLA_GapWide, 0UL, TagDone);
    // The reference is window 2, the latest one: its left edge 203, its width 150, then 4 + 1.
    EXPECT_EQ(c->x, 203 + 150 + 5);
    // No gap asked: one pixel.
    ZTWindow *d = AddPseudoWindowZT(4, 0x0200, 1, 10, 10, ZTLA_NoGap, 0UL, TagDone);
    // 0x0200 places the window below its reference: height 100 plus the one pixel.
    EXPECT_EQ(d->y, 101);
}

TEST_F(PseudoWindows, DirectAccessAndUnknownIds) {
    AddPseudoWindowZT(7, 0, 0, 10, 20, nullptr);
    SetPseudoWindowPosZT(7, 40, 50);
    SetPseudoWindowSizeZT(7, 60, 70);
    long a = -1, b = -1;
    GetPseudoWindowPosZT(7, &a, &b);
    EXPECT_EQ(a, 40);
    EXPECT_EQ(b, 50);
    GetPseudoWindowSizeZT(7, &a, &b);
    EXPECT_EQ(a, 60);
    EXPECT_EQ(b, 70);
    // a and b still hold 60 and 70 here, so the zeros show that an unknown id overwrites both
    // outputs instead of leaving them alone.
    GetPseudoWindowPosZT(99, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    GetPseudoWindowSizeZT(99, &a, &b);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

TEST_F(PseudoWindows, SpreadKeepsTheEndsAndSpacesTheMiddle) {
    AddPseudoWindowZT(1, 0, 0, 100, 10, nullptr);
    AddPseudoWindowZT(2, 0, 0, 50, 10, nullptr);
    AddPseudoWindowZT(3, 0, 0, 100, 10, nullptr);
    // Parked beyond the last window, so that a spread which wrongly acts on two ids would show.
    SetPseudoWindowPosZT(2, 999, 0);
    SetPseudoWindowPosZT(3, 300, 0);
    SpreadHPseudoWindowsZT(2, 1UL, 2UL);  // two ids: nothing moves
    EXPECT_EQ(x(2), 999);
    SpreadHPseudoWindowsZT(3, 1UL, 2UL, 3UL);
    EXPECT_EQ(x(1), 0);
    // The row runs from 0 to 300 + 100 = 400 and the widths take 250. The remaining 150 makes two
    // gaps of 75, so the middle window starts at 100 + 75.
    EXPECT_EQ(x(2), 175);
    EXPECT_EQ(x(3), 300);
    SpreadHPseudoWindowsZT(3, 1UL, 2UL, 42UL);  // a missing last window: nothing moves
    EXPECT_EQ(x(2), 175);
}

TEST_F(PseudoWindows, CentringMovesTheRowAsOne) {
    ZTWindow *main = nullptr;
    // Pseudo windows share this list with the main window, and only the state bit tells them
    // apart. The last node is the list's end marker, hence the test on succ instead of on n.
    for (Node *n = ZTEnv->paletteList.head; n->succ; n = n->succ)
        if (!(reinterpret_cast<ZTWindow *>(n)->state & ZTWS_Pseudo)) main = reinterpret_cast<ZTWindow *>(n);
    ASSERT_NE(main, nullptr);
    long mainWidth = main->width;
    AddPseudoWindowZT(1, 0, 0, 100, 10, nullptr);
    AddPseudoWindowZT(2, 0x0402, 1, 100, 10, nullptr);  // at 103
    CenterHPseudoWindowsZT(2, 1UL, 2UL);
    // From the left edge of the first window to the right edge of the second: 100 + 3 + 100. The
    // gap belongs to the row and has to survive the move.
    long span = 203;
    EXPECT_EQ(x(1), (mainWidth - span) / 2);
    EXPECT_EQ(x(2), (mainWidth - span) / 2 + 103);
}

TEST_F(PseudoWindows, DeletingClosesTheEmbeddedPalettes) {
    AddPseudoWindowZT(5, 0, 0, 300, 200, nullptr);
    // These calls take no palette or group handle, so their nesting order alone decides what the
    // button and the group belong to.
    InitPaletteZT();
    InitGroupZT();
    AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeStandard, "Go", TagDone);
    EndGroupZT(1, 0, 0, "", TagDone);
    ASSERT_TRUE(EndPaletteZT(40, "Tools", TagDone));
    SetCurrentPaletteZT(40);
    ASSERT_TRUE(DisplayPaletteZT(ZTPA_Flags, (unsigned long)ZTPF_Embedded, ZTPA_WindowID, 5UL, TagDone));
    ZTPalette *p = FindPaletteZT((unsigned short)40);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->window, nullptr);
    EXPECT_EQ(p->window->node.id, 5u);
    // p is not read after this call, since the palette it pointed to is closed; the next lookup
    // goes by id.
    DeletePseudoWindowZT(5);
    EXPECT_EQ(FindPaletteZT((unsigned short)40), nullptr);
    std::vector<uint16_t> kinds = kindsFor(40);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), ZTEV_Closed), kinds.end());
    long w = -1, h = -1;
    GetPseudoWindowSizeZT(5, &w, &h);
    EXPECT_EQ(w, 0);
}

}  // namespace
