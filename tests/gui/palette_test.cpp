// Palettes: building, ids, finding, display modes and placement, windows
// shared by several palettes, events, visibility, modality, closing.
#include <cstring>

#include "gui/palettes/palette_internal.h"
#include "gui/windows/window_layer_headless.h"
#include "gui_fixture.h"

namespace {

// Builds a palette with one 50 x 20 button and ends it with this id.
ZTPalette *build(unsigned short id, const char *title = "Test", unsigned long tag1 = TagDone,
                 unsigned long data1 = 0) {
    // InitPaletteZT, InitGroupZT, the gadget, EndGroupZT, EndPaletteZT is the order a build needs.
    // The result is not tested, and the palette is only built here, not displayed.
    ZTPalette *p = InitPaletteZT();
    InitGroupZT();
    AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeStandard, "", ZTGA_Width, 50, ZTGA_Height, 20, TagDone);
    EndGroupZT(1, 0, 0, "", TagDone);
    // With the default tag1 the list ends there and data1 is never read. Id 0 asks for a free id.
    EndPaletteZT(id, title, tag1, data1, TagDone);
    return p;
}

// Displaying works on the current palette, so it is selected by id first. A tag left at TagDone
// ends the list, and the pairs after it go unread.
int display(unsigned short id, unsigned long tag1 = TagDone, unsigned long data1 = 0, unsigned long tag2 = TagDone,
            unsigned long data2 = 0, unsigned long tag3 = TagDone, unsigned long data3 = 0) {
    SetCurrentPaletteZT(id);
    return DisplayPaletteZT(tag1, data1, tag2, data2, tag3, data3, TagDone);
}

std::vector<uint16_t> hostedIds(ZTWindow *w) {
    std::vector<uint16_t> ids;
    for (Node *n = w->palettes.head; n->succ; n = n->succ) ids.push_back(uint16_t(n->id));
    return ids;
}

}  // namespace

TEST_F(GuiTest, FreeIdsCountDownFrom64999) {
    ZTPalette *a = build(0);
    ZTPalette *b = build(0);
    EXPECT_EQ(a->node.id, 64999u);
    EXPECT_EQ(b->node.id, 64998u);
    ASSERT_TRUE(display(64999));
    // 64999 is now displayed and 64998 only built. Both count as taken, so the next free id is
    // 64997.
    ZTPalette *c = build(0);
    EXPECT_EQ(c->node.id, 64997u);
}

TEST_F(GuiTest, EndPaletteReportsFailedAdditions) {
    EXPECT_FALSE(EndPaletteZT(5, "None", TagDone));

    ZTPalette *p = InitPaletteZT();
    EXPECT_EQ(GetErrorZT(), 0u);
    // No open group: the addition fails with code 4, and the build with it.
    EXPECT_EQ(AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeStandard, "B", TagDone), nullptr);
    EXPECT_EQ(GetErrorZT(), unsigned(ZTERR_NoPalette));
    // The failure sticks: even InitGroupZT, which would open the missing group, is refused for the
    // rest of this build.
    EXPECT_EQ(InitGroupZT(), nullptr);
    EXPECT_FALSE(EndPaletteZT(5, "Broken", TagDone));
    // The palette still exists until the application closes it.
    EXPECT_TRUE(SetCurrentPaletteZT(static_cast<unsigned short>(5)));
    ClosePaletteZT(p);
    EXPECT_FALSE(SetCurrentPaletteZT(static_cast<unsigned short>(5)));
    EXPECT_EQ(GetCurrentPaletteZT(), 0);

    // The next build starts with a clean record.
    build(6);
    EXPECT_EQ(GetErrorZT(), 0u);
}

TEST_F(GuiTest, EndPaletteReadsItsTagsInBothForms) {
    TagItem tags[] = {{ZTPA_Cursor, 4}, {ZTPA_Order, 3}, {ZTPA_PrefsName, (unsigned long)"Prefs"}, {TagDone, 0}};
    ZTPalette *a = InitPaletteZT();
    EXPECT_TRUE(EndPaletteZT(1, "A", tags));
    ZTPalette *b = InitPaletteZT();
    EXPECT_TRUE(EndPaletteZT(2, "B", ZTPA_Cursor, 4, ZTPA_Order, 3, ZTPA_PrefsName, (unsigned long)"Prefs", TagDone));
    for (ZTPalette *p : {a, b}) {
        EXPECT_EQ(p->cursor, 4);
        EXPECT_EQ(p->order, 3);
        EXPECT_STREQ(p->prefsName, "Prefs");
        EXPECT_EQ(p->autoFocus, 1);
        EXPECT_EQ(p->requestedWidth, -1);
    }
    EXPECT_STREQ(a->title, "A");
    // Pointers are compared: title and node.name are one string, so a search by node name sees the
    // palette's title.
    EXPECT_EQ(a->title, a->node.name);
}

TEST_F(GuiTest, FindingPalettes) {
    ZTPalette *p = build(3, "Tools");
    // Built but not displayed: current by id, not found by record or title.
    EXPECT_EQ(FindPaletteZT(p), nullptr);
    EXPECT_EQ(FindPaletteZT(static_cast<unsigned short>(3)), nullptr);
    EXPECT_TRUE(SetCurrentPaletteZT(static_cast<unsigned short>(3)));
    ASSERT_TRUE(DisplayPaletteZT(TagDone));
    EXPECT_EQ(FindPaletteZT(p), p);
    EXPECT_EQ(FindPaletteZT(static_cast<unsigned short>(3)), p);
    // The search by title ignores case: "tools" finds "Tools".
    EXPECT_EQ(FindPaletteZT("tools"), p);
    EXPECT_EQ(FindPaletteZT("Other"), nullptr);
    EXPECT_EQ(GetCurrentPaletteZT(), 3);
    EXPECT_FALSE(SetCurrentPaletteZT(static_cast<ZTPalette *>(nullptr)));
    ClosePaletteZT(static_cast<unsigned short>(3));
    EXPECT_EQ(FindPaletteZT(static_cast<unsigned short>(3)), nullptr);
}

TEST_F(GuiTest, FixedPaletteOpensCentredOnTheMonitor) {
    build(1);
    ASSERT_TRUE(display(1));
    ZTPalette *p = FindPaletteZT(static_cast<unsigned short>(1));
    ASSERT_NE(p, nullptr);
    ZTWindow *w = p->window;
    ASSERT_NE(w, nullptr);
    // Dialog border 3, tool caption 16: outer 104 x 90, centred in 1280 x 1024.
    EXPECT_EQ(w->x, 588 + 3);
    // x is (1280 - 104) / 2 = 588, then the border of 3. y is (1024 - 90) / 2 = 467, then border
    // and caption, 3 + 16 = 19. The window record holds the inner area, not the frame.
    EXPECT_EQ(w->y, 467 + 19);
    // The outer size less the frame: 104 - 2 * 3 = 98 and 90 - 3 - 16 - 3 = 68.
    EXPECT_EQ(w->width, 98);
    EXPECT_EQ(w->height, 68);
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(p->y, 0);
    EXPECT_EQ(p->originX, 12);
    EXPECT_EQ(p->originY, 12);
    EXPECT_EQ(w->marker, ZTWindowMarker);
    EXPECT_EQ(zt::headless::windowRect(w).x, w->x);
    EXPECT_TRUE(zt::headless::windowVisible(w));
    EXPECT_STREQ(zt::headless::windowTitle(w), "Test");
    EXPECT_EQ(w->shownPalette, p);
    EXPECT_TRUE(IsPaletteVisibleZT(p));
    EXPECT_EQ(kindsFor(1), (std::vector<uint16_t>{ZTEV_Opened, ZTEV_Shown, ZTEV_Activated}));
}

TEST_F(GuiTest, PlacementOptionsOfDisplay) {
    build(1);
    // 0x0909 puts the outer corner at 0, 0, so the inner area starts at 3, 19.
    ASSERT_TRUE(display(1, ZTPA_Placement, 0x0909));
    ZTWindow *a = FindPaletteZT(static_cast<unsigned short>(1))->window;
    EXPECT_EQ(a->x, 3);
    EXPECT_EQ(a->y, 19);

    // Against the palette displayed most recently, right of its window.
    build(2);
    ASSERT_TRUE(display(2, ZTPA_Placement, 0x0402, ZTPA_RelativeTo, 65535));
    ZTWindow *b = FindPaletteZT(static_cast<unsigned short>(2))->window;
    // The first window ends at x 104, and the frame of the second adds 3. The tops line up.
    EXPECT_EQ(b->x, 104 + 3);
    EXPECT_EQ(b->y, 19);
    EXPECT_EQ(FindPaletteZT(static_cast<unsigned short>(2))->relativePalette, 1);

    // Offsets and explicit coordinates.
    build(3);
    ASSERT_TRUE(display(3, ZTPA_Placement, 0x0909, ZTPA_XOffset, 10, ZTPA_YOffset, 20));
    ZTWindow *c = FindPaletteZT(static_cast<unsigned short>(3))->window;
    // The offsets are added to the placed position: 3 + 10 = 13 and 19 + 20 = 39.
    EXPECT_EQ(c->x, 13);
    EXPECT_EQ(c->y, 39);
    build(4);
    ASSERT_TRUE(display(4, ZTPA_X, 300, ZTPA_Top, 200));
    ZTWindow *d = FindPaletteZT(static_cast<unsigned short>(4))->window;
    // Explicit coordinates place the inner area itself, so no border or caption is added.
    EXPECT_EQ(d->x, 300);
    EXPECT_EQ(d->y, 200);

    // The window's outer width: the frame is taken off.
    build(5);
    ASSERT_TRUE(display(5, ZTPA_OuterWidth, 206, ZTPA_Mode, ZTModeFixed));
    EXPECT_EQ(FindPaletteZT(static_cast<unsigned short>(5))->width, 200);
}

TEST_F(GuiTest, PalettesOpenOnTheMonitorUnderThePointer) {
    // The fixture has already set the library up with its own monitor; that has to end before
    // InitZT is given two.
    CleanUpZT();
    ZTRectT<long> left{0, 0, 1280, 1024}, right{1280, 0, 1024, 768};
    TagItem tags[] = {{ZTI_MonitorCount, 2},
                      {ZTI_Monitor1, reinterpret_cast<unsigned long>(&left)},
                      {ZTI_Monitor2, reinterpret_cast<unsigned long>(&right)},
                      {TagDone, 0}};
    ASSERT_NE(InitZT(recordEvent, nullptr, nullptr, nullptr, tags), nullptr);
    zt::headless::setPointer(1500, 100);
    build(1);
    ASSERT_TRUE(display(1, ZTPA_Placement, 0x0909));
    EXPECT_EQ(FindPaletteZT(static_cast<unsigned short>(1))->window->x, 1280 + 3);
    zt::headless::setPointer(10, 10);
    build(2);
    ASSERT_TRUE(display(2, ZTPA_Placement, 0x0909));
    EXPECT_EQ(FindPaletteZT(static_cast<unsigned short>(2))->window->x, 3);
}

TEST_F(GuiTest, FloatersShareAWindow) {
    build(1, "First");
    ASSERT_TRUE(display(1, ZTPA_Mode, ZTModeFloater));
    ZTPalette *first = FindPaletteZT(static_cast<unsigned short>(1));
    ZTWindow *w = first->window;
    long windows = zt::headless::nativeWindowCount();

    build(2, "Second");
    // Activate 0 keeps the first palette in view: the second joins the window and is opened, but
    // not yet shown.
    ASSERT_TRUE(display(2, ZTPA_Mode, ZTModeFloater, ZTPA_SharePalette, 1, ZTPA_Activate, 0));
    ZTPalette *second = FindPaletteZT(static_cast<unsigned short>(2));
    EXPECT_EQ(second->window, w);
    EXPECT_EQ(zt::headless::nativeWindowCount(), windows);
    EXPECT_EQ(w->shownPalette, first);
    EXPECT_FALSE(IsPaletteVisibleZT(second));
    EXPECT_EQ(second->x, 0);

    ClosePaletteZT(first);
    // A window whose shown palette closes goes on with the other one it hosts; only now does
    // palette 2 get its Shown event.
    EXPECT_EQ(w->shownPalette, second);
    EXPECT_TRUE(IsPaletteVisibleZT(second));
    EXPECT_EQ(kindsFor(2), (std::vector<uint16_t>{ZTEV_Opened, ZTEV_Shown}));
    EXPECT_STREQ(zt::headless::windowTitle(w), "Second");

    ClosePaletteZT(second);
    EXPECT_EQ(zt::headless::nativeWindowCount(), windows - 1);
    EXPECT_TRUE(List_Empty(&ZTEnv->paletteList));
}

TEST_F(GuiTest, SharedWindowOrdersItsPalettesByKey) {
    build(1, "A", ZTPA_Order, 5);
    build(2, "B", ZTPA_Order, 9);
    build(3, "C", ZTPA_Order, 5);
    ASSERT_TRUE(display(1, ZTPA_Mode, ZTModeFloater));
    ZTWindow *w = FindPaletteZT(static_cast<unsigned short>(1))->window;
    ASSERT_TRUE(display(2, ZTPA_Mode, ZTModeFloater, ZTPA_ShareWindow, (unsigned long)w));
    ASSERT_TRUE(display(3, ZTPA_Mode, ZTModeFloater, ZTPA_ShareWindow, (unsigned long)w));
    // Higher order keys come first, equal keys in the order of display: 9 for palette 2, then 5
    // for 1 and 5 for 3.
    EXPECT_EQ(hostedIds(w), (std::vector<uint16_t>{2, 1, 3}));
    // The key sets only the place in the list. The palette displayed last is the one in view.
    EXPECT_EQ(w->shownPalette->node.id, 3u);
    // Palette 1 was hidden when 2 became shown, and the activation moved with it.
    EXPECT_EQ(kindsFor(1), (std::vector<uint16_t>{ZTEV_Opened, ZTEV_Shown, ZTEV_Activated, ZTEV_Hidden,
                                                  ZTEV_Deactivated}));

    ActivatePaletteZT(static_cast<unsigned short>(1), 0);
    EXPECT_EQ(w->shownPalette->node.id, 1u);
    EXPECT_FALSE(IsPaletteVisibleZT(static_cast<unsigned short>(3)));
}

TEST_F(GuiTest, ActivationEventsOfFixedAndDocumentPalettes) {
    build(1);
    build(2);
    ASSERT_TRUE(display(1));
    ASSERT_TRUE(display(2));
    EXPECT_EQ(ZTEnv->activePalette->node.id, 2u);
    // Each fixed palette has its own window here, so palette 1 is deactivated but gets no Hidden
    // event.
    EXPECT_EQ(kindsFor(1), (std::vector<uint16_t>{ZTEV_Opened, ZTEV_Shown, ZTEV_Activated, ZTEV_Deactivated}));

    build(3);
    build(4);
    ASSERT_TRUE(display(3, ZTPA_Mode, ZTModeDocument));
    ASSERT_TRUE(display(4, ZTPA_Mode, ZTModeDocument));
    // A document gets both kinds of activation event, with the document one ahead of the general
    // one in both directions.
    EXPECT_EQ(kindsFor(3), (std::vector<uint16_t>{ZTEV_Opened, ZTEV_Shown, ZTEV_DocActivated, ZTEV_Activated,
                                                  ZTEV_DocDeactivated, ZTEV_Deactivated}));
    EXPECT_EQ(kindsFor(4), (std::vector<uint16_t>{ZTEV_Opened, ZTEV_Shown, ZTEV_DocActivated, ZTEV_Activated}));
    EXPECT_TRUE(FindPaletteZT(static_cast<unsigned short>(3))->flags & ZTPF_Resizable);
    // Documents open at 20, 30 in the frame's document area.
    ZTWindow *w = FindPaletteZT(static_cast<unsigned short>(3))->window;
    EXPECT_EQ(w->x, 20 + 4);
    EXPECT_EQ(w->y, 30 + 4 + 19);

    // A palette whose activation is suppressed sends nothing.
    seenEvents().clear();
    SupressPaletteActivationZT(static_cast<unsigned short>(1), 1);
    ActivatePaletteZT(static_cast<unsigned short>(1), 1);
    EXPECT_TRUE(kindsFor(1).empty());
    SupressPaletteActivationZT(static_cast<unsigned short>(1), 0);
    ActivatePaletteZT(static_cast<unsigned short>(1), 1);
    EXPECT_EQ(kindsFor(1), (std::vector<uint16_t>{ZTEV_Activated}));
    EXPECT_TRUE(zt::headless::windowActive(FindPaletteZT(static_cast<unsigned short>(1))->window));

    ClosePaletteZT(static_cast<unsigned short>(4));
    EXPECT_EQ(ZTEnv->activeDocPalette, nullptr);
}

TEST_F(GuiTest, TitlesOfPalettesAndWindows) {
    build(1, "Old");
    ASSERT_TRUE(display(1));
    ZTPalette *p = FindPaletteZT(static_cast<unsigned short>(1));
    SetPaletteNameZT(p, "New");
    EXPECT_STREQ(p->title, "New");
    EXPECT_STREQ(zt::headless::windowTitle(p->window), "New");
    SetWindowNameZT(p->window, "Own");
    // A name of the window's own hides the palette's title. The rename to "Newer" is still kept
    // and appears once that name is taken away.
    SetPaletteNameZT(static_cast<unsigned short>(1), "Newer");
    EXPECT_STREQ(zt::headless::windowTitle(p->window), "Own");
    SetWindowNameZT(p->window, static_cast<const char *>(nullptr));
    EXPECT_EQ(p->window->title, nullptr);
    EXPECT_STREQ(zt::headless::windowTitle(p->window), "Newer");
    // Unknown string ids read as the empty text.
    SetPaletteNameZT(p, 123456ul);
    EXPECT_STREQ(p->title, "");
}

TEST_F(GuiTest, HighlightAndVisibility) {
    EXPECT_FALSE(IsPaletteVisibleZT(static_cast<ZTPalette *>(nullptr)));
    build(1);
    ASSERT_TRUE(display(1, ZTPA_Mode, ZTModeFloater));
    ZTPalette *p = FindPaletteZT(static_cast<unsigned short>(1));
    HilitePaletteZT(p, 1);
    EXPECT_TRUE(p->flags & ZTPF_Hilite);
    HilitePaletteZT(p, 0);
    EXPECT_FALSE(p->flags & ZTPF_Hilite);

    // Hiding gives up the native controls and showing builds them again, so nothing may hold on to
    // one across a hide. The palette keeps its window, which is only hidden.
    long controls = zt::headless::nativeControlCount();
    EXPECT_GT(controls, 0);
    seenEvents().clear();
    PaletteVisibleZT(p, 0);
    EXPECT_FALSE(IsPaletteVisibleZT(p));
    EXPECT_EQ(zt::headless::nativeControlCount(), 0);
    EXPECT_FALSE(zt::headless::windowVisible(p->window));
    PaletteVisibleZT(p, 1);
    EXPECT_TRUE(IsPaletteVisibleZT(p));
    EXPECT_EQ(zt::headless::nativeControlCount(), controls);
    EXPECT_EQ(kindsFor(1), (std::vector<uint16_t>{ZTEV_Hidden, ZTEV_Shown}));

    // Before display only the flag changes.
    ZTPalette *q = build(2);
    PaletteVisibleZT(q, 0);
    EXPECT_FALSE(IsPaletteVisibleZT(q));
}

namespace {
int ticksUntilClose = 0;
// Records first, because closing ends the palette that the event points to. The && keeps other
// events out of the count, and ++ before the comparison makes the third tick the closing one.
void closeOnThirdTick(ZTEvent *e) {
    recordEvent(e);
    if (e->kind == ZTEV_Tick && ++ticksUntilClose == 3) ClosePaletteZT(e->palette);
}
}  // namespace

TEST_F(GuiTest, ModalDisplayReturnsAfterTheCallbackClosedIt) {
    build(1);
    ASSERT_TRUE(display(1));
    ticksUntilClose = 0;
    build(2, "Modal", ZTPA_Callback, reinterpret_cast<unsigned long>(closeOnThirdTick));
    // The display counts as a success although the palette is gone by the time it returns. A
    // caller must not use the palette afterwards.
    EXPECT_TRUE(display(2, ZTPA_Mode, ZTModeModal));
    EXPECT_EQ(ticksUntilClose, 3);
    EXPECT_EQ(FindPaletteZT(static_cast<unsigned short>(2)), nullptr);
    EXPECT_EQ(ZTEnv->modalPalette, nullptr);
    std::vector<uint16_t> kinds = kindsFor(2);
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds.front(), ZTEV_Opened);
    EXPECT_EQ(kinds.back(), ZTEV_Closed);
}

TEST_F(GuiTest, EmbeddedPaletteTakesItsWindowsArea) {
    // The area is made by hand. Cleared memory gives null fields, but an empty list is not all
    // zero, so NewList has to run before a palette is added.
    auto *area = static_cast<ZTWindow *>(AllocMemoryZT(sizeof(ZTWindow), ZTMEM_Clear));
    NewList(&area->palettes);
    area->node.id = 40;
    area->x = 100;
    area->y = 50;
    area->width = 400;
    area->height = 300;
    AddTail(&ZTEnv->paletteList, &area->node);

    build(1);
    ASSERT_TRUE(display(1, ZTPA_Flags, ZTPF_Embedded, ZTPA_WindowID, 40));
    ZTPalette *p = FindPaletteZT(static_cast<unsigned short>(1));
    EXPECT_EQ(p->window, area);
    // An embedded palette has margins of 1 here and takes its size from the area, 400 x 300, not
    // from its button.
    EXPECT_EQ(p->leftMargin, 1);
    EXPECT_EQ(p->topMargin, 1);
    EXPECT_EQ(p->width, 400);
    EXPECT_EQ(p->height, 300);
    EXPECT_EQ(p->x, 0);
    EXPECT_EQ(p->y, 0);
    EXPECT_EQ(rectOf(groupOf(p, 1)), (Rect{0, 0, 50, 20}));
    EXPECT_EQ(area->width, 400);

    ClosePaletteZT(p);
    EXPECT_EQ(GetList(&area->node), &ZTEnv->paletteList);  // the area outlives its palettes
    // The area belongs to the test. It has to leave the list before it is freed, or the list would
    // lead into freed memory at the fixture's cleanup.
    Remove(&area->node);
    FreeMemoryZT(area);
}

TEST_F(GuiTest, CleanUpClosesEverything) {
    build(1);
    build(2);
    ASSERT_TRUE(display(1, ZTPA_Mode, ZTModeFloater));
    ASSERT_TRUE(display(2, ZTPA_Mode, ZTModeFloater, ZTPA_SharePalette, 1));
    build(3);
    // A fourth palette is left in the middle of its build, with an open group, so the clean-up
    // meets displayed, built and unfinished palettes at once.
    InitPaletteZT();
    InitGroupZT();
    CleanUpWindowsZT();
    EXPECT_TRUE(List_Empty(&ZTEnv->paletteList));
    EXPECT_EQ(ZTEnv->buildPalette, nullptr);
    EXPECT_FALSE(SetCurrentPaletteZT(static_cast<unsigned short>(3)));
    EXPECT_EQ(zt::headless::nativeWindowCount(), 0);
    // Closed newest first.
    std::vector<uint16_t> closed;
    for (const SeenEvent &e : seenEvents())
        if (e.kind == ZTEV_Closed) closed.push_back(e.paletteId);
    // The displayed ones go first, 2 before 1. The unfinished one follows with id 0, as
    // EndPaletteZT never gave it one, then 3, which was only built.
    EXPECT_EQ(closed, (std::vector<uint16_t>{2, 1, 0, 3}));
}

TEST_F(GuiTest, CallbacksMayCloseThePaletteWhileItOpens) {
    // The + turns the lambda into a plain function pointer, which can then pass through an
    // unsigned long tag value.
    build(1, "Quick", ZTPA_Callback, reinterpret_cast<unsigned long>(+[](ZTEvent *e) {
              recordEvent(e);
              if (e->kind == ZTEV_Opened) ClosePaletteZT(e->palette);
          }));
    // Closed before it was shown, so the display reports failure, unlike a modal palette that
    // closes itself while its loop runs.
    EXPECT_FALSE(display(1));
    EXPECT_EQ(FindPaletteZT(static_cast<unsigned short>(1)), nullptr);
    // Shown and Activated never come. DocDeactivated is sent on closing though no DocActivated
    // came before, so a callback can't take the two as a pair.
    EXPECT_EQ(kindsFor(1), (std::vector<uint16_t>{ZTEV_Opened, ZTEV_DocDeactivated, ZTEV_Closed}));
}

TEST_F(GuiTest, DisplayingAgainMovesAPaletteIntoAnotherWindow) {
    build(1, "A");
    build(2, "B");
    ASSERT_TRUE(display(1, ZTPA_Mode, ZTModeFloater));
    ASSERT_TRUE(display(2, ZTPA_Mode, ZTModeFloater));
    ZTWindow *a = FindPaletteZT(static_cast<unsigned short>(1))->window;
    EXPECT_NE(FindPaletteZT(static_cast<unsigned short>(2))->window, a);
    EXPECT_EQ(zt::headless::nativeWindowCount(), 2);

    // Palette 2 was alone in its window. Moving it out leaves that window empty, and it is closed:
    // 2 windows become 1.
    ASSERT_TRUE(display(2, ZTPA_Mode, ZTModeFloater, ZTPA_SharePalette, 1));
    EXPECT_EQ(FindPaletteZT(static_cast<unsigned short>(2))->window, a);
    EXPECT_EQ(zt::headless::nativeWindowCount(), 1);
    EXPECT_EQ(hostedIds(a), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(a->shownPalette->node.id, 2u);
}

TEST_F(GuiTest, ClosingANestedPaletteLeavesItsParent) {
    ZTPalette *parent = InitPaletteZT();
    ZTPalette *child = InitPaletteZT();
    InitGroupZT();
    AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeStandard, "", TagDone);
    EndGroupZT(1, 0, 0, "", TagDone);
    EndPaletteZT(9, "Child", TagDone);
    // Selects the parent again, so that the EndPaletteZT below ends it and not the child, which is
    // already done.
    SetCurrentPaletteZT(parent);
    EndPaletteZT(8, "Parent", TagDone);
    ASSERT_TRUE(display(8));
    EXPECT_EQ(FindPaletteZT(child), child);
    // Taken after the display, as the child's button has a native control only then. That one
    // button makes the difference of exactly one.
    long controls = zt::headless::nativeControlCount();
    ClosePaletteZT(child);
    EXPECT_EQ(FindPaletteZT(static_cast<unsigned short>(9)), nullptr);
    EXPECT_EQ(FindPaletteZT(parent), parent);
    EXPECT_TRUE(List_Empty(&parent->children));
    EXPECT_EQ(zt::headless::nativeControlCount(), controls - 1);
}

TEST_F(GuiTest, NestedPalettesAreNotDisplayedAlone) {
    ZTPalette *parent = InitPaletteZT();
    ZTPalette *child = InitPaletteZT();
    EndPaletteZT(9, "Child", TagDone);
    // The child is built but belongs to its parent, so it can only come up with it.
    SetCurrentPaletteZT(child);
    EXPECT_FALSE(DisplayPaletteZT(TagDone));
    SetCurrentPaletteZT(parent);
    EXPECT_FALSE(DisplayPaletteZT(TagDone));  // still being built
    EndPaletteZT(8, "Parent", TagDone);
    EXPECT_TRUE(DisplayPaletteZT(TagDone));
    EXPECT_EQ(child->window, parent->window);
}
