// The library's custom gadgets driven headless by injected SDL input: text
// box dragging, Ctrl-clicks and its entry field, the text view, the
// splitter, the tab strip, and the label's disabled look.
#include <string>

#include "gui/custom_gadgets/custom_gadgets.h"
#include "gui/custom_gadgets/text_box_scale.h"
#include "platform/controls.h"
#include "real_gui_fixture.h"
#include "zt_media.h"

namespace {

constexpr unsigned short PaletteId = 43;

// At width 108 the scale has a margin of 3 at the left and spans 100 pixels, so 50 of 100 sits at
// 3 + 50 = 53. The quadratic scale places a value by the square root of its fraction: sqrt(0.5) *
// 100 + 3 = 73.7, rounded to 74. Values outside the limits land on the nearer end.
TEST(TextBoxScale, PositionsAndValues) {
    ZTTextBoxData box{};
    box.minimum = 0;
    box.maximum = 100;
    box.step = 1;
    struct Case {
        uint32_t flags;
        double value;
        long x;
    } cases[] = {{0, 50, 53}, {ZTTB_Quadratic, 50, 74}, {0, 0, 3}, {0, 100, 103}, {ZTTB_Quadratic, 25, 53},
                 {0, 150, 103}, {0, -5, 3}};
    for (const Case &c : cases) {
        box.flags = c.flags;
        EXPECT_EQ(zt::gui::textBoxPositionOf(box, c.value, 108), c.x) << c.flags << " " << c.value;
    }
    box.flags = 0;
    EXPECT_DOUBLE_EQ(zt::gui::textBoxValueAt(box, 53, 108), 50.0);
    EXPECT_DOUBLE_EQ(zt::gui::textBoxValueAt(box, -20, 108), 0.0);
    EXPECT_DOUBLE_EQ(zt::gui::textBoxValueAt(box, 500, 108), 100.0);
    box.flags = ZTTB_Quadratic;
    // The way back squares the fraction: (53 - 3) / 100 = 0.5, and 0.5 * 0.5 * 100 = 25.
    EXPECT_DOUBLE_EQ(zt::gui::textBoxValueAt(box, 53, 108), 25.0);
    // An unlimited box has no range to scale by, so each pixel counts one step without a margin:
    // 10 * 0.5 = 5. The quadratic flag is still set here and has no effect.
    box.unlimited = 1;
    box.step = 0.5;
    EXPECT_DOUBLE_EQ(zt::gui::textBoxValueAt(box, 10, 108), 5.0);
    EXPECT_EQ(zt::gui::textBoxPositionOf(box, 5.0, 108), 10);
}

class CustomGadgets : public RealGui {
protected:
    // Runs add between the opening and closing of the palette's only group, so whatever it creates
    // lands there. The gadgets have their final positions and sizes only after the palette is
    // displayed, so tests read geometry after this returns.
    ZTPalette *show(const std::function<void()> &add, unsigned long mode = ZTModeFixed) {
        ZTPalette *p = InitPaletteZT();
        InitGroupZT();
        add();
        EndGroupZT(1, 0, 0, "", TagDone);
        EXPECT_TRUE(EndPaletteZT(PaletteId, "Gadgets", TagDone));
        SetCurrentPaletteZT(PaletteId);
        EXPECT_TRUE(DisplayPaletteZT(ZTPA_Mode, mode, ZTPA_NoPrefs, 1UL, ZTPA_X, 60UL, ZTPA_Y, 60UL, TagDone));
        pump(30);
        return p;
    }
    // The limits travel as addresses because a tag value is an unsigned long. They point at this
    // call's own parameters and are valid only until box returns. The default width of 108 gives
    // the 100 pixel span used in the scale test.
    ZTItem *box(double minimum, double maximum, unsigned long width = 108) {
        ZTItem *item = nullptr;
        show([&] {
            item = AddGadgetZT(9, 0, 0, ZTGadgetTextBox, ZTSizeStandard, "Gain", ZTGA_Width, width, ZTGA_Height,
                               24UL, ZTGA_RealMin, reinterpret_cast<unsigned long>(&minimum), ZTGA_RealMax,
                               reinterpret_cast<unsigned long>(&maximum), TagDone);
        });
        return item;
    }
    static ZTTextBoxData *record(ZTItem *item) { return static_cast<ZTTextBoxData *>(GetCustomStructZT(item)); }
    // A press at x, moves by dx pixels `steps` times, a release.
    void drag(ZTItem *item, long x, long dx, int steps, uint16_t mod = 0) {
        (void)mod;
        // The pointer is put on the gadget before the button goes down. All positions are relative
        // to the item, not to the window.
        moveTo(item, x, 10);
        press(item, x, 10, true);
        pump(10);
        for (int i = 1; i <= steps; ++i) {
            moveTo(item, x + i * dx, 10);
            // Pumping after each move lets the gadget handle it before the next one is sent.
            pump(5);
        }
        press(item, x + steps * dx, 10, false);
        pump(20);
    }
    // Gathers, in order, the field bits of every gadget event this item has sent since the test
    // began. Other qualifier bits are masked off, so a held Shift or Ctrl does not disturb exact
    // comparisons.
    std::vector<uint32_t> gadgetQualifiers(ZTItem *item) {
        std::vector<uint32_t> q;
        for (const Seen &s : kinds(ZTEV_Gadget))
            if (s.data == reinterpret_cast<unsigned long>(item))
                q.push_back(s.qualifiers & (ZTQ_FieldEntered | ZTQ_FieldChanged | ZTQ_FieldCommitted));
        return q;
    }
};

TEST_F(CustomGadgets, ABoxDraggedFarRightStopsAtItsMaximum) {
    ZTItem *item = box(0, 10);
    ASSERT_NE(record(item), nullptr);
    EXPECT_DOUBLE_EQ(record(item)->maximum, 10.0);
    // Ten moves of 4 pixels take the pointer 40 to the right, which is more than the range of 0 to
    // 10 absorbs, so the value stays at 10 while the pointer goes on.
    drag(item, 20, 4, 10);
    EXPECT_DOUBLE_EQ(item->realValue, 10.0);
    EXPECT_EQ(item->state, 10);
    std::vector<uint32_t> q = gadgetQualifiers(item);
    // The number of changes in between is not fixed, so only the first two events and the last are
    // checked. The assertion also guards the indexing below.
    ASSERT_GE(q.size(), 3u);
    EXPECT_EQ(q.front(), ZTQ_FieldEntered) << "the first change of the press";
    EXPECT_EQ(q[1], ZTQ_FieldChanged);
    EXPECT_EQ(q.back(), ZTQ_FieldCommitted) << "the release";
    EXPECT_EQ(record(item)->changed, 1);
}

// While dragging, the value is worked out from the value at the press and the whole distance
// moved, not from the previous result. That is why returning to x = 50 restores exactly 3,
// although 3 is no multiple of ten.
TEST_F(CustomGadgets, ShiftDragsInTensAndNeverCrossTheStart) {
    ZTItem *item = box(-100, 100);
    SetGadgetStateZT(item, 3.0);
    // Shift is held through a real key event and let go only after the button, so the whole drag
    // including its release runs with it down.
    zt::test::pushKey(nativeOfItem(item), SDLK_LSHIFT, KMOD_LSHIFT, true);
    pump(10);
    moveTo(item, 50, 10);
    press(item, 50, 10, true);
    pump(10);
    std::vector<double> values;
    for (long x : {51, 52, 51, 50, 49}) {
        moveTo(item, x, 10);
        pump(10);
        values.push_back(item->realValue);
    }
    press(item, 49, 10, false);
    zt::test::pushKey(nativeOfItem(item), SDLK_LSHIFT, 0, false);
    pump(20);
    // +1 step of 10: 13 rounds to 10; +2: 20; back to +1: 10; to 0 steps: 3;
    // -1: -7 rounds to -10.
    EXPECT_EQ(values, (std::vector<double>{10, 20, 10, 3, -10}));
}

// With Ctrl held, a click in the right half raises the value by a step and one in the left half
// lowers it. The first click meets the maximum and is silent; the second gives 10 - 1 = 9 and
// sends a single committed event, without an entered one before it.
TEST_F(CustomGadgets, CtrlClicksStepWithinTheLimits) {
    ZTItem *item = box(0, 10);
    SetGadgetStateZT(item, 10.0);
    zt::platform::Window *w = nativeOfItem(item);
    zt::test::pushKey(w, SDLK_LCTRL, KMOD_LCTRL, true);
    click(item, 90, 10);  // right half at the maximum
    pump(20);
    EXPECT_DOUBLE_EQ(item->realValue, 10.0);
    EXPECT_TRUE(gadgetQualifiers(item).empty()) << "no change, no event";
    click(item, 10, 10);  // left half
    pump(20);
    zt::test::pushKey(w, SDLK_LCTRL, 0, false);
    pump(10);
    EXPECT_DOUBLE_EQ(item->realValue, 9.0);
    EXPECT_EQ(gadgetQualifiers(item), (std::vector<uint32_t>{ZTQ_FieldCommitted}));
    // 8899 is the id of the palette that holds a text box's entry field, so finding none means
    // that no entry is open.
    EXPECT_EQ(FindPaletteZT(uint16_t(8899)), nullptr) << "a Ctrl-click arms no entry field";
}

// A click only arms the entry, and it opens some ticks later. This leaves time for a second press,
// which may turn out to be a double click.
TEST_F(CustomGadgets, ASingleClickOpensTheEntryThreeTicksLater) {
    ZTItem *item = box(0, 100);
    click(item, 30, 10);
    pump(30);
    ASSERT_EQ(FindPaletteZT(uint16_t(8899)), nullptr) << "not before the ticks";
    EXPECT_TRUE(record(item)->armed);
    moveTo(item, 30, 10);
    press(item, 30, 10, true);  // a press before then cancels it
    pump(10);
    EXPECT_FALSE(record(item)->armed);
    // Releasing the second click arms the entry again, which is why it does open in the wait
    // below.
    press(item, 30, 10, false);
    pump(10);
    pump(600, [] { return FindPaletteZT(uint16_t(8899)) != nullptr; });
    ZTPalette *entry = FindPaletteZT(uint16_t(8899));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(record(item)->entryOpen);
    EXPECT_EQ(FindItem2ZT(entry, 1)->type, ZTGadgetReal);
    // The entry's field points back to its box, which is how an entry can be matched to the box it
    // edits.
    EXPECT_EQ(FindItem2ZT(entry, 1)->customData2, item);
}

// A time box takes its entry as text, so a leading sign can mean an offset: from 100, "+5" gives
// 105 and "-5" gives 95, while a plain "40" replaces the value. Each round first opens the entry
// and leaves it with Escape, which must keep 100, then opens it again and confirms with Return.
TEST_F(CustomGadgets, TimeEntriesAddAndSubtract) {
    ZTItem *item = box(0, 100000);
    ZTTextBoxData *b = record(item);
    // The record is switched to time before any entry opens, because the kind of field is chosen
    // at opening.
    b->time = 1;
    b->rate = 25;
    b->units = ZTUnitsFrames;
    for (auto [typed, expected] : {std::pair<const char *, double>{"+5", 105}, {"-5", 95}, {"40", 40}}) {
        SetGadgetStateZT(item, 100.0);
        zt::gui::openTextBoxEntry(item);
        pump(20);
        ZTPalette *entry = FindPaletteZT(uint16_t(8899));
        ASSERT_NE(entry, nullptr);
        ZTItem *field = FindItem2ZT(entry, 1);
        ASSERT_EQ(field->type, ZTGadgetText);
        EXPECT_STREQ(field->textBuffer, "100");
        // Written straight into the buffer so that Escape has a changed text to discard.
        std::strcpy(field->textBuffer, typed);
        zt::platform::Window *w = zt::gui::nativeOf(entry->window);
        zt::test::pushKey(w, SDLK_ESCAPE, 0, true);  // taken by nothing else: closes without taking
        pump(20);
        EXPECT_EQ(FindPaletteZT(uint16_t(8899)), nullptr);
        EXPECT_DOUBLE_EQ(item->realValue, 100.0);
        zt::gui::openTextBoxEntry(item);
        pump(20);
        // Escape closed the first entry, so its palette and field pointers must not be used again
        // and both are looked up anew.
        entry = FindPaletteZT(uint16_t(8899));
        ASSERT_NE(entry, nullptr);
        field = FindItem2ZT(entry, 1);
        // The call below names the field by its id alone, which is looked up in the current
        // palette, so the entry has to be current first.
        SetCurrentPaletteZT(entry);
        SetTextGadgetStateZT(1UL, typed);
        zt::test::pushKey(zt::gui::nativeOf(entry->window), SDLK_RETURN, 0, true);
        zt::test::pushKey(zt::gui::nativeOf(entry->window), SDLK_RETURN, 0, false);
        pump(30);
        EXPECT_EQ(FindPaletteZT(uint16_t(8899)), nullptr) << typed;
        EXPECT_DOUBLE_EQ(item->realValue, expected) << typed;
        EXPECT_FALSE(record(item)->entryOpen);
    }
}

TEST_F(CustomGadgets, ADoubleClickOpensTheCalculatorOnTheBox) {
    ZTItem *item = box(0, 100);
    SetGadgetStateZT(item, 20.0);
    moveTo(item, 30, 10);
    press(item, 30, 10, true);
    press(item, 30, 10, false);
    // The trailing 2 is the click count, and it is what marks this press as the second of a double
    // click.
    press(item, 30, 10, true, SDL_BUTTON_LEFT, 2);
    press(item, 30, 10, false, SDL_BUTTON_LEFT, 2);
    // Typed into the calculator once it is open: 20 * 3 = 60, then 500 is clamped on confirmation.
    for (SDL_Keycode k : {SDLK_ASTERISK, SDLK_3, SDLK_RETURN, SDLK_RETURN}) {
        // These keys are queued before the pump because the calculator runs modally from within
        // event handling. It starts from the box's 20; the first Return computes 20 * 3 and the
        // second confirms.
        zt::test::pushKey(nullptr, k, 0, true);
        if (k != SDLK_RETURN) zt::test::pushText(nullptr, k == SDLK_ASTERISK ? "*" : "3");
        zt::test::pushKey(nullptr, k, 0, false);
    }
    // The box keeps 20 until the calculator is confirmed, so a change of value marks the end of
    // the wait.
    pump(200, [&] { return item->realValue != 20.0; });
    EXPECT_DOUBLE_EQ(item->realValue, 60.0);
    EXPECT_EQ(gadgetQualifiers(item).back(), ZTQ_FieldCommitted);
    EXPECT_FALSE(record(item)->armed) << "the double click armed no entry field";
}

// Tab confirms the entry and moves on: the first box takes 250 limited to its maximum of 100, the
// button in between is passed over, and the entry opens on the second box.
TEST_F(CustomGadgets, TabTakesTheEntryToTheNextBox) {
    // The tags hold the addresses of these limits, so they are declared outside the lambda.
    double lo = 0, hi = 100;
    ZTItem *first = nullptr, *second = nullptr;
    show([&] {
        first = AddGadgetZT(9, 0, 0, ZTGadgetTextBox, ZTSizeStandard, "A", ZTGA_Width, 100UL, ZTGA_Height, 24UL,
                            ZTGA_RealMin, reinterpret_cast<unsigned long>(&lo), ZTGA_RealMax,
                            reinterpret_cast<unsigned long>(&hi), TagDone);
        AddGadgetZT(10, ZTPL_RightOf, -1, ZTGadgetButton, ZTSizeStandard, "Skip", TagDone);
        second = AddGadgetZT(11, ZTPL_RightOf, -1, ZTGadgetTextBox, ZTSizeStandard, "B", ZTGA_Width, 100UL,
                             ZTGA_Height, 24UL, ZTGA_RealMin, reinterpret_cast<unsigned long>(&lo), ZTGA_RealMax,
                             reinterpret_cast<unsigned long>(&hi), TagDone);
    });
    zt::gui::openTextBoxEntry(first);
    pump(20);
    ZTPalette *entry = FindPaletteZT(uint16_t(8899));
    ASSERT_NE(entry, nullptr);
    SetCurrentPaletteZT(entry);
    SetGadgetStateZT(1UL, 250.0);  // beyond the box's maximum
    zt::test::pushKey(zt::gui::nativeOf(entry->window), SDLK_TAB, 0, true);
    zt::test::pushKey(zt::gui::nativeOf(entry->window), SDLK_TAB, 0, false);
    pump(40);
    EXPECT_DOUBLE_EQ(first->realValue, 100.0);
    EXPECT_FALSE(record(first)->entryOpen);
    EXPECT_TRUE(record(second)->entryOpen);
    ASSERT_NE(FindPaletteZT(uint16_t(8899)), nullptr);
    // Both entries use the same palette id, so only the back pointer proves that this one belongs
    // to the second box.
    EXPECT_EQ(FindItem2ZT(FindPaletteZT(uint16_t(8899)), 1)->customData2, second);
}

// The view and its scroller keep one shared position, the index of the top line. Each step below
// moves it from one side and checks that the other follows.
TEST_F(CustomGadgets, TheTextViewWrapsScrollsAndCopies) {
    std::string text;
    for (int i = 0; i < 60; ++i) text += "Line " + std::to_string(i) + "\n";
    // The last line has no newline, so the text has 60 + 1 = 61 lines, all short enough not to
    // wrap at this width.
    text += "last";
    ZTItem *view = nullptr;
    ZTItem *bar = nullptr;
    show([&] {
        // The 17 is the id of the scroller that belongs to this view. The scroller is created only
        // after it, so the link is made by number and not by pointer.
        view = AddGadgetZT(16, 0, 0, ZTGadgetTextView, ZTSizeStandard, "", ZTGA_Width, 200UL, ZTGA_Height, 304UL,
                           ZTGA_UserData, reinterpret_cast<unsigned long>(text.c_str()), ZTGA_CustomData2, 17UL,
                           TagDone);
        bar = AddGadgetZT(17, ZTPL_RightOf | ZTPL_AlignTop, -1, ZTGadgetVScroller, ZTSizeStandard, "", ZTGA_Height,
                          304UL, TagDone);
    });
    long visible = 0, lineHeight = 0;
    long lines = zt::gui::textViewLines(view, &visible, &lineHeight);
    EXPECT_EQ(lines, 61);
    ASSERT_GT(lineHeight, 0);
    // Two pixels at the top and two at the bottom are not available for text. The integer division
    // leaves out a line that fits only in part.
    EXPECT_EQ(visible, (304 - 4) / lineHeight);
    EXPECT_EQ(long(bar->page), visible);
    EXPECT_EQ(bar->maximum, 61);
    // The scroller moves the view; the wheel moves both.
    SetGadgetStateZT(bar, 10.0);
    EXPECT_EQ(view->state, 10);
    moveTo(view, 20, 20);
    pump(10);
    zt::test::pushWheel(nativeOfItem(view), -1);
    pump(20);
    // One wheel notch down moves three lines: 10 + 3 = 13.
    EXPECT_EQ(view->state, 13);
    EXPECT_EQ(bar->state, 13);
    // The same text changes nothing; another one starts at the top.
    SetTextBoxGadgetStateZT(view, text.data());
    EXPECT_EQ(view->state, 13);
    // A drag over three lines selects them and puts them on the clipboard.
    moveTo(view, 20, 2 + lineHeight / 2);
    press(view, 20, 2 + lineHeight / 2, true);
    pump(10);
    moveTo(view, 20, 2 + 2 * lineHeight + lineHeight / 2);
    pump(10);
    press(view, 20, 2 + 2 * lineHeight + lineHeight / 2, false);
    pump(20);
    // Whole lines are selected although both ends of the drag lie at x = 20, and no newline
    // follows the last one.
    EXPECT_EQ(zt::gui::textViewSelection(view), "Line 13\nLine 14\nLine 15");
    std::string copied;
    ASSERT_TRUE(zt::controls::clipboardText(&copied));
    EXPECT_EQ(copied, "Line 13\nLine 14\nLine 15");
    char other[] = "short";
    SetTextBoxGadgetStateZT(view, other);
    EXPECT_EQ(view->state, 0);
    EXPECT_EQ(zt::gui::textViewLines(view, nullptr, nullptr), 1);
    EXPECT_EQ(bar->maximum, 1);
}

// The bar takes width from the gadgets on one side and gives it to those on the other, so the sum
// of both stays the same. A side stops shrinking at its minimum width, here 40.
TEST_F(CustomGadgets, TheSplitterMovesRoomWithinTheMinimums) {
    // Each side is a list of item ids ended by 0. The tags carry only the address of the list.
    static const uint32_t left[] = {21, 0}, right[] = {22, 0};
    ZTItem *a = nullptr, *b = nullptr, *bar = nullptr;
    show([&] {
        a = AddGadgetZT(21, 0, 0, ZTGadgetButton, ZTSizeStandard, "A", ZTGA_Width, 100UL, ZTGA_Height, 40UL,
                        ZTGA_StretchWidth, 0UL, ZTGA_MinWidth, 40UL, TagDone);
        bar = AddGadgetZT(20, ZTPL_RightOf | ZTPL_AlignTop, -1, ZTGadgetSplitter, ZTSizeStandard, "", ZTGA_Height,
                          40UL, ZTGA_UserData, reinterpret_cast<unsigned long>(left), ZTGA_CustomData2,
                          reinterpret_cast<unsigned long>(right), TagDone);
        b = AddGadgetZT(22, ZTPL_RightOf | ZTPL_AlignTop, -1, ZTGadgetButton, ZTSizeStandard, "B", ZTGA_Width, 100UL,
                        ZTGA_Height, 40UL, ZTGA_StretchWidth, 0UL, ZTGA_MinWidth, 40UL, TagDone);
    });
    EXPECT_EQ(bar->cursor, 1190) << "a vertical bar";
    // The widths are read after the layout, since later checks compare with what the gadgets
    // really got and not with the 100 asked for.
    int32_t wa = a->width, wb = b->width;
    moveTo(bar, 2, 20);
    press(bar, 2, 20, true);
    pump(10);
    // The pointer goes 30 to the right and 2 down; a vertical bar uses only the sideways part.
    moveTo(bar, 32, 22);
    pump(10);
    press(bar, 32, 22, false);
    pump(20);
    EXPECT_EQ(a->width, wa + 30);
    EXPECT_EQ(b->width, wb - 30);
    EXPECT_EQ(bar->x, a->x + a->width + 2) << "laid out again";
    // Far to the right: B keeps its minimum width.
    int32_t total = a->width + b->width;
    // The bar has moved with the first drag. Positions are relative to the item, so the same 2, 20
    // still hits it.
    moveTo(bar, 2, 20);
    press(bar, 2, 20, true);
    pump(10);
    moveTo(bar, 400, 20);
    pump(10);
    press(bar, 400, 20, false);
    pump(20);
    EXPECT_EQ(b->width, 40);
    EXPECT_EQ(a->width + b->width, total);
    std::vector<uint32_t> q = gadgetQualifiers(bar);
    // Each drag reports its start and its release, with no changed events in between, and the two
    // drags together give four entries.
    EXPECT_EQ(q, (std::vector<uint32_t>{ZTQ_FieldEntered, ZTQ_FieldCommitted, ZTQ_FieldEntered, ZTQ_FieldCommitted}));
    // The arrow keys over the bar move it too.
    moveTo(bar, 2, 20);
    pump(10);
    zt::test::pushKey(nativeOfItem(bar), SDLK_LEFT, 0, true);
    zt::test::pushKey(nativeOfItem(bar), SDLK_LEFT, 0, false);
    pump(30);
    // Left moves the bar by 4 pixels, which B gains: 40 + 4 = 44.
    EXPECT_EQ(b->width, 44);
}

// The label has no text, so the pixel at 2, 2 shows its plain background. The mask drops the top
// byte, leaving only the colour to compare. The disabled look is that same colour passed through
// DisableColorZT.
TEST_F(CustomGadgets, LabelsShowTheirDisabledLook) {
    ZTItem *label = nullptr;
    show([&] {
        label = AddGadgetZT(30, 0, 0, ZTGadgetLabel, ZTSizeStandard, "", ZTGA_Width, 80UL, ZTGA_Height, 20UL,
                            TagDone);
    });
    pump(20);
    uint32_t on = presentedAt(label, 2, 2) & 0xFFFFFF;
    EXPECT_EQ(on, GetColorZT(ZTPenBase + 14) & 0xFFFFFF);
    ItemEnabledZT(label, 0);
    pump(20);
    EXPECT_EQ(presentedAt(label, 2, 2) & 0xFFFFFF, DisableColorZT(GetColorZT(ZTPenBase + 14)) & 0xFFFFFF);
}

// Two palettes share one window and each has a tab strip gadget of its own, so the strip has to be
// fetched again whenever the other palette is shown. The test switches by click, switches back by
// key, and then undocks a tab by double click, first refused and then allowed.
TEST_F(CustomGadgets, TabStripsSwitchByClickAndKeys) {
    // With share at 0 the palette gets its own window; otherwise it joins the window of the
    // palette with that id. It joins without being activated, so the first palette stays the shown
    // one.
    auto floater = [](unsigned short id, const char *title, unsigned long share) {
        InitPaletteZT();
        InitGroupZT();
        AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeStandard, "Here", ZTGA_Width, 300UL, TagDone);
        EndGroupZT(1, 0, 0, "", TagDone);
        EndPaletteZT(id, title, TagDone);
        SetCurrentPaletteZT(id);
        if (share)
            DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeFloater, ZTPA_SharePalette, share, ZTPA_Activate, 0UL,
                             ZTPA_NoPrefs, 1UL, TagDone);
        else
            DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeFloater, ZTPA_NoPrefs, 1UL, ZTPA_X, 50UL, ZTPA_Y, 50UL,
                             TagDone);
    };
    floater(51, "First", 0);
    floater(52, "Second palette", 51);
    pump(30);
    ZTPalette *one = FindPaletteZT(uint16_t(51)), *two = FindPaletteZT(uint16_t(52));
    ASSERT_TRUE(one && two);
    ASSERT_EQ(one->window, two->window);
    ZTWindow *w = one->window;
    EXPECT_EQ(w->shownPalette, one);
    std::vector<zt::gui::TabGeometry> tabs = zt::gui::tabStripTabs(w, nullptr);
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0].x, 6);
    EXPECT_EQ(tabs[1].x, tabs[0].x + tabs[0].width - 10) << "tabs overlap by 10";
    ZTItem *strip = nullptr;
    for (ZTGroup *g = reinterpret_cast<ZTGroup *>(one->groups.head); g->node.succ;
         g = reinterpret_cast<ZTGroup *>(g->node.succ))
        if (g->flags & ZTGF_TabStrip) strip = reinterpret_cast<ZTItem *>(g->items.head);
    // The walk above ends at the node without a successor, which is the end marker of the list and
    // not a group. The strip is the first item of the group flagged for it.
    ASSERT_NE(strip, nullptr);
    ZTRectT<long> area = zt::gui::itemArea(strip);
    // Tab positions count from the window and click positions from the item, so the strip's own x
    // is taken off. The middle of the tab keeps clear of the 10 pixels it shares with its
    // neighbour.
    long tx = tabs[1].x + tabs[1].width / 2 - area.x, ty = 6;
    click(strip, tx, ty);
    pump(30);
    EXPECT_EQ(w->shownPalette, two);
    // The strip of the palette shown now takes the arrow keys under the pointer.
    for (ZTGroup *g = reinterpret_cast<ZTGroup *>(two->groups.head); g->node.succ;
         g = reinterpret_cast<ZTGroup *>(g->node.succ))
        if (g->flags & ZTGF_TabStrip) strip = reinterpret_cast<ZTItem *>(g->items.head);
    moveTo(strip, 10, 6);
    pump(10);
    zt::test::pushKey(nativeOfItem(strip), SDLK_LEFT, 0, true);
    zt::test::pushKey(nativeOfItem(strip), SDLK_LEFT, 0, false);
    pump(30);
    EXPECT_EQ(w->shownPalette, one);
    // A double click on a tab gives its palette a window of its own, unless it may not be dragged.
    strip = nullptr;
    for (ZTGroup *g = reinterpret_cast<ZTGroup *>(one->groups.head); g->node.succ;
         g = reinterpret_cast<ZTGroup *>(g->node.succ))
        if (g->flags & ZTGF_TabStrip) strip = reinterpret_cast<ZTItem *>(g->items.head);
    ASSERT_NE(strip, nullptr);
    // With this flag set, the strip offers no drag cursor and the double click leaves both
    // palettes in the same window.
    one->flags |= ZTPF_NoDrag;
    tabs = zt::gui::tabStripTabs(w, nullptr);
    long ox = tabs[0].x + 8 - zt::gui::itemArea(strip).x;
    moveTo(strip, ox, 6);
    pump(10);
    // A further move of one pixel gives the strip a fresh motion event from which to choose its
    // cursor.
    moveTo(strip, ox + 1, 6);
    pump(10);
    EXPECT_EQ(strip->cursor, 0) << "no drag cursor";
    press(strip, ox, 6, true);
    press(strip, ox, 6, false);
    press(strip, ox, 6, true, SDL_BUTTON_LEFT, 2);
    press(strip, ox, 6, false, SDL_BUTTON_LEFT, 2);
    pump(30);
    EXPECT_EQ(one->window, two->window) << "cannot be dragged out";
    // The same moves and clicks are repeated with the flag cleared, so the different outcome is
    // due to the flag alone.
    one->flags &= ~ZTPF_NoDrag;
    moveTo(strip, ox + 2, 6);
    pump(10);
    EXPECT_EQ(strip->cursor, 1070);
    press(strip, ox, 6, true);
    press(strip, ox, 6, false);
    press(strip, ox, 6, true, SDL_BUTTON_LEFT, 2);
    press(strip, ox, 6, false, SDL_BUTTON_LEFT, 2);
    pump(30);
    EXPECT_NE(one->window, two->window) << "undocked into a window of its own";
    // The window that lost the first palette must go on to show the one left in it.
    EXPECT_EQ(two->window->shownPalette, two);
}

// The tab layout is computed from a bare window record and four titled palettes; nothing is
// displayed. Missing room is shared out evenly: 90 pixels over the three gaps between four tabs
// move them by 0, 30, 60 and 90.
TEST_F(CustomGadgets, TabsMoveLeftWhenTheyDoNotFit) {
    ZTWindow w{};
    NewList(&w.palettes);
    ZTPalette p[4]{};
    const char *titles[] = {"Alpha palette", "Beta palette", "Gamma palette", "Delta palette"};
    for (int i = 0; i < 4; ++i) {
        p[i].title = const_cast<char *>(titles[i]);
        AddTail(&w.palettes, &p[i].node);
    }
    // Wide enough for every tab to keep its natural place, which gives the positions to compare
    // with.
    w.width = 100000;
    std::vector<zt::gui::TabGeometry> wide = zt::gui::tabStripTabs(&w, nullptr);
    long total = 0;
    // Each tab adds its width less the 10 pixels it overlaps.
    for (auto &t : wide) total += t.width - 10;
    w.width = int32_t(total + 20 - 90);  // 90 pixels short
    std::vector<zt::gui::TabGeometry> narrow = zt::gui::tabStripTabs(&w, nullptr);
    ASSERT_EQ(narrow.size(), 4u);
    EXPECT_EQ(narrow[0].x, wide[0].x);
    EXPECT_EQ(narrow[1].x, wide[1].x - 30);
    EXPECT_EQ(narrow[3].x, wide[3].x - 90) << "the last tab moves by the whole excess";
    EXPECT_TRUE(zt::gui::tabHit(narrow[0], narrow[0].x + 2, 5));
    // At the same x, y = 5 hits and y = 1 does not, so the tab does not reach the top of the strip
    // there.
    EXPECT_FALSE(zt::gui::tabHit(narrow[0], narrow[0].x + 2, 1));
}

}  // namespace
