// The event loop over the real window layer, run headless: loops and their
// ends, keys and shortcuts, custom gadgets (painting, press, capture, hover,
// ticks), owner-drawn buttons, closing, scrolling, modality, pointer control.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/loop/input_state.h"
#include "gui/windows/window_layer.h"
#include "imaging/drawing_contexts.h"
#include "real_gui_fixture.h"
#include "zt_keys.h"

// POSIX leaves it to the program to declare this. The second instance gets its environment from
// it.
extern char **environ;

namespace {

constexpr unsigned short PaletteId = 100, CustomId = 1, ButtonId = 2, ToggleId = 3;

// One call to customGadget. Positions count from the gadget's own corner and can lie outside it
// while the mouse is captured.
struct CustomRecord {
    uint16_t kind;
    int32_t x, y;
    uint32_t qualifiers;
};

// The library calls customGadget as a plain function with no access to the fixture, so the record
// is shared by the whole program. It keeps the order of the calls, and each test has to start with
// it empty.
std::vector<CustomRecord> &customSeen() {
    static std::vector<CustomRecord> all;
    return all;
}

// A custom gadget that fills itself in pen 6 and records what it is told.
int customGadget(ZTCustomEvent *e) {
    // Paints are recorded like input, so back() is the last call of whatever kind, not the last
    // mouse event.
    customSeen().push_back({e->kind, e->x, e->y, e->qualifiers});
    if (e->kind == ZTCE_Draw || e->kind == ZTCE_DrawDisabled) {
        if (ZTDrawInfo *dc = DrawBeginZT(e->item)) {
            // Two colours let a test tell from a single pixel whether the gadget was painted
            // enabled or disabled.
            SetPenZT(dc, e->kind == ZTCE_Draw ? 0x00123456UL : 0x00654321UL);
            FillRectZT(dc, 0, 0, e->item->width - 1, e->item->height - 1);
            DrawEndZT(dc);
        }
    }
    if (e->kind == ZTCE_MouseUp) {
        // Asks for a ZTEV_Gadget event after the release, carrying this item's address, so that a
        // custom gadget reports a click as a button does.
        e->followKind = ZTEV_Gadget;
        e->followData = reinterpret_cast<unsigned long>(e->item);
    }
    return 1;
}

long countCustom(uint16_t kind) {
    long n = 0;
    for (const CustomRecord &r : customSeen()) n += r.kind == kind;
    return n;
}

// Runs real windows with one palette of three gadgets. A test calls show, queues SDL events, pumps
// the loop and then reads two records: kinds() for what the application callback was told and
// customSeen() for what the custom gadget was told.
class EventLoop : public RealGui {
protected:
    void SetUp() override {
        RealGui::SetUp();
        // Cleared after the start, which drops calls from an earlier test and from starting up.
        customSeen().clear();
    }

    // Builds the custom gadget, button and toggle, places them at 50, 60 and pumps, so the first
    // paints can already be in the record when it returns. The pointer is good only until the
    // palette closes; tests that close it look it up by id afterwards.
    ZTPalette *show(unsigned long mode = ZTModeFixed, unsigned long flags = 0) {
        ZTPalette *p = InitPaletteZT();
        InitGroupZT();
        AddGadgetZT(CustomId, 0, 0, ZTGadgetCustom, ZTSizeStandard, "", ZTGA_CustomFunc,
                    reinterpret_cast<unsigned long>(customGadget), ZTGA_Width, 60UL, ZTGA_Height, 30UL, TagDone);
        AddGadgetZT(ButtonId, 0x0402, CustomId, ZTGadgetButton, ZTSizeStandard, "Press", ZTGA_Width, 60UL, ZTGA_Height, 24UL,
                    TagDone);
        AddGadgetZT(ToggleId, 0x0402, ButtonId, ZTGadgetToggle, ZTSizeStandard, "On", ZTGA_Width, 40UL, ZTGA_Height, 24UL,
                    TagDone);
        EndGroupZT(1, 0, 0, "", TagDone);
        EXPECT_TRUE(EndPaletteZT(PaletteId, "Events", TagDone));
        SetCurrentPaletteZT(PaletteId);
        EXPECT_TRUE(DisplayPaletteZT(ZTPA_Mode, mode, ZTPA_Flags, flags, ZTPA_X, 50UL, ZTPA_Y, 60UL, ZTPA_NoPrefs, 1UL,
                                     TagDone));
        pump(40);
        return p;
    }
    ZTItem *item(unsigned short id) { return FindItem2ZT(FindPaletteZT(PaletteId), id); }
};

TEST_F(EventLoop, AdvanceWithoutRunTouchesNothing) {
    show();
    zt::platform::Message m;
    // Empties the queue, so that the mouse move pushed next is the only one that can be found
    // waiting.
    while (zt::platform::getMessage(&m, 0)) {
    }
    zt::test::pushMotion(nativeOfItem(item(CustomId)), 5, 5);
    // With 0 the call reports that the program goes on but takes no message; the move must still
    // be there.
    EXPECT_EQ(AdvanceGUIZT(0), 1);
    EXPECT_TRUE(zt::platform::messageWaiting(zt::platform::messageBit(zt::platform::MessageKind::MouseMove)));
}

TEST_F(EventLoop, QuitEndsTheLoopAndWaitsForIt) {
    // The quit stays in the queue while AdvanceGUIZT answers 0, however often it is asked.
    // HandleGUIZT removes it, and after that the loop can run again.
    ExitZT();
    EXPECT_EQ(AdvanceGUIZT(1), 0);
    EXPECT_EQ(AdvanceGUIZT(1), 0);  // still waiting
    EXPECT_EQ(HandleGUIZT(), 1);    // takes it and returns
    EXPECT_EQ(AdvanceGUIZT(1), 1);
}

TEST_F(EventLoop, ACallbackEndsTheLoop) {
    show();
    int ticks = 0;
    reaction() = [&](ZTEvent *e) {
        // Compares for equality, so the quit is posted once even if more ticks arrive before the
        // loop ends.
        if (e->kind == ZTEV_Tick && ++ticks == 2) ExitZT();
    };
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HandleGUIZT(), 1);
    EXPECT_EQ(ticks, 2);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));  // a whole interval apart
    EXPECT_FALSE(kinds(ZTEV_Tick).empty());
}

TEST_F(EventLoop, CustomGadgetsArePaintedInTheWindow) {
    show();
    pump(40, [] { return countCustom(ZTCE_Draw) > 0; });
    ASSERT_GT(countCustom(ZTCE_Draw), 0);
    // The paint callback has run, but its pixels still need a turn of the loop to reach the window
    // that presentedAt reads.
    pump(20);
    EXPECT_EQ(presentedAt(item(CustomId), 0, 0), 0x00123456u);
    // The gadget is 60 by 30, so this is its last pixel and shows that the fill covers all of it.
    EXPECT_EQ(presentedAt(item(CustomId), 59, 29), 0x00123456u);
    ItemEnabledZT(item(CustomId), 0);
    pump(40);
    EXPECT_GT(countCustom(ZTCE_DrawDisabled), 0);
    EXPECT_EQ(presentedAt(item(CustomId), 10, 10), 0x00654321u);
}

TEST_F(EventLoop, OwnerDrawnButtonsShowTheirFace) {
    show();
    pump(40);
    uint32_t face = uint32_t(GetColorZT(ZTPenBase + 10));
    ZTItem *button = item(ButtonId);
    // Height 3 lies below the frame at 0 and the edge at 1, on the face itself.
    EXPECT_EQ(presentedAt(button, button->width / 2, 3), face);
    // The raised border: light edge top-left, dark edge bottom-right, frame in pen 3.
    EXPECT_EQ(presentedAt(button, 1, 1), uint32_t(GetColorZT(ZTPenBase + 4)));
    EXPECT_EQ(presentedAt(button, button->width - 2, button->height - 2), uint32_t(GetColorZT(ZTPenBase + 5)));
    EXPECT_EQ(presentedAt(button, 0, 0), uint32_t(GetColorZT(ZTPenBase + 3)));
    // Pressed, it is drawn sunken.
    moveTo(button, 5, 5);
    // Pressing swaps the two edge pens: the pixel at 1, 1 goes from pen 4 to pen 5 and returns to
    // pen 4 on release.
    press(button, 5, 5, true);
    pump(40);
    EXPECT_EQ(presentedAt(button, 1, 1), uint32_t(GetColorZT(ZTPenBase + 5)));
    press(button, 5, 5, false);
    pump(40);
    EXPECT_EQ(presentedAt(button, 1, 1), uint32_t(GetColorZT(ZTPenBase + 4)));
}

TEST_F(EventLoop, ClickingAButtonRaisesItsGadgetEvent) {
    show();
    click(item(ButtonId), 5, 5);
    pump(40);
    std::vector<Seen> gadgets = kinds(ZTEV_Gadget);
    ASSERT_EQ(gadgets.size(), 1u);
    // A gadget event names its source by the item's address, and the palette by its id.
    EXPECT_EQ(gadgets[0].data, reinterpret_cast<unsigned long>(item(ButtonId)));
    EXPECT_EQ(gadgets[0].palette, PaletteId);
    // A toggle flips its state with each click.
    click(item(ToggleId), 3, 3);
    pump(40);
    EXPECT_EQ(item(ToggleId)->state, 1);
    // A toggle that is on has a face in pen 17, not the pen 10 of a button at rest.
    uint32_t on = uint32_t(GetColorZT(ZTPenBase + 17));
    EXPECT_EQ(presentedAt(item(ToggleId), item(ToggleId)->width / 2, 3), on);
    click(item(ToggleId), 3, 3);
    pump(40);
    EXPECT_EQ(item(ToggleId)->state, 0);
    // Releasing outside the button raises nothing.
    moveTo(item(ButtonId), 5, 5);
    press(item(ButtonId), 5, 5, true);
    moveTo(item(ButtonId), 200, 200);
    press(item(ButtonId), 200, 200, false);
    pump(40);
    // One event from the button and two from the toggle; the release outside has added no fourth.
    EXPECT_EQ(kinds(ZTEV_Gadget).size(), 3u);
}

TEST_F(EventLoop, MovesWaitingBehindEachOtherAreHandledOnce) {
    show();
    ZTItem *custom = item(CustomId);
    // Queued with no pump between them, so the twenty moves wait together and are merged into one
    // that carries the last position, 20.
    for (int x = 1; x <= 20; ++x) moveTo(custom, x, 5);
    pump(30);
    EXPECT_EQ(countCustom(ZTCE_MouseMove), 1);
    EXPECT_EQ(customSeen().back().x, 20);
}

TEST_F(EventLoop, APressCapturesTheMouseForTheGadget) {
    show();
    ZTItem *custom = item(CustomId);
    moveTo(custom, 10, 10);
    pump(20);
    EXPECT_EQ(countCustom(ZTCE_Enter), 1);  // hovering marks it inside
    EXPECT_TRUE(custom->flags & ZTIF_PointerInside);
    press(custom, 10, 10, true);
    pump(10);
    // The gadget is 60 wide, so 70 is outside although the height still fits.
    moveTo(custom, 70, 10);   // out: left
    pump(10);
    moveTo(custom, 20, 12);   // back in: entered
    pump(10);
    moveTo(custom, 200, 300); // far out, still captured
    press(custom, 200, 300, false);
    pump(40);
    // Keeps the mouse kinds only, by their range from ZTCE_MouseUp to ZTCE_Leave, since paints can
    // come at any time. A new kind with a number in that range would show up in the order.
    std::vector<uint16_t> order;
    for (const CustomRecord &r : customSeen())
        if (r.kind >= ZTCE_MouseUp && r.kind <= ZTCE_Leave) order.push_back(r.kind);
    // Crossing the border is told before the move that crossed it. The first move gives Enter and
    // Move, then comes the press; 70 gives Leave and Move, 20 gives Enter and Move, and 200 gives
    // Leave and Move before the release.
    std::vector<uint16_t> expected = {ZTCE_Enter, ZTCE_MouseMove, ZTCE_MouseDown, ZTCE_Leave,    ZTCE_MouseMove,
                                      ZTCE_Enter, ZTCE_MouseMove, ZTCE_Leave,     ZTCE_MouseMove, ZTCE_MouseUp};
    EXPECT_EQ(order, expected);
    for (const CustomRecord &r : customSeen())
        if (r.kind == ZTCE_MouseDown) {
            EXPECT_EQ(r.x, 10);
            EXPECT_EQ(r.y, 10);
            EXPECT_TRUE(r.qualifiers & ZTQ_LeftButton);
        }
    // Still measured from the gadget's corner, though the release was far outside it.
    EXPECT_EQ(customSeen().back().x, 200);
    // Released outside, the follow-up still comes; the gadget is no longer inside.
    EXPECT_FALSE(custom->flags & ZTIF_PointerInside);
    EXPECT_EQ(kinds(ZTEV_Gadget).size(), 1u);
    EXPECT_EQ(zt::platform::mouseCapture(), nullptr);
}

TEST_F(EventLoop, DragQualifierAfterFourPixels) {
    show();
    ZTItem *custom = item(CustomId);
    moveTo(custom, 10, 10);
    press(custom, 10, 10, true);
    // The distance counts from the press at 10, 10. Here it is 2 and 1, which is not yet a drag;
    // at 14, 12 it is 4 across, which is.
    moveTo(custom, 12, 11);
    pump(20);
    EXPECT_FALSE(customSeen().back().qualifiers & ZTQ_Dragged);
    moveTo(custom, 14, 12);
    pump(20);
    EXPECT_TRUE(customSeen().back().qualifiers & ZTQ_Dragged);
    press(custom, 14, 12, false);
    moveTo(custom, 14, 13);
    // The last argument is SDL's click count, and 2 marks a double click. A new press also ends
    // the drag state of the one before.
    press(custom, 14, 13, true, SDL_BUTTON_LEFT, 2);
    pump(20);
    EXPECT_TRUE(customSeen().back().qualifiers & ZTQ_DoubleClick);
    EXPECT_FALSE(customSeen().back().qualifiers & ZTQ_Dragged);
    press(custom, 14, 13, false);
    pump(20);
}

TEST_F(EventLoop, RightClicksAskForTheContextMenu) {
    show();
    ZTItem *custom = item(CustomId);
    moveTo(custom, 5, 5);
    press(custom, 5, 5, true, SDL_BUTTON_RIGHT);
    pump(20);
    // The press only announces the menu; the gadget gets ZTCE_ContextClick on the release.
    EXPECT_TRUE(customSeen().back().qualifiers & ZTQ_ContextPending);
    press(custom, 5, 5, false, SDL_BUTTON_RIGHT);
    pump(20);
    EXPECT_EQ(countCustom(ZTCE_ContextClick), 1);
}

TEST_F(EventLoop, HoverLeavesWhenThePointerGoes) {
    show();
    ZTItem *custom = item(CustomId);
    moveTo(custom, 5, 5);
    pump(20);
    // The pointer goes to another gadget of the same window, so the leave must come from tracking
    // items and not from leaving the window.
    moveTo(item(ButtonId), 5, 5);
    pump(20);
    EXPECT_EQ(countCustom(ZTCE_Leave), 1);
    EXPECT_FALSE(custom->flags & ZTIF_PointerInside);
}

TEST_F(EventLoop, TicksReachPalettesAndTickingGadgets) {
    show();
    // Gadgets get ticks only with this flag, while the palette gets its ZTEV_Tick without it.
    item(CustomId)->flags |= ZTIF_Ticks;
    pump(350, [] { return countCustom(ZTCE_Tick) >= 2; });
    EXPECT_GE(countCustom(ZTCE_Tick), 2);
    std::vector<Seen> ticks = kinds(ZTEV_Tick);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks[0].palette, PaletteId);
    uint32_t first = zt::wl::tickCount();
    pump(250);
    EXPECT_GT(zt::wl::tickCount(), first);
}

TEST_F(EventLoop, KeysGoToTheApplicationWithTheirCharacter) {
    show();
    zt::platform::Window *w = nativeOfItem(item(CustomId));
    zt::test::pushKey(w, SDLK_a, KMOD_LSHIFT, true);
    // SDL sends the text between press and release. The loop joins it to the press, so data is the
    // character A while code stays the key a.
    zt::test::pushText(w, "A");
    zt::test::pushKey(w, SDLK_a, KMOD_LSHIFT, false);
    zt::test::pushKey(w, SDLK_F2, 0, true);
    pump(40);
    std::vector<Seen> keys = kinds(ZTEV_Key);
    // The press of A, its release and F2; the text makes no event of its own.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].data, unsigned('A'));
    EXPECT_EQ(keys[0].code, unsigned('a'));
    EXPECT_TRUE(keys[0].qualifiers & ZTQ_Shift);
    EXPECT_FALSE(keys[0].qualifiers & ZTQ_Released);
    EXPECT_EQ(keys[1].code, unsigned('a'));
    EXPECT_TRUE(keys[1].qualifiers & ZTQ_Released);
    EXPECT_EQ(keys[2].code, ZTKEY_F1 + 1);
    // A key with no character repeats its code as data.
    EXPECT_EQ(keys[2].data, ZTKEY_F1 + 1);
    // The one-event bits are gone afterwards.
    EXPECT_FALSE(zt::wl::qualifiers(false) & ZTQ_Released);
}

TEST_F(EventLoop, RepeatedKeysCarryTheRepeatBit) {
    show();
    zt::platform::Window *w = nativeOfItem(item(CustomId));
    // The last argument marks the press as a repeat, as SDL does for a key held down.
    zt::test::pushKey(w, SDLK_RIGHT, 0, true, true);
    pump(20);
    std::vector<Seen> keys = kinds(ZTEV_Key);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(keys[0].qualifiers & ZTQ_Repeat);
    EXPECT_EQ(keys[0].code, ZTKEY_Right);
}

TEST_F(EventLoop, AKeyWithoutItsCharacterIsNotLost) {
    show();
    zt::platform::Window *w = nativeOfItem(item(CustomId));
    zt::test::pushKey(w, SDLK_q, 0, true);  // no text follows (a dead key, an input method)
    pump(20);
    std::vector<Seen> keys = kinds(ZTEV_Key);
    // The loop may look for a character after a press, but has to deliver the key without one when
    // none comes.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].code, unsigned('q'));
}

// Ends with a null name. The number is what ZTEV_KeyAction carries as its data.
const ZTKeyActionName actions[] = {{"Save", 77}, {nullptr, 0}};

TEST_F(EventLoop, UnhandledKeysGoToTheShortcuts) {
    show();
    ZTKeySection section{};
    section.name = "Main";
    section.actionNames = actions;
    // An entry joins the lower-case key with the qualifier bits it needs. The zero entry ends the
    // list.
    ZTKeyEntry keys[] = {{uint16_t('s' | ZTQ_Control), 77, 0}, {0, 0, 0}};
    section.keys = keys;
    // The library now points to objects on this test's stack, so the pointer is cleared at the
    // end, before the fixture shuts the library down.
    env->keySection = &section;
    zt::platform::Window *w = nativeOfItem(item(CustomId));
    zt::test::pushKey(w, SDLK_s, KMOD_LCTRL, true);
    zt::test::pushKey(w, SDLK_s, KMOD_LCTRL, false);
    pump(30);
    std::vector<Seen> actionsSeen = kinds(ZTEV_KeyAction);
    ASSERT_EQ(actionsSeen.size(), 1u);  // the release is never looked up
    EXPECT_EQ(actionsSeen[0].data, 77u);
    // A callback that handles the key keeps it from the shortcuts.
    reaction() = [](ZTEvent *e) {
        if (e->kind == ZTEV_Key) e->result = 1;
    };
    zt::test::pushKey(w, SDLK_s, KMOD_LCTRL, true);
    pump(30);
    // Still the one action from before: a result of 1 from the callback stopped the lookup.
    EXPECT_EQ(kinds(ZTEV_KeyAction).size(), 1u);
    env->keySection = nullptr;
}

TEST_F(EventLoop, ClosingAFloaterClosesItsPalette) {
    show(ZTModeFloater);
    ZTWindow *w = FindPaletteZT(PaletteId)->window;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    // SDL addresses windows by number, so the event needs the id of the real window behind the
    // palette.
    e.window.windowID = SDL_GetWindowID(zt::gui::nativeOf(w)->sdl);
    SDL_PushEvent(&e);
    pump(40);
    EXPECT_EQ(FindPaletteZT(PaletteId), nullptr);
}

TEST_F(EventLoop, TheMainWindowAsksToQuit) {
    // The running library is ended first, because the plain main window is chosen by a tag at the
    // start.
    CleanUpZT();
    TagItem tags[] = {{ZTI_NoFrame, 0}, {TagDone, 0}};
    start(tags);
    ZTWindow *main = zt::wl::mainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->mode, uint32_t(ZTModeApplication));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(zt::gui::nativeOf(main)->sdl);
    SDL_PushEvent(&e);
    pump(40);
    // Closing the main window becomes a question to the application, not the end of the loop.
    EXPECT_EQ(kinds(ZTEV_Quit).size(), 1u);
}

// The same palette and helpers, with the library started in its multi-document form, where a frame
// is the main window and documents are its children.
class DocumentWindows : public EventLoop {
protected:
    // Replaces EventLoop::SetUp, which would start the library with other tags, and so has to
    // clear the record itself.
    void SetUp() override {
        TagItem tags[] = {{TagDone, 0}};  // the multi-document frame
        start(tags);
        customSeen().clear();
    }
};

TEST_F(DocumentWindows, DocumentsAreChildWindowsOfTheFrame) {
    ZTWindow *frame = zt::wl::mainWindow();
    ASSERT_NE(frame, nullptr);
    ZTPalette *p = show(ZTModeDocument, ZTPF_VScroll);
    zt::platform::Window *native = zt::gui::nativeOf(p->window);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(zt::platform::windowKind(native), zt::platform::WindowKind::Child);
    EXPECT_EQ(zt::platform::windowParent(native), zt::gui::nativeOf(frame));
    pump(40);
    EXPECT_EQ(presentedAt(item(CustomId), 1, 1), 0x00123456u);
    EXPECT_FALSE(kinds(ZTEV_DocActivated).empty());
}

TEST_F(DocumentWindows, CloseRequestsMayBeRefused) {
    ZTPalette *p = show(ZTModeDocument);
    zt::platform::Window *native = zt::gui::nativeOf(p->window);
    bool refuse = true;
    reaction() = [&](ZTEvent *e) {
        if (e->kind == ZTEV_CloseRequest) {
            // The answer is already yes when the event arrives; a callback that does nothing lets
            // the document close, and one that sets 0 keeps it open.
            EXPECT_EQ(e->result, 1);
            if (refuse) e->result = 0;
        }
    };
    zt::platform::Message close;
    close.kind = zt::platform::MessageKind::Close;
    close.window = native;
    // Handed straight to the dispatcher without the queue, so its effect can be checked on the
    // next line.
    zt::gui::dispatch(close);
    EXPECT_NE(FindPaletteZT(PaletteId), nullptr);
    refuse = false;
    zt::gui::dispatch(close);
    EXPECT_EQ(FindPaletteZT(PaletteId), nullptr);
    EXPECT_EQ(kinds(ZTEV_CloseRequest).size(), 2u);
}

TEST_F(DocumentWindows, ScrollBarsMoveTheScrollPosition) {
    ZTPalette *p = show(ZTModeDocument, ZTPF_VScroll);
    // The steps below start from 5. PageDown adds the page of 10 and gives 15, the thumb at 500 is
    // held to 100 - 10 = 90, and LineUp takes 1 and gives 89.
    SetScrollPosZT(p, ZTSP_VMin, 0UL, ZTSP_VMax, 100UL, ZTSP_VPage, 10UL, ZTSP_VPos, 5UL, TagDone);
    EXPECT_EQ(p->vScrollPos, 5);
    zt::platform::Window *native = zt::gui::nativeOf(p->window);
    zt::platform::Message m;
    m.kind = zt::platform::MessageKind::Scroll;
    m.window = native;
    m.scrollBar = zt::platform::ScrollBar::Vertical;
    m.scrollAction = zt::platform::ScrollAction::PageDown;
    zt::gui::dispatch(m);
    EXPECT_EQ(p->vScrollPos, 15);
    m.scrollAction = zt::platform::ScrollAction::ThumbTrack;
    m.scrollPosition = 500;
    zt::gui::dispatch(m);
    EXPECT_EQ(p->vScrollPos, 90);  // maximum - page
    m.scrollAction = zt::platform::ScrollAction::LineUp;
    zt::gui::dispatch(m);
    EXPECT_EQ(p->vScrollPos, 89);
    std::vector<Seen> scrolls = kinds(ZTEV_VScroll);
    // One event for each of the three messages; SetScrollPosZT raises none. The data is the
    // limited position, 90, not the 500 asked for.
    ASSERT_EQ(scrolls.size(), 3u);
    EXPECT_EQ(scrolls[1].data, 90u);
}

TEST_F(EventLoop, ModalPalettesDisableTheOtherWindows) {
    show();
    zt::platform::Window *other = nativeOfItem(item(CustomId));
    bool sawDisabled = false;
    // Has to be in place before the modal palette is shown, because DisplayPaletteZT returns only
    // when that palette's loop has ended. Closing the palette from the tick is what ends it here.
    reaction() = [&](ZTEvent *e) {
        if (e->kind == ZTEV_Tick && e->palette && e->palette->node.id == 200) {
            sawDisabled = !zt::platform::windowEnabled(other);
            ClosePaletteZT(e->palette);
        }
    };
    InitPaletteZT();
    InitGroupZT();
    AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeStandard, "OK", TagDone);
    EndGroupZT(1, 0, 0, "", TagDone);
    EndPaletteZT(200, "Modal", TagDone);
    SetCurrentPaletteZT(200);
    EXPECT_TRUE(DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeModal, ZTPA_NoPrefs, 1UL, TagDone));
    EXPECT_TRUE(sawDisabled);
    EXPECT_EQ(FindPaletteZT(static_cast<unsigned short>(200)), nullptr);
    // The other window is enabled again by the time the modal call has returned.
    EXPECT_TRUE(zt::platform::windowEnabled(other));
}

TEST_F(EventLoop, DisabledWindowsTakeNoInput) {
    show();
    DisableWindowsZT();
    click(item(ButtonId), 5, 5);
    pump(30);
    EXPECT_TRUE(kinds(ZTEV_Gadget).empty());
    EnableWindowsZT();
    click(item(ButtonId), 5, 5);
    pump(30);
    // One event for two clicks: the click made while the windows were disabled is dropped, not
    // kept for later.
    EXPECT_EQ(kinds(ZTEV_Gadget).size(), 1u);
}

TEST_F(EventLoop, PointerPlacingAndRectangles) {
    show();
    ZTItem *custom = item(CustomId);
    // Takes a place inside the item, while pointerPosition answers in desktop coordinates; the
    // item's screen position joins the two.
    SetCursorPosZT(custom, 2, 3);
    long sx = 0, sy = 0;
    GetItemScreenPosZT(custom, &sx, &sy);
    long px = 0, py = 0;
    zt::platform::pointerPosition(&px, &py);
    EXPECT_EQ(px, sx + 2);
    EXPECT_EQ(py, sy + 3);
    ZTWindow *w = FindPaletteZT(PaletteId)->window;
    ZTRectT<long> client{}, outer{};
    GetClientRectZT(w, &client);
    GetWindowRectZT(w, &outer);
    // This is the ZTPA_X given in show, so a palette's position is that of its client area and not
    // of the border around it.
    EXPECT_EQ(client.x, 50);
    EXPECT_EQ(client.width, w->width);
    EXPECT_LE(outer.x, client.x);
    EXPECT_GE(outer.width, client.width);
    // Without a window the rectangle comes back empty instead of keeping the values from above.
    GetClientRectZT(nullptr, &client);
    EXPECT_EQ(client.width, 0);
}

TEST_F(EventLoop, UnlimitedMovementKeepsCounting) {
    show();
    ZTItem *custom = item(CustomId);
    moveTo(custom, 10, 10);
    press(custom, 10, 10, true);
    pump(20);
    InfiniteMouseMovesZT(1);
    ZTRectT<long> screen;
    GetScreenRectZT(&screen);
    // Each move is reported from where the layer put the pointer back.
    long lastX = customSeen().back().x;
    zt::platform::Window *native = nativeOfItem(custom);
    ZTRectT<long> client;
    zt::platform::windowClientRect(native, &client);
    for (int i = 0; i < 40; ++i) {
        // Read again for each step, because the layer may have moved the pointer back since the
        // last one. The push wants client coordinates, so the window's corner is taken off.
        long px = 0, py = 0;
        zt::platform::pointerPosition(&px, &py);
        zt::test::pushMotion(native, px + 30 - client.x, py - client.y);
        pump(5);
    }
    long reported = customSeen().back().x;
    // Forty steps of 30 make 1200, and 60 of that, two steps, may be missing. Passing the width of
    // the screen shows that the count is not bound to the desktop.
    EXPECT_GT(reported, lastX + 40 * 30 - 60);
    EXPECT_GT(reported, screen.width);
    press(custom, 10, 10, false);
    InfiniteMouseMovesZT(0);
    pump(20);
}

TEST_F(EventLoop, BusyShowsTheHourglassOverGadgets) {
    show();
    BusyZT();
    // The shape is chosen when the pointer moves, so each change of state is followed by a move,
    // the second to a new position.
    moveTo(item(CustomId), 5, 5);
    pump(20);
    EXPECT_EQ(zt::platform::currentCursorShape(), zt::platform::CursorShape::Wait);
    NotBusyZT();
    moveTo(item(CustomId), 6, 6);
    pump(20);
    EXPECT_EQ(zt::platform::currentCursorShape(), zt::platform::CursorShape::Arrow);
}

TEST_F(EventLoop, DrawingContextsOnPalettesGroupsAndItems) {
    ZTPalette *p = show();
    ZTItem *custom = item(CustomId);
    ZTDrawInfo *onItem = DrawBeginZT(custom);
    ZTDrawInfo *onPalette = DrawBeginZT(p);
    ZTDrawInfo *onGroup = DrawBeginZT(custom->group);
    ASSERT_NE(onItem, nullptr);
    ASSERT_NE(onPalette, nullptr);
    EXPECT_EQ(onItem->deviceContext, onPalette->deviceContext);  // one window, one device context
    EXPECT_EQ(onPalette->originX, p->originX);
    EXPECT_EQ(onGroup->originX, p->originX + custom->group->content.x);
    // Origins add up from the outside in: palette, then the group's content, then the item.
    EXPECT_EQ(onItem->originX, p->originX + custom->group->content.x + custom->x);
    EXPECT_EQ(onItem->originY, p->originY + custom->group->content.y + custom->y);
    // The item's context was opened first and is closed last; it must still draw after the other
    // two on the same window are closed.
    DrawEndZT(onGroup);
    DrawEndZT(onPalette);
    SetPenZT(onItem, 0x00ABCDEFUL);
    FillRectZT(onItem, 0, 0, 3, 3);
    DrawEndZT(onItem);
    pump(20);
    EXPECT_EQ(presentedAt(custom, 3, 3), 0x00ABCDEFu);
    // Each begin needs its end. A count above 0 would mean that a context was left open.
    EXPECT_EQ(zt::draw::openContexts(p->window), 0);
    PaletteVisibleZT(p, 0);
    // A hidden palette gives no context, so callers have to test the result before drawing.
    EXPECT_EQ(DrawBeginZT(p), nullptr);
}

TEST_F(EventLoop, RefreshingTheInterfacePaintsInTheNewPens) {
    show();
    pump(40);
    // Setting the pen changes only the table; RefreshUIZT makes gadgets already on show paint
    // again.
    SetStylePenZT(ZTPenBase + 10, 0x00FF00FFUL);
    RefreshUIZT();
    pump(60);
    EXPECT_EQ(presentedAt(item(ButtonId), item(ButtonId)->width / 2, 4), 0x00FF00FFu);
}

// The second instance: this test program started again, running only this test.
TEST(SecondInstanceChild, StartsAndFails) {
    // In an ordinary run the variable is not set and the test skips itself; startSecondInstance
    // sets it for the child.
    const char *id = std::getenv("ZT_TEST_SECOND_INSTANCE");
    if (!id) GTEST_SKIP() << "run by SecondInstance tests";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    const char *args = std::getenv("ZT_TEST_SECOND_ARGS");
    TagItem tags[] = {{ZTI_ClassName, (unsigned long)id}, {ZTI_CommandLine, (unsigned long)args},
                      {ZTI_NoFrame, 0}, {TagDone, 0}};
    // The class name is in use by the first instance, so starting must fail. That makes this test
    // pass and the child exit with 0, which runSecond reports.
    EXPECT_EQ(InitZT(nullptr, nullptr, nullptr, nullptr, tags), nullptr);
}

// Returns the child's process id, or -1 when the program's path cannot be read or the fork fails.
pid_t startSecondInstance(const std::string &id, const char *args) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    // readlink writes no end mark; the size passed above leaves room for this one.
    self[n] = 0;
    // Everything the child needs is made before the fork: between fork and exec
    // the child may not allocate, since another thread can hold the allocator's lock.
    std::vector<std::string> entries{"ZT_TEST_SECOND_INSTANCE=" + id, std::string("ZT_TEST_SECOND_ARGS=") + args};
    // Old settings with this prefix, 15 characters long, are left out, so the child finds just one
    // value for each name.
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "ZT_TEST_SECOND_", 15) != 0) entries.emplace_back(*e);
    std::vector<char *> envp;
    // Taken only when entries is complete, because adding a string can move the others and leave
    // these pointers dangling.
    for (std::string &entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char filter[] = "--gtest_filter=SecondInstanceChild.StartsAndFails";
    char *argv[] = {self, filter, nullptr};
    pid_t child = fork();
    if (child == 0) {
        execve(self, argv, envp.data());
        // Reached only if execve fails. _exit keeps the copied process from running the parent's
        // exit handlers, and 127 reaches the test as a status other than 0.
        _exit(127);
    }
    return child;
}

// Plays the first instance in this process and starts the second as a child. What the child hands
// over arrives in the event callback and is collected in arguments.
class SecondInstance : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // The process id keeps test programs running side by side from taking each other for the
        // first instance.
        id = "evt" + std::to_string(getpid() % 100000);
        seen().clear();
        reaction() = [this](ZTEvent *e) {
            // Copied into a string at once, so the test does not depend on how long the event's
            // text lives.
            if (e->kind == ZTEV_Arguments) arguments.push_back(reinterpret_cast<const char *>(e->data));
        };
        TagItem tags[] = {{ZTI_ClassName, (unsigned long)id.c_str()}, {ZTI_NoFrame, 0}, {TagDone, 0}};
        ASSERT_NE(InitZT(recordAll, nullptr, nullptr, nullptr, tags), nullptr);
    }
    void TearDown() override {
        // The callback holds this fixture, so it is removed before cleaning up can raise further
        // events.
        reaction() = nullptr;
        CleanUpZT();
    }
    // Runs the loop until the second instance ended; its exit status.
    int runSecond(const char *args) {
        pid_t child = startSecondInstance(id, args);
        if (child < 0) return -1;
        int status = -1;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            AdvanceGUIZT(1);
            // Must not block: the first instance has to keep its loop turning to take the command
            // line while the child runs.
            if (waitpid(child, &status, WNOHANG) == child) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One more turn, for a message that came in between the last pass and the end of the
        // child.
        AdvanceGUIZT(1);
        // If the time runs out, status is still -1. Its low seven bits are all set, which does not
        // count as a normal exit, so the result is -1 too.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string id;
    std::vector<std::string> arguments;
};

TEST_F(SecondInstance, HandsItsCommandLineToTheFirst) {
    EXPECT_EQ(runSecond("/tmp/movie.mov -open"), 0);
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_EQ(arguments[0], "/tmp/movie.mov -open");
}

TEST_F(SecondInstance, AutomationCountsAsNoArguments) {
    // The child still finds the first instance and ends with 0, but this command line raises no
    // ZTEV_Arguments.
    EXPECT_EQ(runSecond("/Automation -Embedding"), 0);
    EXPECT_TRUE(arguments.empty());
}

}  // namespace
