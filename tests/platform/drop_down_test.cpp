// Drop-down lists: opening, choosing by mouse and keys, closing on Escape
// and outside presses, placement of the opened list.
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "tests/platform/control_input.h"
#include "tests/platform/control_painter.h"

using namespace zt::controls;
using zt::test::FixedMeasure;
using zt::test::mouseAt;
using zt::test::parseKey;

namespace {

// The field is (0, 0)..(100, 20); the opened list lies below it with rows of
// 15 pixels starting at y 21.
class DropDownTest : public ::testing::Test {
protected:
    // Starts each test closed, with Green (index 1) chosen. The control is driven directly,
    // without a host, so the test sets the focus flag itself.
    void SetUp() override {
        d.bounds = Rect{0, 0, 100, 20};
        dropDownSetChoices(d, {"Red", "Green", "Blue", "Cyan", "Magenta"});
        dropDownSelect(d, 1);
        d.focused = true;
    }
    // Rows begin at y 21, below a one-pixel border, and 7 more reaches the middle: row 3 gives 21
    // + 45 + 7 = 73.
    static long rowY(int r) { return 21 + 15 * r + 7; }
    // Passes an empty Rect as the limit, which leaves the placement of the opened list
    // unrestricted.
    Reply key(const char *name) {
        auto k = parseKey(name);
        return dropDownKey(d, m, k.code, k.qualifiers, Rect{});
    }
    // Merges the notes of press and release, so a test sees everything one click reports. The
    // handled flag stays that of the press.
    Reply click(long x, long y) {
        Reply r = dropDownMouseDown(d, m, mouseAt(x, y), Rect{});
        Reply u = dropDownMouseUp(d, m, mouseAt(x, y));
        r.notes |= u.notes;
        return r;
    }

    FixedMeasure m;
    DropDown d;
};

TEST_F(DropDownTest, ClickOpensTheListBelow) {
    Reply r = click(50, 10);
    EXPECT_EQ(r.notes, uint32_t(NoteOpened));
    EXPECT_TRUE(d.open);
    EXPECT_EQ(d.popup.bounds.top, 20);
    // Five rows of 15 pixels plus a border pixel above and below: 20 + 75 + 2 = 97.
    EXPECT_EQ(d.popup.bounds.bottom, 20 + 5 * 15 + 2);
    EXPECT_EQ(d.popup.bounds.left, 0);
    EXPECT_EQ(d.popup.bounds.right, 100);
    EXPECT_EQ(d.popup.selected, 1);  // the current choice is highlighted
}

TEST_F(DropDownTest, ClickOnARowChooses) {
    click(50, 10);
    Reply r = click(30, rowY(3));
    // The exact match also rules out NoteSelected, which is reported when a key changes the choice
    // of a closed list.
    EXPECT_EQ(r.notes, uint32_t(NoteCommitted | NoteClosed | NoteFocusRelease));
    EXPECT_FALSE(d.open);
    EXPECT_EQ(d.selected, 3);
}

TEST_F(DropDownTest, PressDragAndReleaseChooses) {
    // Press and release are sent separately here, because the pointer has to move while the button
    // is down.
    Reply r = dropDownMouseDown(d, m, mouseAt(50, 10), Rect{});
    EXPECT_EQ(r.notes, uint32_t(NoteOpened));
    dropDownMouseMove(d, m, mouseAt(40, rowY(2)));
    EXPECT_EQ(d.popup.selected, 2);
    dropDownMouseMove(d, m, mouseAt(40, rowY(4)));
    EXPECT_EQ(d.popup.selected, 4);
    EXPECT_EQ(d.selected, 1);  // nothing is chosen before the release
    r = dropDownMouseUp(d, m, mouseAt(40, rowY(4)));
    EXPECT_EQ(r.notes & NoteCommitted, uint32_t(NoteCommitted));
    EXPECT_EQ(d.selected, 4);
    EXPECT_FALSE(d.open);
}

TEST_F(DropDownTest, ReleaseOverTheFieldKeepsTheListOpen) {
    click(50, 10);
    EXPECT_TRUE(d.open);
    // Without a button the highlight follows the pointer over the list.
    dropDownMouseMove(d, m, mouseAt(40, rowY(0)));
    EXPECT_EQ(d.popup.selected, 0);
    // y 200 is below the list, which ends at 97, so the highlight stays on the last row it was on.
    dropDownMouseMove(d, m, mouseAt(40, 200));
    EXPECT_EQ(d.popup.selected, 0);
    EXPECT_EQ(d.selected, 1);
}

TEST_F(DropDownTest, PressOutsideCloses) {
    click(50, 10);
    // The press counts as handled although it falls outside, and the release that follows must not
    // report anything further.
    Reply r = dropDownMouseDown(d, m, mouseAt(300, 300), Rect{});
    EXPECT_EQ(r.notes, uint32_t(NoteClosed));
    EXPECT_TRUE(r.handled);
    EXPECT_FALSE(d.open);
    EXPECT_EQ(d.selected, 1);
    EXPECT_EQ(dropDownMouseUp(d, m, mouseAt(300, 300)).notes, 0u);
}

TEST_F(DropDownTest, PressOnTheFieldClosesAgain) {
    click(50, 10);
    // The closing press and its release together report a single NoteClosed, so the release does
    // not open the list again.
    Reply r = click(50, 10);
    EXPECT_EQ(r.notes, uint32_t(NoteClosed));
    EXPECT_FALSE(d.open);
    EXPECT_EQ(d.selected, 1);
}

TEST_F(DropDownTest, EscapeClosesWithoutChoosing) {
    click(50, 10);
    key("Down");
    EXPECT_EQ(d.popup.selected, 2);
    Reply r = key("Escape");
    EXPECT_EQ(r.notes, uint32_t(NoteClosed));
    EXPECT_EQ(d.selected, 1);
    // Closed, Escape is not the list's.
    EXPECT_FALSE(key("Escape").handled);
}

TEST_F(DropDownTest, KeysWhileOpenMoveTheHighlightAndReturnChooses) {
    // Opening puts the highlight on the current choice 1. Two steps down reach 3 and End reaches
    // 4, while selected stays at 1 until Return.
    EXPECT_EQ(key("A-Down").notes, uint32_t(NoteOpened));
    EXPECT_EQ(key("Down").notes, 0u);
    EXPECT_EQ(key("Down").notes, 0u);
    EXPECT_EQ(d.popup.selected, 3);
    EXPECT_EQ(key("End").notes, 0u);
    EXPECT_EQ(d.popup.selected, 4);
    EXPECT_EQ(d.selected, 1);
    Reply r = key("Return");
    EXPECT_EQ(r.notes, uint32_t(NoteCommitted | NoteClosed | NoteFocusRelease));
    EXPECT_EQ(d.selected, 4);
}

TEST_F(DropDownTest, F4OpensAndClosesTakingTheHighlight) {
    EXPECT_EQ(key("F4").notes, uint32_t(NoteOpened));
    key("Up");
    Reply r = key("F4");
    // F4 takes the highlight as Return does, but keeps the focus: NoteFocusRelease is absent.
    EXPECT_EQ(r.notes, uint32_t(NoteCommitted | NoteClosed));
    EXPECT_EQ(d.selected, 0);
}

// What one key must do to a closed list whose choice is 1.
struct ClosedKey {
    const char *key;
    int selected;
    uint32_t notes;
};

TEST_F(DropDownTest, KeysWhileClosedChooseAtOnce) {
    const ClosedKey cases[] = {
        {"Down", 2, NoteSelected | NoteCommitted}, {"Up", 0, NoteSelected | NoteCommitted},
        {"Right", 2, NoteSelected | NoteCommitted}, {"Home", 0, NoteSelected | NoteCommitted},
        {"End", 4, NoteSelected | NoteCommitted},  {"PageDown", 4, NoteSelected | NoteCommitted},
        {"Return", 1, NoteCommitted | NoteFocusRelease}, {"^Down", 1, 0},
    };
    for (const ClosedKey &c : cases) {
        // Going back to choice 1 makes the cases independent of their order. PageDown then stops
        // at the last choice, 4, and a released key is handled without changing anything.
        dropDownSelect(d, 1);
        Reply r = key(c.key);
        EXPECT_TRUE(r.handled) << c.key;
        EXPECT_EQ(d.selected, c.selected) << c.key;
        EXPECT_EQ(r.notes, c.notes) << c.key;
        EXPECT_FALSE(d.open) << c.key;
    }
    dropDownSelect(d, 0);
    EXPECT_EQ(key("Up").notes, 0u);  // nothing before the first choice
}

TEST_F(DropDownTest, TypeAheadChooses) {
    // Lower-case m finds Magenta, so case is ignored. The times lie 2000 apart, which makes each
    // letter start a new search; joined to the m, the b would find nothing.
    Reply r = dropDownText(d, m, "m", 1000);
    EXPECT_EQ(r.notes, uint32_t(NoteSelected | NoteCommitted));
    EXPECT_EQ(d.selected, 4);
    dropDownText(d, m, "b", 3000);
    EXPECT_EQ(d.selected, 2);
    EXPECT_EQ(dropDownText(d, m, "x", 5000).notes, 0u);
    // Open, typing only moves the highlight.
    key("F4");
    EXPECT_EQ(dropDownText(d, m, "r", 7000).notes, 0u);
    EXPECT_EQ(d.popup.selected, 0);
    EXPECT_EQ(d.selected, 2);
}

TEST_F(DropDownTest, WheelStepsAFocusedClosedList) {
    // A negative amount moves towards the end of the list, here from 1 to 2, and a positive one
    // moves back.
    EXPECT_EQ(dropDownWheel(d, m, 50, 10, -1).notes, uint32_t(NoteSelected | NoteCommitted));
    EXPECT_EQ(d.selected, 2);
    dropDownWheel(d, m, 50, 10, 3);
    EXPECT_EQ(d.selected, 1);  // one step whatever the notches
    // Without the focus the wheel event is left unhandled, even with the pointer over the field.
    d.focused = false;
    EXPECT_FALSE(dropDownWheel(d, m, 50, 10, 1).handled);
    EXPECT_EQ(d.selected, 1);
}

TEST_F(DropDownTest, LongListsScrollInsideTheOpenedList) {
    std::vector<std::string> many;
    for (int i = 0; i < 30; ++i) many.push_back("choice " + std::to_string(i));
    dropDownSetChoices(d, many);
    dropDownSelect(d, 20);
    click(50, 10);
    EXPECT_EQ(d.popup.bounds.height(), 8 * 15 + 2);
    // Eight rows show, so choice 20 sits in the last of them when top is 20 - 8 + 1 = 13.
    EXPECT_EQ(d.popup.top, 13);  // the current choice shows at the bottom
    dropDownWheel(d, m, 40, 60, -1);
    // One notch scrolls the opened list by three rows, 13 to 16, and leaves the choice alone.
    EXPECT_EQ(d.popup.top, 16);
    EXPECT_EQ(d.selected, 20);
    // Its scroll bar works while open, choosing nothing.
    Rect down = scrollPartRect(d.popup.scroll, ScrollPart::LineDown);
    // The offset of 4 lands inside the arrow, which scrolls by one row, 16 to 17.
    Reply r = click(down.left + 4, down.top + 4);
    EXPECT_EQ(r.notes, 0u);
    EXPECT_TRUE(d.open);
    EXPECT_EQ(d.popup.top, 17);
}

TEST_F(DropDownTest, OpensAboveWhenThereIsNoRoomBelow) {
    d.bounds = Rect{0, 100, 100, 120};
    Rect limit{0, 0, 300, 140};
    // The list needs 77 pixels. Only 20 are left between the field and the limit's bottom, but 100
    // are free above, so it spans 23 to 100.
    Reply r = dropDownOpen(d, m, limit);
    EXPECT_EQ(r.notes, uint32_t(NoteOpened));
    EXPECT_EQ(d.popup.bounds.bottom, 100);
    EXPECT_EQ(d.popup.bounds.top, 100 - (5 * 15 + 2));
    dropDownClose(d);
    // With room below it stays below, shortened to fit.
    d.bounds = Rect{0, 10, 100, 30};
    limit = Rect{0, 0, 300, 80};
    dropDownOpen(d, m, limit);
    EXPECT_EQ(d.popup.bounds.top, 30);
    // 50 pixels are free below and 10 above. After the two border pixels, 48 hold three whole
    // rows, giving a height of 47.
    EXPECT_EQ(d.popup.bounds.height(), 3 * 15 + 2);
}

TEST_F(DropDownTest, LosingTheFocusCloses) {
    click(50, 10);
    Reply r = dropDownFocus(d, false);
    EXPECT_EQ(r.notes, uint32_t(NoteClosed));
    EXPECT_FALSE(d.open);
}

TEST_F(DropDownTest, NewChoicesKeepAValidSelection) {
    dropDownSetChoices(d, {"only"});
    // The old choice 1 is past the end of a one-item list and becomes -1, meaning none. Index 0,
    // still in range after the next change, is kept.
    EXPECT_EQ(d.selected, -1);
    dropDownSelect(d, 0);
    dropDownSetChoices(d, {"a", "b"});
    EXPECT_EQ(d.selected, 0);
}

TEST_F(DropDownTest, EmptyListOpensAndClosesQuietly) {
    dropDownSetChoices(d, {});
    click(50, 10);
    EXPECT_TRUE(d.open);
    // Return still commits with nothing to choose, and the choice stays at -1.
    EXPECT_EQ(key("Return").notes, uint32_t(NoteClosed | NoteCommitted | NoteFocusRelease));
    EXPECT_EQ(d.selected, -1);
    EXPECT_EQ(key("Down").notes, 0u);
}

TEST_F(DropDownTest, DisabledListTakesNothing) {
    // The focus flag from SetUp is still set, so it is the enabled flag alone that turns the input
    // away.
    d.enabled = false;
    EXPECT_FALSE(dropDownMouseDown(d, m, mouseAt(50, 10), Rect{}).handled);
    EXPECT_FALSE(key("Down").handled);
    EXPECT_FALSE(d.open);
}

}  // namespace
