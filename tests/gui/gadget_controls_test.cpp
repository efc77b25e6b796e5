// Gadgets shown by the control set: typing, focus and commits in entry
// fields with their qualifiers, list and drop-down states, check boxes and
// buttons from the keyboard, and the update rules of UpdateGadgetZT.
#include <string>
#include <vector>

#include "gui/gadgets/gadget_controls.h"
#include "gui/gadgets/item_internal.h"
#include "gui_fixture.h"
#include "tests/platform/control_input.h"
#include "tests/platform/control_painter.h"

namespace ctl = zt::controls;
using zt::gui::gadgetControl;
using zt::test::mouseAt;
using zt::test::parseKey;

namespace {

// One callback as the tests see it, cut down to the gadget's id and three qualifier bits, so a
// whole sequence of events can be compared with one EXPECT_EQ.
struct GadgetEvent {
    uint16_t id;
    uint32_t qualifiers;  // only the entered, changed and committed bits
    bool operator==(const GadgetEvent &) const = default;
};

// GoogleTest prints mismatches through this operator. The qualifiers are bits and so go out in
// hex; the switch back to decimal keeps numbers written later to the same stream readable.
std::ostream &operator<<(std::ostream &os, const GadgetEvent &e) {
    return os << "{" << e.id << ", 0x" << std::hex << e.qualifiers << std::dec << "}";
}

// The gadget callback is a plain function without a context argument, so its records go through
// this shared list. It outlives a single test, which is why SetUp clears it.
std::vector<GadgetEvent> &gadgetEvents() {
    static std::vector<GadgetEvent> events;
    return events;
}

// Mouse function given to the gadgets under test. For gadget events e->data carries the item's
// address as an integer; other kinds are dropped before that cast is made.
void recordGadget(ZTEvent *e) {
    if (e->kind != ZTEV_Gadget) return;
    auto *item = reinterpret_cast<ZTItem *>(e->data);
    // An event with none of the three bits is stored with qualifiers 0. That is how list
    // selections, check boxes and buttons come to be expected as {id, 0}.
    gadgetEvents().push_back({uint16_t(item->node.id), e->qualifiers & (ZTQ_FieldEntered | ZTQ_FieldChanged |
                                                                         ZTQ_FieldCommitted)});
}

// Tag values travel as unsigned long, so the callback's address is converted once here and passed
// after ZTGA_MouseFunc.
const unsigned long Recorder = reinterpret_cast<unsigned long>(&recordGadget);

// Joins a palette to a control host. A test adds gadgets to an open group, calls show(), sends
// input through the host and then reads what was raised with events().
class GadgetControls : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        gadgetEvents().clear();
        // Set before any control exists, because the tests compute click positions and row heights
        // from the same measure.
        host.measure = &measure;
    }
    void TearDown() override {
        // The controls were made for palette items, so they go before the base fixture is torn
        // down.
        host.controls.clear();
        GuiTest::TearDown();
    }

    // Shows the palette and gives every gadget with a control its control.
    ZTPalette *show() {
        // Closes the group and the palette that the test left open, so gadgets must be added
        // before show() is called.
        EndGroupZT(1, 0, 0, "", TagDone);
        EndPaletteZT(60, "Controls", TagDone);
        SetCurrentPaletteZT(static_cast<unsigned short>(60));
        EXPECT_TRUE(DisplayPaletteZT(TagDone));
        ZTPalette *p = FindPaletteZT(static_cast<unsigned short>(60));
        // The lists end in a sentinel node whose succ is null. The loops stop on it without
        // treating it as a group or item, and an empty list gives no pass at all.
        for (Node *g = p->groups.head; g->succ; g = g->succ) {
            auto *group = reinterpret_cast<ZTGroup *>(g);
            for (Node *n = group->items.head; n->succ; n = n->succ) {
                auto *item = reinterpret_cast<ZTItem *>(n);
                // Item positions count from the group's content and that from the palette's
                // origin. With origin 12, content 12 and item x 88, the control's left edge is
                // 112.
                long x = p->originX + group->content.x + item->x, y = p->originY + group->content.y + item->y;
                // Each item is offered, whatever its type. Those that draw themselves simply end
                // up without a control, so no result is checked here.
                zt::gui::createGadgetControl(host, item, ctl::Rect{x, y, x + item->width, y + item->height});
            }
        }
        return p;
    }
    // Callbacks run when the queued notifications are delivered, not at the moment of the input.
    // The swap then empties the shared list, so each call returns what came since the last one;
    // calling it and ignoring the result discards events a test does not care about.
    std::vector<GadgetEvent> events() {
        zt::gui::deliverControlNotifications(host);
        std::vector<GadgetEvent> seen;
        seen.swap(gadgetEvents());
        return seen;
    }
    void type(const char *text) { ctl::hostText(host, text, now); }
    void key(const char *name) {
        auto k = parseKey(name);
        ctl::hostKey(host, k.code, k.qualifiers, now);
    }
    // Null for an item that has no control; click() and entry() dereference the result and so need
    // an item that got one.
    ctl::Control *control(ZTItem *item) { return gadgetControl(host, item); }
    // The offsets count from the control's top left corner. Press and release happen at the same
    // point with no move between them, so this can never become a drag.
    void click(ZTItem *item, long dx, long dy, int clicks = 1) {
        ctl::Rect b = ctl::controlBounds(*control(item));
        ctl::hostMouseDown(host, mouseAt(b.left + dx, b.top + dy, clicks, now));
        ctl::hostMouseUp(host, mouseAt(b.left + dx, b.top + dy, clicks, now));
    }
    // For text, integer and real fields; on another kind of control there is no entry to refer to.
    ctl::Entry &entry(ZTItem *item) { return *ctl::controlAs<ctl::Entry>(control(item)); }

    // Declared before the host, which keeps a pointer to it: members are destroyed in reverse
    // order, so the host goes first.
    zt::test::FixedMeasure measure;
    ctl::ControlHost host;
    uint32_t now = 5000;
};

TEST_F(GadgetControls, TypingIntoATextFieldRaisesChangesAndReturnCommits) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *t = AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeThird, "", ZTGA_MouseFunc, Recorder, TagDone);
    show();
    ctl::hostSetFocus(host, control(t), now);
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, ZTQ_FieldEntered}}));
    // Two characters in three bytes, typed in one call, raise a single change.
    type("h\xC3\xA9");
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, ZTQ_FieldChanged}}));
    EXPECT_STREQ(t->textBuffer, "h\xC3\xA9");
    type("!");
    key("Return");
    // The typed character is reported before the commit, so a callback hears of the last change
    // while the field is still being edited.
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, ZTQ_FieldChanged}, {1, ZTQ_FieldCommitted}}));
    EXPECT_STREQ(reinterpret_cast<char *>(GetGadgetStateZT(t)), "h\xC3\xA9!");
    // Return does more than commit: it also takes the focus out of the field.
    EXPECT_EQ(host.focus, nullptr);
}

TEST_F(GadgetControls, TextFieldKeepsItsMaximumLength) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *t = AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeThird, "", ZTGA_MaxChars, 5ul, ZTGA_MouseFunc, Recorder, TagDone);
    show();
    ctl::hostSetFocus(host, control(t), now);
    events();
    type("abcdefgh");
    // Eight characters are offered and five fit. The part that fits is kept and reported as one
    // change, rather than the whole input being refused.
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, ZTQ_FieldChanged}}));
    EXPECT_STREQ(t->textBuffer, "abcde");
    EXPECT_EQ(entry(t).text, "abcde");
    type("x");
    EXPECT_TRUE(events().empty());  // refused: nothing raised
}

TEST_F(GadgetControls, IntegerFieldRefusesLettersAndTakesMinus) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *n = AddGadgetZT(1, 0, 0, ZTGadgetInteger, ZTSizeThird, "", ZTGA_MouseFunc, Recorder, TagDone);
    show();
    ctl::hostSetFocus(host, control(n), now);
    events();
    // A new integer field shows "0", and entering it selects that text. A refused letter must not
    // disturb the selection, or the minus typed next would be added to the 0 instead of replacing
    // it.
    type("a");
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(entry(n).text, "0");  // still selected whole
    type("-");
    EXPECT_EQ(entry(n).text, "-");
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, ZTQ_FieldChanged}}));
    type("42");
    events();
    // The state comes back as unsigned long, so a negative value is compared in its sign-extended
    // form.
    EXPECT_EQ(GetGadgetStateZT(n), static_cast<unsigned long>(-42L));
    EXPECT_EQ(n->state, -42);
}

TEST_F(GadgetControls, RealFieldReadsItsValue) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *r = AddGadgetZT(1, 0, 0, ZTGadgetReal, ZTSizeThird, "", ZTGA_MouseFunc, Recorder, TagDone);
    show();
    EXPECT_EQ(entry(r).text, "0.00");
    ctl::hostSetFocus(host, control(r), now);
    events();
    // The x is refused while the characters before it are kept, which leaves "2.5".
    type("2.5x");
    events();
    // For a real field the returned state is the address of the double, not the value itself.
    EXPECT_DOUBLE_EQ(*reinterpret_cast<double *>(GetGadgetStateZT(r)), 2.5);
    // The integer state of 2.5 is 2: the fraction is not rounded up.
    EXPECT_EQ(r->state, 2);
    type("1234567890123");  // a real entry holds 12 characters
    // Three characters are already there and thirteen more are typed, so the sixteen are cut to
    // the limit of twelve.
    EXPECT_EQ(entry(r).text.size(), 12u);
}

TEST_F(GadgetControls, TabCommitsAndEntersWithTheTextReformatted) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *a = AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeThird, "", ZTGA_MouseFunc, Recorder, TagDone);
    // The relative id -1 ties a gadget to the one added before it.
    ZTItem *b = AddGadgetZT(2, 0x0204, -1, ZTGadgetInteger, ZTSizeThird, "", ZTGA_MouseFunc, Recorder, TagDone);
    ZTItem *c = AddGadgetZT(3, 0x0204, -1, ZTGadgetReal, ZTSizeThird, "", ZTGA_MouseFunc, Recorder, TagDone);
    show();
    ctl::hostSetFocus(host, control(a), now);
    events();
    // The integer's value changed behind the control's back: entering shows the value.
    b->state = 17;
    key("Tab");
    // The field that is left reports before the field that is entered. The commit comes although
    // nothing was typed into the first field.
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, ZTQ_FieldCommitted}, {2, ZTQ_FieldEntered}}));
    EXPECT_EQ(entry(b).text, "17");
    // Anchor 0 and caret 2 enclose the whole of "17", so the next typed character would replace
    // the value.
    EXPECT_EQ(entry(b).anchor, 0u);
    EXPECT_EQ(entry(b).caret, 2u);
    key("Tab");
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{2, ZTQ_FieldCommitted}, {3, ZTQ_FieldEntered}}));
    // Shift+Tab in the first field goes round to the last.
    ctl::hostSetFocus(host, control(a), now);
    events();
    key("S-Tab");
    // Going backwards from the first field wraps to the last one of the group.
    EXPECT_EQ(host.focus, control(c));
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, ZTQ_FieldCommitted}, {3, ZTQ_FieldEntered}}));
}

TEST_F(GadgetControls, TabSkipsDisabledFieldsAndStaysInItsGroup) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *a = AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeThird, "", TagDone);
    ZTItem *b = AddGadgetZT(2, 0x0204, -1, ZTGadgetText, ZTSizeThird, "", TagDone);
    ZTItem *c = AddGadgetZT(3, 0x0204, -1, ZTGadgetText, ZTSizeThird, "", TagDone);
    // Ends the first group, so that the fourth field sits alone in a second one that show()
    // closes.
    EndGroupZT(1, 0, 0, "", TagDone);
    InitGroupZT();
    ZTItem *d = AddGadgetZT(4, 0, 0, ZTGadgetText, ZTSizeThird, "", TagDone);
    show();
    // The item and its control each hold their own enabled state, so the test sets both; moving
    // with Tab is a matter for the controls.
    ItemEnabledZT(b, 0);
    zt::gui::enableGadgetControl(host, b, false);
    ctl::hostSetFocus(host, control(a), now);
    key("Tab");
    EXPECT_EQ(host.focus, control(c));
    // With the middle field disabled only two stops are left, so Tab wraps from the third field to
    // the first and does not go on into the second group.
    key("Tab");
    EXPECT_EQ(host.focus, control(a));
    ctl::hostSetFocus(host, control(d), now);
    // A field alone in its group is its own successor, so the focus stays.
    key("Tab");
    EXPECT_EQ(host.focus, control(d));
}

TEST_F(GadgetControls, ClickIntoAnotherFieldCommitsThePrevious) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *a = AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeThird, "", ZTGA_MouseFunc, Recorder, TagDone);
    ZTItem *b = AddGadgetZT(2, 0x0204, -1, ZTGadgetText, ZTSizeThird, "", ZTGA_MouseFunc, Recorder, TagDone);
    show();
    SetTextGadgetStateZT(2, "second");
    // The line before changes the item's text; this carries it into the control, which the click
    // below needs in order to find a caret position in "second".
    zt::gui::updateGadgetControl(host, b);
    click(a, 5, 5);
    type("x");
    events();
    // With 6 pixels a character after an inset of 3, x is 3 + 18 + 1 = 22, one pixel past the
    // third character, so the caret lands at 3.
    click(b, 3 + 6 * 3 + 1, 5);
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, ZTQ_FieldCommitted}, {2, ZTQ_FieldEntered}}));
    EXPECT_EQ(entry(b).caret, 3u);  // the click placed the caret
    // Anchor and caret are equal, so nothing is selected. Entering by Tab selects the whole text,
    // but a click must keep the place it chose.
    EXPECT_EQ(entry(b).anchor, 3u);
}

TEST_F(GadgetControls, UpdateShowsStatesOfEntries) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *t = AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeThird, "", TagDone);
    ZTItem *n = AddGadgetZT(2, 0x0204, -1, ZTGadgetInteger, ZTSizeThird, "", TagDone);
    ZTItem *r = AddGadgetZT(3, 0x0204, -1, ZTGadgetReal, ZTSizeThird, "", TagDone);
    show();
    SetTextGadgetStateZT(1, "abc");
    SetGadgetStateZT(n, 0.99999999);
    SetGadgetStateZT(r, 3.14159);
    // The integer 0.99999999 has been rounded to 1 and the real keeps two decimals, giving "3.14".
    for (ZTItem *i : {t, n, r}) zt::gui::updateGadgetControl(host, i);
    EXPECT_EQ(entry(t).text, "abc");
    EXPECT_EQ(entry(n).text, "1");
    EXPECT_EQ(entry(r).text, "3.14");
}

// A list's state is the row counted from 0, unlike a drop-down list, whose state is the id of the
// choice.
TEST_F(GadgetControls, ListSelectionSetsTheStateAndDragsQualify) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *l = AddGadgetZT(1, 0, 0, ZTGadgetList, ZTSizeThird, "", ZTGA_Choices,
                            reinterpret_cast<unsigned long>("a,b,c,d,e,f,g"), ZTGA_MouseFunc, Recorder, TagDone);
    show();
    ctl::ListBox *box = ctl::controlAs<ctl::ListBox>(control(l));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->items.size(), 7u);
    EXPECT_EQ(box->selected, 0);
    long rh = ctl::listRowHeight(measure, box->font);
    ctl::Rect rows = ctl::listRowArea(*box);
    // Two pixels below the top of the third row, so row 2 is hit whatever the row height is.
    ctl::hostMouseDown(host, mouseAt(rows.left + 4, rows.top + rh * 2 + 2, 1, now));
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, ZTQ_FieldEntered}, {1, 0}}));
    EXPECT_EQ(GetGadgetStateZT(l), 2u);
    ctl::hostMouseMove(host, mouseAt(rows.left + 4, rows.top + rh * 3 + 2, 1, now));
    // Selecting another row while the button is held carries the changed bit, which lets a
    // callback tell a drag from a finished choice.
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, ZTQ_FieldChanged}}));
    EXPECT_EQ(l->state, 3);
    ctl::hostMouseUp(host, mouseAt(rows.left + 4, rows.top + rh * 3 + 2, 1, now));
    key("Down");
    // The release itself raises nothing; the single event comes from the key, which moves the
    // selection from row 3 to row 4.
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, 0}}));
    EXPECT_EQ(l->state, 4);
}

TEST_F(GadgetControls, ListUpdateRefillsWhenTheChoicesChanged) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *l = AddGadgetZT(1, 0, 0, ZTGadgetList, ZTSizeThird, "", ZTGA_Choices,
                            reinterpret_cast<unsigned long>("a,b"), TagDone);
    show();
    ModifyItemZT(l, ZTGA_AddChoice, reinterpret_cast<unsigned long>("c"), TagDone);
    l->flags |= ZTIF_ChoicesChanged;  // what ModifyItemZT leaves for the update
    l->state = 2;
    zt::gui::updateGadgetControl(host, l);
    ctl::ListBox *box = ctl::controlAs<ctl::ListBox>(control(l));
    EXPECT_EQ(box->items, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(box->selected, 2);
    // Without the flag the rows stay as they are; only the selection follows.
    ModifyItemZT(l, ZTGA_RemoveChoice, 1ul, TagDone);
    l->flags &= ~ZTIF_ChoicesChanged;
    l->state = 0;
    zt::gui::updateGadgetControl(host, l);
    EXPECT_EQ(box->items.size(), 3u);
    EXPECT_EQ(box->selected, 0);
}

TEST_F(GadgetControls, DropDownTakesTheConfirmedChoicesId) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *cycle = AddGadgetZT(1, 0, 0, ZTGadgetCycle, ZTSizeThird, "", ZTGA_Choices,
                                reinterpret_cast<unsigned long>("Red,Green|Blue"), ZTGA_MouseFunc, Recorder, TagDone);
    // A cycle gadget that stays type 4 is shown as a drop-down list.
    cycle->type = ZTGadgetCycle;
    // AddGadgetZT has turned the cycle gadget into a custom one. Its type and function are both
    // put back before show(), which is where the kind of control is decided.
    cycle->customFunc = nullptr;
    cycle->state = 2;
    show();
    ctl::DropDown *d = ctl::controlAs<ctl::DropDown>(control(cycle));
    ASSERT_NE(d, nullptr);
    // The choices have the ids 1 to 3 and the rows count from 0, so state 2 selects row 1.
    EXPECT_EQ(d->selected, 1);
    click(cycle, 10, 5);
    EXPECT_TRUE(d->open);
    long rh = ctl::listRowHeight(measure, d->font);
    // One pixel of border, two whole rows and three pixels more land in the third row, Blue, whose
    // id is 3.
    ctl::hostMouseDown(host, mouseAt(d->popup.bounds.left + 5, d->popup.bounds.top + 1 + rh * 2 + 3, 1, now));
    ctl::hostMouseUp(host, mouseAt(d->popup.bounds.left + 5, d->popup.bounds.top + 1 + rh * 2 + 3, 1, now));
    // Opening the list raised nothing. The gadget reports once, when a choice is confirmed.
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, 0}}));
    EXPECT_EQ(cycle->state, 3);
    EXPECT_EQ(host.focus, nullptr);  // the focus went back to the window
    // A state that names no choice shows the first.
    cycle->state = 9;
    zt::gui::updateGadgetControl(host, cycle);
    EXPECT_EQ(d->selected, 0);
}

TEST_F(GadgetControls, CheckBoxKindFollowsTheStyleFlag) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *c = AddGadgetZT(1, 0, 0, ZTGadgetCheckBox, ZTSizeThird, "Loop", ZTGA_MouseFunc, Recorder, TagDone);
    EXPECT_EQ(zt::gui::gadgetControlKind(c), zt::gui::GadgetControl::Button);
    // The kind depends on the style's flag at the time of asking, so this has to come before
    // show() creates the control.
    ZTEnv->style->flag = 0;
    EXPECT_EQ(zt::gui::gadgetControlKind(c), zt::gui::GadgetControl::CheckBox);
    show();
    ctl::CheckBox *box = ctl::controlAs<ctl::CheckBox>(control(c));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->title, "Loop");
    ctl::hostSetFocus(host, control(c), now);
    key("Space");
    key("^Space");
    // Setting the focus raises no entered event here, in contrast to the entry fields, and the two
    // strokes together count as one operation.
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, 0}}));
    EXPECT_EQ(GetGadgetStateZT(c), 1u);
    SetGadgetStateZT(c, 0.0);
    zt::gui::updateGadgetControl(host, c);
    EXPECT_FALSE(box->checked);
}

TEST_F(GadgetControls, SpaceOperatesOwnerDrawnButtonsAsAClickDoes) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *push = AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeThird, "Go", ZTGA_MouseFunc, Recorder, TagDone);
    ZTItem *toggle = AddGadgetZT(2, 0x0204, -1, ZTGadgetToggle, ZTSizeThird, "T", ZTGA_MouseFunc, Recorder, TagDone);
    ZTItem *fixed = AddGadgetZT(3, 0x0204, -1, ZTGadgetToggle, ZTSizeThird, "N", ZTGA_NoToggle, 1ul, ZTGA_MouseFunc,
                                Recorder, TagDone);
    show();
    for (ZTItem *i : {push, toggle, fixed}) {
        ctl::hostSetFocus(host, control(i), now);
        key("Space");
        key("^Space");
    }
    // Each gadget reports once, including the toggle with ZTGA_NoToggle, whose state stays 0.
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(push->state, 0);
    EXPECT_EQ(toggle->state, 1);
    EXPECT_EQ(fixed->state, 0);
    EXPECT_TRUE(ctl::controlAs<ctl::Button>(control(toggle))->title == "T");
    zt::gui::updateGadgetControl(host, toggle);
    EXPECT_TRUE(ctl::controlAs<ctl::Button>(control(toggle))->on);
}

TEST_F(GadgetControls, GadgetsThatDrawThemselvesGetNoControl) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *box = AddGadgetZT(1, 0, 0, ZTGadgetTextBox, ZTSizeThird, "", TagDone);
    ZTItem *cycle = AddGadgetZT(2, 0x0204, -1, ZTGadgetCycle, ZTSizeThird, "", TagDone);
    show();
    EXPECT_EQ(control(box), nullptr);
    EXPECT_EQ(control(cycle), nullptr);  // it became a custom gadget
    EXPECT_EQ(cycle->type, ZTGadgetCustom);
}

TEST_F(GadgetControls, ControlsRemovedDuringACallbackLoseTheirNotifications) {
    InitPaletteZT();
    InitGroupZT();
    // A lambda turns into a plain function pointer only if it captures nothing, so what it needs
    // is held in statics.
    static ZTItem *a, *b;
    static zt::controls::ControlHost *hostOf;
    hostOf = &host;
    auto removeBoth = [](ZTEvent *e) {
        recordGadget(e);
        // The entered event of the first field arrives here too. Without this test the controls
        // would be gone before the commit the test is about.
        if (!(e->qualifiers & ZTQ_FieldCommitted)) return;
        zt::gui::destroyGadgetControl(*hostOf, a);
        zt::gui::destroyGadgetControl(*hostOf, b);
    };
    a = AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeThird, "", ZTGA_MouseFunc,
                    reinterpret_cast<unsigned long>(+removeBoth), TagDone);
    b = AddGadgetZT(2, 0x0204, -1, ZTGadgetText, ZTSizeThird, "", ZTGA_MouseFunc, Recorder, TagDone);
    show();
    ctl::hostSetFocus(host, control(a), now);
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, ZTQ_FieldEntered}}));
    // Queues two notifications, the commit of a and the entering of b. Delivering the first
    // destroys both controls while the second is still waiting.
    ctl::hostSetFocus(host, control(b), now);
    // The commit of a removes both controls: the entered notification of b is dropped.
    EXPECT_EQ(events(), (std::vector<GadgetEvent>{{1, ZTQ_FieldCommitted}}));
    EXPECT_TRUE(host.controls.empty());
}

TEST_F(GadgetControls, StoredTextIsReadUpTo250Characters) {
    InitPaletteZT();
    InitGroupZT();
    ZTItem *t = AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeThird, "", ZTGA_MaxChars, 400ul, TagDone);
    ZTItem *n = AddGadgetZT(2, 0x0204, -1, ZTGadgetInteger, ZTSizeThird, "", TagDone);
    show();
    std::string longText(300, 'q');
    zt::gui::storeEntryText(t, longText.c_str());
    // The field allows 400 characters and gets 300, so the cut at 250 comes from storeEntryText
    // and not from the field's own maximum.
    EXPECT_EQ(std::strlen(t->textBuffer), 250u);
    zt::gui::storeEntryText(n, "99999999999");
    // The number does not fit into 32 bits and is held at the largest value instead of wrapping.
    EXPECT_EQ(n->state, INT32_MAX);
    zt::gui::storeEntryText(n, "-");
    EXPECT_EQ(n->state, 0);
    zt::gui::storeEntryText(n, "12-3");
    // Reading stops at the second minus and keeps the digits before it; a minus alone, as above,
    // counts as 0.
    EXPECT_EQ(n->state, 12);
}

}  // namespace
