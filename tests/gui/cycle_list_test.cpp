// Cycle gadgets open their choice palette on a click; keys, clicks and the
// wheel pick a choice, headless through injected SDL input.
#include "real_gui_fixture.h"

namespace {

constexpr unsigned short PaletteId = 42;
constexpr unsigned short ListId = 9000;

// Each test shows the palette, pushes input, pumps the loop and then looks for the list by ListId.
// show never creates a palette with that id, so finding one means the gadget opened it.
class CycleList : public RealGui {
protected:
    // Returns the cycle gadget, with toggle 6 beside it as a target for rules. The checks here are
    // EXPECT, because ASSERT macros cannot be used in a function that returns a value.
    ZTItem *show(const char *choices) {
        InitPaletteZT();
        InitGroupZT();
        ZTItem *item = AddGadgetZT(5, 0, 0, ZTGadgetCycle, ZTSizeStandard, "", ZTGA_Width, 120UL, ZTGA_Choices,
                                   reinterpret_cast<unsigned long>(choices), TagDone);
        AddGadgetZT(6, 0x0204, -1, ZTGadgetToggle, ZTSizeStandard, "Follow", TagDone);
        EndGroupZT(1, 0, 0, "", TagDone);
        EXPECT_TRUE(EndPaletteZT(PaletteId, "Cycles", TagDone));
        SetCurrentPaletteZT(PaletteId);
        EXPECT_TRUE(DisplayPaletteZT(ZTPA_NoPrefs, 1UL, ZTPA_X, 100UL, ZTPA_Y, 100UL, TagDone));
        pump(30);
        return item;
    }
    // Presses and releases a key in the list's window, looked up afresh since each opening makes a
    // new one. The events are only queued, so several calls before one pump all go to the list
    // that is open now.
    static void key(SDL_Keycode sym) {
        ZTPalette *list = FindPaletteZT(ListId);
        zt::platform::Window *w = list ? zt::gui::nativeOf(list->window) : nullptr;
        zt::test::pushKey(w, sym, 0, true);
        zt::test::pushKey(w, sym, 0, false);
    }
    // Counts over the whole test, not since the last call: each comparison adds 0 or 1.
    long gadgetEvents(ZTItem *item) {
        long n = 0;
        for (const Seen &s : kinds(ZTEV_Gadget)) n += s.data == reinterpret_cast<unsigned long>(item);
        return n;
    }
};

TEST_F(CycleList, AClickOpensTheChoicesAtTheGadget) {
    ZTItem *cycle = show("Red,Green,Blue");
    // A gadget asked for as ZTGadgetCycle is stored as a custom one, so its type does not tell the
    // two apart. States count from 1.
    EXPECT_EQ(cycle->type, ZTGadgetCustom);
    EXPECT_EQ(cycle->state, 1);
    click(cycle, 10, 5);
    pump(30);
    ZTPalette *list = FindPaletteZT(ListId);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->title, "Cycle");
    EXPECT_EQ(list->mode, ZTModePopup);
    EXPECT_EQ(cycle->state, 1) << "a click no longer steps the choice";
    ZTItem *bar = FindItem2ZT(list, 2);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum, 3);
    // The gadget and the list are in different windows, so their corners can be compared only in
    // screen coordinates.
    long gx = 0, gy = 0, lx = 0, ly = 0;
    GetItemScreenPosZT(cycle, &gx, &gy);
    GetItemScreenPosZT(FindItem2ZT(list, 1), &lx, &ly);
    EXPECT_EQ(lx, gx);
    EXPECT_EQ(ly, gy);
}

TEST_F(CycleList, KeysMoveAndTake) {
    ZTItem *cycle = show("Red,Green,Blue");
    SetGadgetStateZT(cycle, 3.0);  // Blue: the last
    click(cycle, 10, 5);
    pump(30);
    ASSERT_NE(FindPaletteZT(ListId), nullptr);
    key(SDLK_DOWN);  // on the last choice: stays
    key(SDLK_RETURN);
    pump(30);
    EXPECT_EQ(FindPaletteZT(ListId), nullptr);
    EXPECT_EQ(cycle->state, 3);
    EXPECT_EQ(gadgetEvents(cycle), 0) << "no change, no event";
    click(cycle, 10, 5);
    pump(30);
    // From 3 the two steps go to 2 and 1. Return reports the whole way as one event.
    key(SDLK_UP);
    key(SDLK_UP);
    key(SDLK_RETURN);
    pump(30);
    EXPECT_EQ(cycle->state, 1);
    EXPECT_EQ(gadgetEvents(cycle), 1);
    click(cycle, 10, 5);
    pump(30);
    // Escape drops the move to the second choice.
    key(SDLK_DOWN);
    key(SDLK_ESCAPE);
    pump(30);
    EXPECT_EQ(FindPaletteZT(ListId), nullptr);
    EXPECT_EQ(cycle->state, 1);
}

TEST_F(CycleList, ReturnOnASeparatorDoesNothing) {
    ZTItem *cycle = show("Cut,_,Paste");
    click(cycle, 10, 5);
    pump(30);
    // A separator takes a number and a row of its own: Down goes from 1 to the separator at 2, and
    // the next Down reaches Paste, state 3.
    key(SDLK_DOWN);
    key(SDLK_RETURN);
    pump(30);
    EXPECT_NE(FindPaletteZT(ListId), nullptr);
    key(SDLK_DOWN);
    key(SDLK_RETURN);
    pump(30);
    EXPECT_EQ(FindPaletteZT(ListId), nullptr);
    EXPECT_EQ(cycle->state, 3);
}

TEST_F(CycleList, AClickOnAChoiceTakesItAndRunsTheRules) {
    ZTItem *cycle = show("Red,Green,Blue");
    AddGadgetDependencyZT(5, ZTDE_IfEqual, 2UL, ZTDE_SetOn, 6UL, TagDone);
    click(cycle, 10, 5);
    pump(30);
    ZTPalette *list = FindPaletteZT(ListId);
    ASSERT_NE(list, nullptr);
    // Height 26 is 2 above the rows, one row of 16 and 8 into the next.
    click(FindItem2ZT(list, 1), 20, 2 + 16 + 8);  // the second row
    pump(30);
    EXPECT_EQ(FindPaletteZT(ListId), nullptr);
    EXPECT_EQ(cycle->state, 2);
    EXPECT_EQ(FindItem2ZT(FindPaletteZT(PaletteId), 6)->state, 1);
}

TEST_F(CycleList, TheWheelStepsOverTheGadget) {
    ZTItem *cycle = show("Red,_,Green,Blue");
    moveTo(cycle, 10, 5);
    pump(20);
    zt::platform::Window *w = nativeOfItem(cycle);
    zt::test::pushWheel(w, -1);  // down: the next choice, over the separator
    pump(30);
    EXPECT_EQ(cycle->state, 3);
    zt::test::pushWheel(w, -1);
    zt::test::pushWheel(w, -1);  // stops at the last
    pump(30);
    EXPECT_EQ(cycle->state, 4);
    zt::test::pushWheel(w, 1);
    pump(30);
    EXPECT_EQ(cycle->state, 3);
    // The steps 1 to 3, 3 to 4 and 4 to 3 each raise an event; the notch at the last choice raises
    // none.
    EXPECT_EQ(gadgetEvents(cycle), 3);
}

TEST_F(CycleList, KeysOverTheGadgetStepAndOpen) {
    ZTItem *cycle = show("Red,Green,Blue");
    moveTo(cycle, 10, 5);
    pump(20);
    zt::platform::Window *w = nativeOfItem(cycle);
    // Pushed to the palette's own window, since key() aims at a list that is not open yet.
    zt::test::pushKey(w, SDLK_DOWN, 0, true);
    zt::test::pushKey(w, SDLK_DOWN, 0, false);
    pump(30);
    EXPECT_EQ(cycle->state, 2);
    zt::test::pushKey(w, SDLK_SPACE, 0, true);
    zt::test::pushText(w, " ");
    zt::test::pushKey(w, SDLK_SPACE, 0, false);
    pump(30);
    EXPECT_NE(FindPaletteZT(ListId), nullptr);
    ItemEnabledZT(cycle, 0);
    EXPECT_EQ(cycle->state, 2);
}

TEST_F(CycleList, ClosingTheOwnerClosesTheChoices) {
    ZTItem *cycle = show("Red,Green,Blue");
    click(cycle, 10, 5);
    pump(30);
    ASSERT_NE(FindPaletteZT(ListId), nullptr);
    // No pump follows, so the list must be gone by the time this call returns.
    ClosePaletteZT(uint16_t(PaletteId));
    EXPECT_EQ(FindPaletteZT(ListId), nullptr);
}

}  // namespace
