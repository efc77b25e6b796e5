// The control set in real palette windows, run headless: input injected as
// SDL events reaches entries, lists, drop-down lists and check boxes through
// the event loop, and comes back as gadget states, events and qualifiers.
#include <algorithm>
#include <cstring>
#include <string>

#include "gui/gadgets/gadget_controls.h"
#include "gui/windows/window_controls.h"
#include "real_gui_fixture.h"
#include "zt_keys.h"

namespace ctl = zt::controls;

namespace {

constexpr unsigned short PaletteId = 70;
// The ids run on from 1 to 8. They are given to AddGadgetZT in show() and used again by item() and
// control() to look the gadgets up.
enum : unsigned short { TextId = 1, IntegerId, RealId, ListId, CycleId, CheckId, ButtonId, OtherTextId };

// Each test calls show() first, then injects input with the helpers and pumps the event loop
// before it checks anything. The helpers only queue events, so without a pump() the gadgets would
// still be in their old state. Gadgets are looked up by id on each call, so the lookups work only
// while the palette exists.
class WindowControls : public RealGui {
protected:
    // Entries of one group, then a list, a drop-down, a check box and a button in
    // a second group, and one more entry in a third.
    ZTPalette *show() {
        env->style->flag = 0;  // the platform's automatic check box
        ZTPalette *p = InitPaletteZT();
        InitGroupZT();
        AddGadgetZT(TextId, 0, 0, ZTGadgetText, ZTSizeStandard, "", ZTGA_Width, 120UL, ZTGA_MaxChars, 20UL, TagDone);
        AddGadgetZT(IntegerId, 0x0204, -1, ZTGadgetInteger, ZTSizeStandard, "", ZTGA_Width, 120UL, TagDone);
        AddGadgetZT(RealId, 0x0204, -1, ZTGadgetReal, ZTSizeStandard, "", ZTGA_Width, 120UL, TagDone);
        EndGroupZT(1, 0, 0, "", TagDone);
        InitGroupZT();
        AddGadgetZT(ListId, 0, 0, ZTGadgetList, ZTSizeStandard, "", ZTGA_Width, 120UL, ZTGA_Lines, 4UL, ZTGA_Choices,
                    reinterpret_cast<unsigned long>("alpha,beta,gamma,delta,epsilon,zeta,eta,theta"), TagDone);
        ZTItem *cycle = AddGadgetZT(CycleId, 0x0204, -1, ZTGadgetCycle, ZTSizeStandard, "", ZTGA_Width, 120UL,
                                    ZTGA_Choices, reinterpret_cast<unsigned long>("Red,Green,Blue"), TagDone);
        cycle->type = ZTGadgetCycle;  // kept as a drop-down list
        cycle->customFunc = nullptr;
        // The state of a drop-down counts from 1: state 1 is "Red" and shows as selected row 0,
        // while state 3 is "Blue". The list above differs, as its state is the row counted from 0.
        cycle->state = 1;
        AddGadgetZT(CheckId, 0x0204, -1, ZTGadgetCheckBox, ZTSizeStandard, "Loop", ZTGA_Width, 120UL, TagDone);
        AddGadgetZT(ButtonId, 0x0204, -1, ZTGadgetButton, ZTSizeStandard, "Go", ZTGA_Width, 120UL, TagDone);
        EndGroupZT(2, 0x0402, 1, "", TagDone);
        InitGroupZT();
        AddGadgetZT(OtherTextId, 0, 0, ZTGadgetText, ZTSizeStandard, "", ZTGA_Width, 120UL, TagDone);
        EndGroupZT(3, 0x0204, 1, "", TagDone);
        EXPECT_TRUE(EndPaletteZT(PaletteId, "Controls", TagDone));
        SetCurrentPaletteZT(PaletteId);
        EXPECT_TRUE(DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeFixed, ZTPA_X, 40UL, ZTPA_Y, 40UL, ZTPA_NoPrefs, 1UL,
                                     TagDone));
        pump(40);
        // Events raised while the palette was being shown are dropped here, so that a test sees
        // just those its own input causes.
        seen().clear();
        return p;
    }
    ZTItem *item(unsigned short id) { return FindItem2ZT(FindPaletteZT(PaletteId), id); }
    zt::platform::Window *window() { return nativeOfItem(item(TextId)); }
    // The host is found through the text entry but serves all ids in control(), because the
    // gadgets share one palette.
    ctl::ControlHost *host() { return zt::gui::controlHostOf(item(TextId), false); }
    // Gives null when there is no host, so a test that dereferences the result relies on the
    // palette being on screen.
    ctl::Control *control(unsigned short id) {
        return host() ? zt::gui::gadgetControl(*host(), item(id)) : nullptr;
    }
    ctl::Entry *entry(unsigned short id) { return ctl::controlAs<ctl::Entry>(control(id)); }

    // Queues a press and its release. Printable characters for an entry go through type() instead,
    // because SDL delivers text separately from key presses.
    void key(SDL_Keycode sym, uint16_t mod = 0) {
        zt::test::pushKey(window(), sym, mod, true);
        zt::test::pushKey(window(), sym, mod, false);
    }
    void type(const char *text) { zt::test::pushText(window(), text); }
    // The pointer is moved over the gadget first, since the wheel event built here carries a
    // window and a distance but no position. Negative notches scroll towards the end of a list.
    void wheel(ZTItem *at, int notches) {
        moveTo(at, 10, 10);
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = zt::platform::topLevelOf(window())->sdlId;
        e.wheel.y = notches;
        SDL_PushEvent(&e);
    }

    // Gadget events for an item with the entered, changed and committed bits.
    static std::vector<uint32_t> gadgetQualifiers(ZTItem *item) {
        std::vector<uint32_t> q;
        for (const Seen &s : kinds(ZTEV_Gadget))
            if (s.data == reinterpret_cast<unsigned long>(item))
                q.push_back(s.qualifiers & (ZTQ_FieldEntered | ZTQ_FieldChanged | ZTQ_FieldCommitted));
        return q;
    }
};

TEST_F(WindowControls, GadgetsOfTheControlSetGetTheirControls) {
    show();
    ASSERT_NE(host(), nullptr);
    EXPECT_EQ(ctl::controlKind(*control(TextId)), ctl::ControlKind::Entry);
    EXPECT_EQ(ctl::controlKind(*control(ListId)), ctl::ControlKind::ListBox);
    EXPECT_EQ(ctl::controlKind(*control(CycleId)), ctl::ControlKind::DropDown);
    EXPECT_EQ(ctl::controlKind(*control(CheckId)), ctl::ControlKind::CheckBox);
    EXPECT_EQ(ctl::controlKind(*control(ButtonId)), ctl::ControlKind::Button);
    // Numeric entries that were given no value start with a formatted zero, the real one with two
    // decimals.
    EXPECT_EQ(entry(IntegerId)->text, "0");
    EXPECT_EQ(entry(RealId)->text, "0.00");
    // The control must lie exactly over the area the palette layout gave its gadget, in the same
    // coordinates.
    ZTRectT<long> r = zt::gui::itemArea(item(ListId));
    ctl::Rect b = ctl::controlBounds(*control(ListId));
    EXPECT_EQ(b.left, r.x);
    EXPECT_EQ(b.top, r.y);
    EXPECT_EQ(b.width(), r.width);
}

TEST_F(WindowControls, TypingCommitsAndRaisesTheFieldQualifiers) {
    show();
    click(item(TextId), 5, 5);
    pump(30);
    EXPECT_EQ(host()->focus, control(TextId));
    // The last character takes two bytes in UTF-8, so four typed characters must arrive in the
    // buffer as five bytes.
    type("caf\xC3\xA9");
    pump(30);
    EXPECT_STREQ(item(TextId)->textBuffer, "caf\xC3\xA9");
    key(SDLK_RETURN);
    pump(30);
    std::vector<uint32_t> q = gadgetQualifiers(item(TextId));
    // Asks for at least three events, as the checks below index the first two and the last: the
    // click enters the field, the text changes it and Return commits it.
    ASSERT_GE(q.size(), 3u);
    EXPECT_EQ(q.front(), ZTQ_FieldEntered);
    EXPECT_EQ(q[1], ZTQ_FieldChanged);
    EXPECT_EQ(q.back(), ZTQ_FieldCommitted);
    // Return gives up the focus as well as committing.
    EXPECT_EQ(host()->focus, nullptr);
    // Typed characters stayed with the entry: no key events for them.
    for (const Seen &s : kinds(ZTEV_Key)) EXPECT_NE(s.code, uint32_t('c'));
}

TEST_F(WindowControls, DoubleClickSelectsAWordAndShiftArrowsExtend) {
    show();
    SetTextGadgetStateZT(TextId, "one two three");
    pump(30);
    ctl::Rect area = ctl::entryTextArea(*entry(TextId));
    ctl::Rect b = ctl::controlBounds(*control(TextId));
    // Measures the text up to and including the first letter of "two", so the pointer lands inside
    // the second word whatever the font's widths are. The difference of the two left edges turns
    // the control's text area into an offset from the gadget, which is what moveTo() and press()
    // take.
    long x = area.left - b.left + host()->measure->textWidth(ctl::Font::Standard, "one t", 5);
    moveTo(item(TextId), x, 5);
    press(item(TextId), x, 5, true);
    press(item(TextId), x, 5, false);
    // The second pair carries a click count of 2, which makes it a double click; the pair before
    // it is the ordinary first click.
    press(item(TextId), x, 5, true, SDL_BUTTON_LEFT, 2);
    press(item(TextId), x, 5, false, SDL_BUTTON_LEFT, 2);
    pump(30);
    EXPECT_EQ(ctl::entrySelectedText(*entry(TextId)), "two");
    // Each step extends the selection by one character from the end of the word: "two" becomes
    // "two " and then "two t".
    key(SDLK_RIGHT, KMOD_LSHIFT);
    key(SDLK_RIGHT, KMOD_LSHIFT);
    pump(30);
    EXPECT_EQ(ctl::entrySelectedText(*entry(TextId)), "two t");
}

TEST_F(WindowControls, TabMovesThroughTheGroupsEntriesAndShiftTabWraps) {
    show();
    click(item(TextId), 5, 5);
    pump(30);
    key(SDLK_TAB);
    pump(30);
    EXPECT_EQ(host()->focus, control(IntegerId));
    key(SDLK_TAB);
    pump(30);
    EXPECT_EQ(host()->focus, control(RealId));
    key(SDLK_TAB);
    pump(30);
    EXPECT_EQ(host()->focus, control(TextId));  // round again; the third group's entry is not in the ring
    key(SDLK_TAB, KMOD_LSHIFT);
    pump(30);
    EXPECT_EQ(host()->focus, control(RealId));
    // Each move committed the field that lost the focus.
    std::vector<uint32_t> q = gadgetQualifiers(item(TextId));
    EXPECT_NE(std::find(q.begin(), q.end(), uint32_t(ZTQ_FieldCommitted)), q.end());
}

TEST_F(WindowControls, IntegerFieldsFilterWhatIsTyped) {
    show();
    click(item(IntegerId), 5, 5);
    // Selects the initial "0", so that the first accepted character replaces it instead of being
    // added to it.
    key(SDLK_a, KMOD_LCTRL);
    pump(30);
    type("a");
    pump(30);
    EXPECT_EQ(entry(IntegerId)->text, "0");
    EXPECT_EQ(entry(IntegerId)->anchor, 0u);  // refused: the selection stays
    // A lone minus sign has to be accepted although it is not yet a number, or negative values
    // could not be typed from the left.
    type("-");
    type("17");
    pump(30);
    EXPECT_EQ(entry(IntegerId)->text, "-17");
    // The state follows the text while the field is still being edited, before Return commits it.
    EXPECT_EQ(item(IntegerId)->state, -17);
    key(SDLK_RETURN);
    pump(30);
    // States come back as unsigned long, so -17 is expected in its wrapped form. Widening it to
    // long before the cast keeps the sign.
    EXPECT_EQ(GetGadgetStateZT(item(IntegerId)), static_cast<unsigned long>(-17L));
}

TEST_F(WindowControls, ShortcutKeysStillBecomeKeyEvents) {
    show();
    click(item(TextId), 5, 5);
    pump(30);
    key(SDLK_F5);
    pump(30);
    bool sawF5 = false;
    // Function key codes follow one another, which makes F5 the code of F1 plus 4. The comparison
    // binds tighter than the assignment, so one match among the events is enough.
    for (const Seen &s : kinds(ZTEV_Key)) sawF5 |= s.code == ZTKEY_F1 + 4;
    EXPECT_TRUE(sawF5);
}

TEST_F(WindowControls, ClipboardCopyAndPasteGoThroughTheDesktop) {
    show();
    SDL_SetClipboardText("pasted");
    click(item(TextId), 5, 5);
    pump(30);
    key(SDLK_v, KMOD_LCTRL);
    pump(30);
    EXPECT_STREQ(item(TextId)->textBuffer, "pasted");
    key(SDLK_a, KMOD_LCTRL);
    // Cutting empties the field, which is why the "z" typed next ends up alone in it.
    key(SDLK_x, KMOD_LCTRL);
    type("z");
    pump(30);
    char *clip = SDL_GetClipboardText();
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip, "pasted");
    // SDL allocates the string it returns, and the caller has to release it with SDL_free.
    SDL_free(clip);
    EXPECT_STREQ(item(TextId)->textBuffer, "z");
}

TEST_F(WindowControls, ListClicksDragsKeysAndTheWheel) {
    show();
    ctl::ListBox *l = ctl::controlAs<ctl::ListBox>(control(ListId));
    ASSERT_NE(l, nullptr);
    ctl::Rect rows = ctl::listRowArea(*l);
    ctl::Rect b = ctl::controlBounds(*control(ListId));
    long rh = ctl::listRowHeight(*host()->measure, l->font);
    // Aims at the middle of the third row, relative to the gadget. With rows 16 pixels high it
    // lies 32 + 8 = 40 below the top of the row area. This holds only while the list is scrolled
    // to its top.
    long x = rows.left - b.left + 5, row2 = rows.top - b.top + rh * 2 + rh / 2;
    click(item(ListId), x, row2);
    pump(30);
    // Rows count from 0, so the third row gives state 2.
    EXPECT_EQ(item(ListId)->state, 2);
    EXPECT_EQ(gadgetQualifiers(item(ListId)).front(), uint32_t(ZTQ_FieldEntered));
    key(SDLK_DOWN);
    pump(30);
    EXPECT_EQ(item(ListId)->state, 3);
    key(SDLK_HOME);
    pump(30);
    // Home brings the list back to its top, which the row positions used for the drag below depend
    // on.
    EXPECT_EQ(l->top, 0);
    seen().clear();
    // Press on the second row and move to the third with the button held: the selection must
    // follow the pointer before the release.
    moveTo(item(ListId), x, row2 - rh);
    press(item(ListId), x, row2 - rh, true);
    moveTo(item(ListId), x, row2);
    pump(30);
    press(item(ListId), x, row2, false);
    pump(30);
    EXPECT_EQ(item(ListId)->state, 2);
    std::vector<uint32_t> q = gadgetQualifiers(item(ListId));
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q.back(), uint32_t(ZTQ_FieldChanged));  // the drag
    wheel(item(ListId), -1);
    pump(30);
    // One notch moves the list by three rows. Eight choices in four lines leave enough rows below
    // for the whole step.
    EXPECT_EQ(l->top, 3);
}

TEST_F(WindowControls, DropDownOpensAPopupWindowAndChoosesFromIt) {
    show();
    ctl::DropDown *d = ctl::controlAs<ctl::DropDown>(control(CycleId));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->selected, 0);
    click(item(CycleId), 10, 5);
    pump(30);
    ASSERT_TRUE(d->open);
    // An open drop-down captures the mouse for its popup, which is how the test gets hold of that
    // window.
    zt::platform::Window *popup = zt::platform::mouseCapture();
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(popup, window());
    EXPECT_EQ(zt::platform::windowKind(popup), zt::platform::WindowKind::Popup);
    EXPECT_TRUE(zt::platform::windowShown(popup));
    // Choose the third row, clicking in the popup window's own coordinates.
    long rh = ctl::listRowHeight(*host()->measure, d->font);
    // The popup's rows start one pixel down. With rows 16 pixels high, y is 1 + 32 + 8 = 41, the
    // middle of the third row, and choosing it gives state 3.
    long y = 1 + rh * 2 + rh / 2;
    zt::test::pushMotion(popup, 10, y);
    zt::test::pushButton(popup, 10, y, true);
    zt::test::pushButton(popup, 10, y, false);
    pump(40);
    EXPECT_FALSE(d->open);
    EXPECT_EQ(item(CycleId)->state, 3);
    // Choosing has to release the capture, or later mouse input would keep going to the closed
    // popup.
    EXPECT_EQ(zt::platform::mouseCapture(), nullptr);
    EXPECT_EQ(host()->focus, nullptr);
    ASSERT_FALSE(kinds(ZTEV_Gadget).empty());
}

TEST_F(WindowControls, DropDownClosesOnEscape) {
    show();
    ctl::DropDown *d = ctl::controlAs<ctl::DropDown>(control(CycleId));
    click(item(CycleId), 10, 5);
    pump(30);
    ASSERT_TRUE(d->open);
    // Moves the highlight to another row first, so that the unchanged state below shows Escape
    // discarding it.
    key(SDLK_DOWN);
    key(SDLK_ESCAPE);
    pump(30);
    EXPECT_FALSE(d->open);
    EXPECT_EQ(item(CycleId)->state, 1);
    EXPECT_EQ(zt::platform::mouseCapture(), nullptr);
}

TEST_F(WindowControls, CheckBoxTogglesByClickAndSpace) {
    show();
    click(item(CheckId), 5, 5);
    pump(30);
    EXPECT_EQ(GetGadgetStateZT(item(CheckId)), 1u);
    // The click has left the focus on the check box, so Space reaches it and toggles it back. Each
    // toggle raises one gadget event, two in all.
    key(SDLK_SPACE);
    pump(30);
    EXPECT_EQ(GetGadgetStateZT(item(CheckId)), 0u);
    EXPECT_EQ(kinds(ZTEV_Gadget).size(), 2u);
}

TEST_F(WindowControls, OwnerDrawnButtonsStillWorkAndTakeTheFocus) {
    show();
    click(item(TextId), 5, 5);
    pump(30);
    // Drops the event from entering the text field, so that its commit is the only one left to
    // find below.
    seen().clear();
    click(item(ButtonId), 5, 5);
    pump(30);
    EXPECT_EQ(host()->focus, control(ButtonId));
    // The click committed the entry and operated the button.
    EXPECT_EQ(gadgetQualifiers(item(TextId)), (std::vector<uint32_t>{ZTQ_FieldCommitted}));
    EXPECT_EQ(gadgetQualifiers(item(ButtonId)).size(), 1u);
    key(SDLK_SPACE);
    pump(30);
    EXPECT_EQ(gadgetQualifiers(item(ButtonId)).size(), 2u);
}

TEST_F(WindowControls, ControlsArePaintedIntoTheWindow) {
    show();
    SetTextGadgetStateZT(TextId, "WWWW");
    pump(40);
    ZTItem *t = item(TextId);
    // The sunken border's outer frame in pen 3 and the field behind the text.
    EXPECT_EQ(presentedAt(t, 0, 0), uint32_t(GetColorZT(ZTPenBase + 3)));
    EXPECT_EQ(presentedAt(t, t->width - 5, t->height / 2), uint32_t(ShadeColorZT(ZTPenBase + 1, 0.85)));
    long inked = 0;
    for (long x = 3; x < 40; ++x)
        for (long y = 3; y < t->height - 3; ++y) inked += presentedAt(t, x, y) != uint32_t(ShadeColorZT(ZTPenBase + 1, 0.85));
    EXPECT_GT(inked, 10);  // the text
    ItemEnabledZT(item(ListId), 0);
    pump(40);
    ZTItem *l = item(ListId);
    // The disabled colour is derived from the shaded field colour, so the shading has to be
    // applied first.
    EXPECT_EQ(presentedAt(l, l->width / 3, l->height - 5), uint32_t(DisableColorZT(ShadeColorZT(ZTPenBase + 1, 0.85))));
}

TEST_F(WindowControls, PopupPalettesFocusTheirFirstEntry) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *off = AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeStandard, "", ZTGA_Width, 100UL, TagDone);
    // Disabling the first entry shows that the popup passes over it and focuses the first one that
    // can be used.
    off->flags |= ZTIF_Disabled;
    AddGadgetZT(2, 0x0204, -1, ZTGadgetInteger, ZTSizeStandard, "", ZTGA_Width, 100UL, TagDone);
    EndGroupZT(1, 0, 0, "", TagDone);
    EXPECT_TRUE(EndPaletteZT(81, "Popup", TagDone));
    SetCurrentPaletteZT(81);
    EXPECT_TRUE(DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModePopup, ZTPA_NoPrefs, 1UL, TagDone));
    pump(30);
    ZTItem *second = FindItem2ZT(FindPaletteZT(81), 2);
    ctl::ControlHost *h = zt::gui::controlHostOf(second, false);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->focus, zt::gui::gadgetControl(*h, second));
    ASSERT_FALSE(kinds(ZTEV_Gadget).empty());
    // The focus given on opening counts as entering the field and raises the same event as a click
    // would.
    EXPECT_TRUE(kinds(ZTEV_Gadget).front().qualifiers & ZTQ_FieldEntered);
}

TEST_F(WindowControls, FixedPalettesFocusOnlyAFlaggedGadget) {
    show();
    EXPECT_EQ(host()->focus, nullptr);
    ClosePaletteZT(static_cast<unsigned short>(PaletteId));
    pump(20);
    InitPaletteZT();
    InitGroupZT();
    AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeStandard, "", ZTGA_Width, 100UL, TagDone);
    ZTItem *flagged = AddGadgetZT(2, 0x0204, -1, ZTGadgetText, ZTSizeStandard, "", ZTGA_Width, 100UL, TagDone);
    // The flag is set before the palette is ended and displayed, because the focus is expected as
    // soon as it is shown. The flagged entry is the second one, so taking the first by default
    // would fail.
    flagged->flags |= ZTIF_Focus;
    EndGroupZT(1, 0, 0, "", TagDone);
    EXPECT_TRUE(EndPaletteZT(82, "Flagged", TagDone));
    SetCurrentPaletteZT(82);
    EXPECT_TRUE(DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeFixed, ZTPA_NoPrefs, 1UL, TagDone));
    pump(30);
    ctl::ControlHost *h = zt::gui::controlHostOf(flagged, false);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->focus, zt::gui::gadgetControl(*h, flagged));
}

TEST_F(WindowControls, ClosingThePaletteFromAFieldsCallbackIsSafe) {
    show();
    reaction() = [](ZTEvent *e) {
        // Closes the palette from inside the commit event, while the entry is still handling the
        // Tab that caused it. Code that runs after the callback must not touch the palette, its
        // gadgets or their controls again.
        if (e->kind == ZTEV_Gadget && (e->qualifiers & ZTQ_FieldCommitted)) ClosePaletteZT(static_cast<unsigned short>(PaletteId));
    };
    click(item(TextId), 5, 5);
    pump(30);
    type("x");
    key(SDLK_TAB);
    pump(40);
    EXPECT_EQ(FindPaletteZT(PaletteId), nullptr);
    // reaction() hands out a reference, so the handler would otherwise stay installed after the
    // test body.
    reaction() = nullptr;
}

}  // namespace
