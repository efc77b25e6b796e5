// List boxes: selection by click, drag and keys, wheel and scroll bar
// scrolling, keeping the selection in view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls.h"
#include "tests/platform/control_input.h"
#include "tests/platform/control_painter.h"

using namespace zt::controls;
using zt::test::FixedMeasure;
using zt::test::mouseAt;
using zt::test::parseKey;

namespace {

// Ten rows of 15 pixels; the rows area (2, 2)..(82, 77) shows five of them and
// the scroll bar fills (82, 2)..(98, 77).
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before listSetItems, which lays out the rows and the scroll bar from these bounds;
        // the layout case reads the result without calling listLayout.
        l.bounds = Rect{0, 0, 100, 79};
        std::vector<std::string> items;
        for (int i = 0; i < 10; ++i) items.push_back("item " + std::to_string(i));
        listSetItems(l, m, items);
    }
    // A point on visible row r.
    static long rowY(int r) { return 2 + 15 * r + 7; }

    FixedMeasure m;
    ListBox l;
};

TEST_F(ListBoxTest, Layout) {
    EXPECT_EQ(listVisibleRows(l, m), 5);
    EXPECT_EQ(listRowArea(l).right, 82);
    EXPECT_EQ(l.scroll.bounds.left, 82);
    // The maximum is the number of items, not the highest first row. That is maximum less page, 10
    // - 5 = 5, and it is where the scrolling cases stop.
    EXPECT_EQ(l.scroll.maximum, 10);
    EXPECT_EQ(l.scroll.page, 5);
    EXPECT_EQ(listRowAt(l, m, 10, rowY(0)), 0);
    EXPECT_EQ(listRowAt(l, m, 10, rowY(4)), 4);
    EXPECT_EQ(listRowAt(l, m, 90, rowY(1)), -1);  // on the scroll bar
}

TEST_F(ListBoxTest, ClickSelects) {
    Reply r = listMouseDown(l, m, mouseAt(10, rowY(2)));
    EXPECT_TRUE(r.handled);
    // Compared as a whole, so a second note set beside this one would fail the case.
    EXPECT_EQ(r.notes, uint32_t(NoteSelected));
    EXPECT_EQ(l.selected, 2);
    listMouseUp(l, m, mouseAt(10, rowY(2)));
    r = listMouseDown(l, m, mouseAt(10, rowY(2)));
    EXPECT_EQ(r.notes, 0u);  // the same row again changes nothing
    listMouseUp(l, m, mouseAt(10, rowY(2)));
    r = listMouseDown(l, m, mouseAt(10, rowY(2), 2));
    // The row is already selected, so the double click reports the activation and no new
    // selection.
    EXPECT_EQ(r.notes, uint32_t(NoteActivated));
}

TEST_F(ListBoxTest, ClickBelowTheLastRowSelectsNothing) {
    listSetItems(l, m, {"one", "two"});
    // With two items, visible row 3 is empty space inside the rows area. The press is still taken,
    // but it neither selects a row nor sends a note.
    Reply r = listMouseDown(l, m, mouseAt(10, rowY(3)));
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(l.selected, -1);
    EXPECT_EQ(r.notes, 0u);
}

TEST_F(ListBoxTest, DragFollowsThePointer) {
    listMouseDown(l, m, mouseAt(10, rowY(0)));
    Reply r = listMouseMove(l, m, mouseAt(10, rowY(3)));
    // A selection changed by dragging has a note of its own, so the receiver can tell it from the
    // NoteSelected of a press.
    EXPECT_EQ(r.notes, uint32_t(NoteDragged));
    EXPECT_EQ(l.selected, 3);
    // Two pixels further down is still row 3, which spans 47 to 62, so no note is sent: notes
    // follow changes of row, not movements.
    r = listMouseMove(l, m, mouseAt(10, rowY(3) + 2));
    EXPECT_EQ(r.notes, 0u);
    listMouseUp(l, m, mouseAt(10, rowY(3)));
    r = listMouseMove(l, m, mouseAt(10, rowY(1)));
    EXPECT_FALSE(r.handled);
    EXPECT_EQ(l.selected, 3);
}

TEST_F(ListBoxTest, DragBelowTheRowsScrollsWithTheTicks) {
    listMouseDown(l, m, mouseAt(10, rowY(3), 1, 1000));
    // The pointer is below the rows, which end at 77. The move itself changes nothing; the steps
    // come from listTick for as long as the button is held.
    listMouseMove(l, m, mouseAt(10, 200, 1, 1010));
    EXPECT_EQ(l.selected, 3);
    Reply r = listTick(l, m, 1100);
    EXPECT_EQ(r.notes, uint32_t(NoteDragged));
    EXPECT_EQ(l.selected, 4);
    listTick(l, m, 1150);
    EXPECT_EQ(l.selected, 5);
    EXPECT_EQ(l.top, 1);  // the selection pulls the rows along
    // Four more steps reach row 9, and the remaining ticks check that the selection stays there.
    // The first row stops at 5, the last full page.
    for (uint32_t t = 1200; t < 2000; t += 50) listTick(l, m, t);
    EXPECT_EQ(l.selected, 9);
    EXPECT_EQ(l.top, 5);
    listMouseMove(l, m, mouseAt(10, -50, 1, 2000));
    // Above the rows the steps go the other way. The seven ticks from 2050 to 2350 take the
    // selection from 9 to 2, and the first row follows it up.
    for (uint32_t t = 2050; t < 2400; t += 50) listTick(l, m, t);
    EXPECT_EQ(l.selected, 2);
    EXPECT_EQ(l.top, 2);
    listMouseUp(l, m, mouseAt(10, -50, 1, 2400));
    // After the release the pointer's last position no longer counts, so ticks leave the selection
    // alone.
    listTick(l, m, 2500);
    EXPECT_EQ(l.selected, 2);
}

// One key press: the row selected before it, with -1 for none, and then the expected selection,
// first visible row and notes.
struct KeyCase {
    int start;
    const char *key;
    int selected;
    int top;
    uint32_t notes;
};

// A page moves by 4 rows, one less than the 5 visible, so one row stays in sight as a landmark: 4
// goes to 8 with top 4, while 8 is held at 9. From no selection, Down and Up both choose row 0. A
// key that can't move any further is still handled but sends no note.
TEST_F(ListBoxTest, Keys) {
    const KeyCase cases[] = {
        {-1, "Down", 0, 0, NoteSelected}, {-1, "Up", 0, 0, NoteSelected},  {3, "Down", 4, 0, NoteSelected},
        {4, "Down", 5, 1, NoteSelected},  {0, "Up", 0, 0, 0},               {9, "Down", 9, 5, 0},
        {0, "End", 9, 5, NoteSelected},   {9, "Home", 0, 0, NoteSelected},  {0, "PageDown", 4, 0, NoteSelected},
        {4, "PageDown", 8, 4, NoteSelected}, {8, "PageDown", 9, 5, NoteSelected}, {6, "PageUp", 2, 2, NoteSelected},
        {-1, "PageDown", 4, 0, NoteSelected},
    };
    for (const KeyCase &c : cases) {
        // First row and selection are put back by hand so that no case depends on the one before.
        // listSelect then scrolls the start row into view, which gives starting row 9 a top of 5.
        l.top = 0;
        l.selected = -1;
        if (c.start >= 0) listSelect(l, m, c.start);
        // The key is wrapped in std::string to compare characters; two plain pointers would
        // compare addresses. With top 2 the rows 2 to 6 show, so paging up from 6 reaches row 2
        // without scrolling.
        if (c.key == std::string("PageUp")) l.top = 6 - 4;
        auto k = parseKey(c.key);
        Reply r = listKey(l, m, k.code, k.qualifiers);
        EXPECT_TRUE(r.handled) << c.key;
        EXPECT_EQ(l.selected, c.selected) << c.start << " " << c.key;
        EXPECT_EQ(l.top, c.top) << c.start << " " << c.key;
        EXPECT_EQ(r.notes, c.notes) << c.start << " " << c.key;
    }
}

TEST_F(ListBoxTest, OtherKeysPassOn) {
    for (const char *name : {"Return", "Escape", "Left", "Tab", "C-Down", "A-Down"}) {
        auto k = parseKey(name);
        // An unhandled key is left for the caller to use elsewhere.
        EXPECT_FALSE(listKey(l, m, k.code, k.qualifiers).handled) << name;
    }
    auto k = parseKey("^Down");
    // Taken, but without effect: with nothing selected, a plain "Down" would have chosen row 0.
    EXPECT_TRUE(listKey(l, m, k.code, k.qualifiers).handled);
    EXPECT_EQ(l.selected, -1);
}

TEST_F(ListBoxTest, TypeAheadFindsTheNextRowByFirstCharacter) {
    listSetItems(l, m, {"apple", "Banana", "blueberry", "cherry", "\xC3\xA9t\xC3\xA9"});
    uint32_t t = 10000;
    // The times lie 2000 ms apart, so each character starts a new prefix. The search begins after
    // the selected row, ignores case and wraps round: 1, then 2, then 1 again.
    listText(l, m, "b", t += 2000);
    EXPECT_EQ(l.selected, 1);
    listText(l, m, "b", t += 2000);
    EXPECT_EQ(l.selected, 2);
    listText(l, m, "B", t += 2000);
    EXPECT_EQ(l.selected, 1);  // wraps round
    // The character takes two bytes and has to be compared as one.
    listText(l, m, "\xC3\xA9", t += 2000);
    EXPECT_EQ(l.selected, 4);
    Reply r = listText(l, m, "z", t += 2000);
    // Text that fits no row is still handled; the selection stays where it was.
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(r.notes, 0u);
    EXPECT_EQ(l.selected, 4);
}

TEST_F(ListBoxTest, QuickTypingMakesOnePrefix) {
    listSetItems(l, m, {"bad", "banana", "blue", "blueberry", "bluish", "cherry"});
    listText(l, m, "b", 1000);
    EXPECT_EQ(l.selected, 0);
    // 300 ms after the last character the text still grows, so this looks for "bl" and not for a
    // row that starts with "l".
    listText(l, m, "l", 1300);
    EXPECT_EQ(l.selected, 2);  // "bl"
    listText(l, m, "u", 1600);
    EXPECT_EQ(l.selected, 2);  // "blu" still fits the selected row
    listText(l, m, "i", 1900);
    EXPECT_EQ(l.selected, 4);
    Reply r = listText(l, m, "x", 2200);  // "bluix" fits nothing: the selection stays
    EXPECT_EQ(r.notes, 0u);
    EXPECT_EQ(l.selected, 4);
    // After a pause the prefix starts again.
    listText(l, m, "c", 5000);
    EXPECT_EQ(l.selected, 5);
    // One character again and again steps through the rows it starts.
    listText(l, m, "b", 9000);
    // Repeats of one character are not joined to "bb", which would fit nothing. Starting from
    // "cherry", the three presses wrap round to "bad", then step to "banana" and "blue".
    listText(l, m, "b", 9100);
    listText(l, m, "b", 9200);
    EXPECT_EQ(l.selected, 2);
}

TEST_F(ListBoxTest, WheelScrollsThreeRowsANotch) {
    Reply r = listWheel(l, m, -1);
    EXPECT_EQ(r.notes, uint32_t(NoteScrolled));
    EXPECT_EQ(l.top, 3);
    listWheel(l, m, -1);
    // Three more rows would make 6, but the first row is held at 5. The next notch finds nothing
    // to move and sends no note.
    EXPECT_EQ(l.top, 5);  // the last page
    EXPECT_EQ(listWheel(l, m, -1).notes, 0u);
    listWheel(l, m, 1);
    EXPECT_EQ(l.top, 2);
    // The list's first row and the position of its scroll bar are two copies of one value and must
    // change together.
    EXPECT_EQ(l.scroll.position, 2);
    EXPECT_EQ(l.selected, -1);  // scrolling chooses nothing
}

TEST_F(ListBoxTest, ScrollBarArrowScrollsAndRepeats) {
    // The down arrow is the bottom 16 pixels of the bar: y 61..77.
    Reply r = listMouseDown(l, m, mouseAt(90, 70, 1, 1000));
    EXPECT_EQ(r.notes, uint32_t(NoteScrolled));
    // The press scrolls one row at once; the repeats start 400 ms later and then come every 50 ms.
    EXPECT_EQ(l.top, 1);
    EXPECT_EQ(listTick(l, m, 1399).notes, 0u);
    EXPECT_EQ(listTick(l, m, 1400).notes, uint32_t(NoteScrolled));
    EXPECT_EQ(l.top, 2);
    listTick(l, m, 1450);
    EXPECT_EQ(l.top, 3);
    // A late tick makes up for the repeats it missed, up to the end.
    listTick(l, m, 1600);
    EXPECT_EQ(l.top, 5);
    listMouseUp(l, m, mouseAt(90, 70, 1, 1600));
    // The release has to clear the pressed part, or later ticks would go on repeating.
    EXPECT_FALSE(l.scroll.pressed != ScrollPart::None);
    EXPECT_EQ(l.selected, -1);
}

TEST_F(ListBoxTest, ThumbDragScrolls) {
    Rect thumb = scrollPartRect(l.scroll, ScrollPart::Thumb);
    // Fatal, because an empty thumb gives no point to press and the moves below would test
    // nothing.
    ASSERT_FALSE(thumb.empty());
    listMouseDown(l, m, mouseAt(90, thumb.top + 2));
    // Far beyond either end of the track the position is held at its limit, 5 at the bottom and 0
    // at the top.
    Reply r = listMouseMove(l, m, mouseAt(90, 500));
    EXPECT_EQ(r.notes, uint32_t(NoteScrolled));
    EXPECT_EQ(l.top, 5);
    listMouseMove(l, m, mouseAt(90, -500));
    EXPECT_EQ(l.top, 0);
    listMouseUp(l, m, mouseAt(90, -500));
}

TEST_F(ListBoxTest, SelectionIsKeptInView) {
    // The list scrolls just as far as needed. Row 8 becomes the last of five visible rows, so top
    // is 8 - 5 + 1 = 4.
    listSelect(l, m, 8);
    EXPECT_EQ(l.top, 4);
    // Row 1 lies above the view and becomes its first row. Row 3 below is already among rows 1 to
    // 5, so choosing it scrolls nothing.
    listSelect(l, m, 1);
    EXPECT_EQ(l.top, 1);
    listSelect(l, m, 3);
    EXPECT_EQ(l.top, 1);
    // Growing the list shows more rows; the first row never leaves room below.
    l.bounds.bottom = 2 + 15 * 8 + 2;
    // Changing the bounds by hand has no effect on the rows until listLayout runs. Eight rows from
    // row 1 end at row 8, so top can stay.
    listLayout(l, m);
    EXPECT_EQ(l.top, 1);
    l.bounds.bottom = 2 + 15 * 12 + 2;
    listLayout(l, m);
    // Twelve rows have room for the ten items, so the list starts at 0 and the scroll bar has
    // nothing to do.
    EXPECT_EQ(l.top, 0);
    EXPECT_FALSE(scrollActive(l.scroll));
}

TEST_F(ListBoxTest, NewItemsKeepAValidSelection) {
    listSelect(l, m, 7);
    listSetItems(l, m, {"a", "b", "c"});
    // Row 7 does not exist among three items, so the selection is dropped instead of being moved
    // to the nearest row.
    EXPECT_EQ(l.selected, -1);
    EXPECT_EQ(l.top, 0);
    listSelect(l, m, 1);
    listSetItems(l, m, {"x", "y"});
    // The selection is kept by index, not by text: row 1 was "b" and is now "y".
    EXPECT_EQ(l.selected, 1);
    // The result tells that the selection changed, here from 1 to none.
    EXPECT_TRUE(listSelect(l, m, 5));  // out of range: none
    EXPECT_EQ(l.selected, -1);
}

TEST_F(ListBoxTest, EmptyListTakesInputQuietly) {
    listSetItems(l, m, {});
    auto k = parseKey("Down");
    Reply r = listKey(l, m, k.code, 0);
    // The key is taken although there is no row to go to, so it does not pass on to something
    // else.
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(l.selected, -1);
    EXPECT_EQ(listMouseDown(l, m, mouseAt(10, rowY(0))).notes, 0u);
    EXPECT_EQ(listWheel(l, m, -1).notes, 0u);
    EXPECT_EQ(listText(l, m, "a", 0).notes, 0u);
}

TEST_F(ListBoxTest, DisabledListTakesNothing) {
    // Checked by the press, the key and the wheel alike: input is refused outright, not taken
    // without effect.
    l.enabled = false;
    EXPECT_FALSE(listMouseDown(l, m, mouseAt(10, rowY(1))).handled);
    EXPECT_FALSE(listKey(l, m, key::Down, 0).handled);
    EXPECT_FALSE(listWheel(l, m, -1).handled);
    EXPECT_EQ(l.selected, -1);
}

TEST_F(ListBoxTest, PointerFollowingListSelectsOnHover) {
    l.followPointer = true;
    // No button is down. With followPointer set, a bare move selects the row and reports
    // NoteSelected, not the NoteDragged of a drag.
    Reply r = listMouseMove(l, m, mouseAt(10, rowY(2)));
    EXPECT_EQ(r.notes, uint32_t(NoteSelected));
    EXPECT_EQ(l.selected, 2);
    r = listMouseMove(l, m, mouseAt(10, 300));
    EXPECT_EQ(l.selected, 2);  // outside the rows nothing changes
}

// Scroll bars on their own.
class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        b.bounds = Rect{0, 0, 16, 116};  // arrows 0..16 and 100..116, track 16..100
        // The page takes up part of the range, so positions run from 0 to 100 - 10 = 90.
        scrollSetRange(b, 0, 100, 10, 0);
    }
    ScrollBar b;
};

TEST_F(ScrollBarTest, RangeClampsThePosition) {
    EXPECT_TRUE(scrollSetRange(b, 0, 100, 10, 500));
    EXPECT_EQ(b.position, 90);
    EXPECT_TRUE(scrollTo(b, -3));
    EXPECT_EQ(b.position, 0);
    // The page is larger than the range, so 0 is the one possible position and the bar is
    // inactive. Even a point on its arrow then gives no part.
    scrollSetRange(b, 0, 5, 10, 3);
    EXPECT_EQ(b.position, 0);
    EXPECT_FALSE(scrollActive(b));
    EXPECT_EQ(scrollPartAt(b, 8, 8), ScrollPart::None);
}

TEST_F(ScrollBarTest, PartsAndThumb) {
    EXPECT_EQ(scrollPartAt(b, 8, 5), ScrollPart::LineUp);
    EXPECT_EQ(scrollPartAt(b, 8, 110), ScrollPart::LineDown);
    Rect thumb = scrollPartRect(b, ScrollPart::Thumb);
    EXPECT_EQ(thumb.top, 16);
    EXPECT_EQ(thumb.height(), 8);  // a tenth of the track, but never below 8
    // The thumb covers 16 to 24 here. What lies below it pages down; after the move to 90 it
    // covers 92 to 100, and the same point at 50 pages up.
    EXPECT_EQ(scrollPartAt(b, 8, 20), ScrollPart::Thumb);
    EXPECT_EQ(scrollPartAt(b, 8, 50), ScrollPart::PageDown);
    scrollTo(b, 90);
    EXPECT_EQ(scrollPartRect(b, ScrollPart::Thumb).bottom, 100);
    EXPECT_EQ(scrollPartAt(b, 8, 50), ScrollPart::PageUp);
    EXPECT_EQ(scrollPartAt(b, 30, 50), ScrollPart::None);
}

TEST_F(ScrollBarTest, TrackPagesUntilTheThumbReachesThePointer) {
    Reply r = scrollMouseDown(b, mouseAt(8, 60, 1, 0));
    EXPECT_EQ(r.notes, uint32_t(NoteScrolled));
    EXPECT_EQ(b.position, 10);
    // Position 40 puts the thumb at about 49 to 57, still above the pointer at 60; position 50
    // puts it at about 58 to 66. Paging therefore ends at 50 although the ticks go on.
    for (uint32_t t = 400; t <= 1000; t += 50) scrollTick(b, t);
    // The thumb stops under the pointer: thumb top 16 + 76 * p / 90 <= 60 < thumb bottom.
    Rect thumb = scrollPartRect(b, ScrollPart::Thumb);
    EXPECT_LE(thumb.top, 60);
    EXPECT_GT(thumb.bottom, 60 - 10);
    // The thumb moves by whole pages and is not set to the pointer's exact place.
    EXPECT_EQ(b.position % 10, 0);
    long stopped = b.position;
    scrollTick(b, 1100);
    EXPECT_EQ(b.position, stopped);
    scrollMouseUp(b, mouseAt(8, 60, 1, 1100));
}

TEST_F(ScrollBarTest, HeldArrowStopsRepeatingOutsideIt) {
    scrollMouseDown(b, mouseAt(8, 110, 1, 0));
    EXPECT_EQ(b.position, 1);
    scrollMouseMove(b, mouseAt(40, 110, 1, 10));
    // The arrow remains pressed while the pointer is away; this flag merely holds back the repeats
    // until it returns.
    EXPECT_FALSE(b.pointerInPressed);
    scrollTick(b, 500);
    EXPECT_EQ(b.position, 1);
    scrollMouseMove(b, mouseAt(8, 110, 1, 510));
    scrollTick(b, 560);
    // One step and not four: the repeats due at 400, 450 and 500 fell in the time outside and are
    // not made up.
    EXPECT_EQ(b.position, 2);
}

TEST_F(ScrollBarTest, ThumbFollowsThePointer) {
    scrollMouseDown(b, mouseAt(8, 18));  // 2 pixels into the thumb
    // The thumb can travel 84 - 8 = 76 pixels for 90 positions.
    scrollMouseMove(b, mouseAt(8, 18 + 38));
    EXPECT_EQ(b.position, 45);
    scrollMouseMove(b, mouseAt(8, 18 + 76));
    EXPECT_EQ(b.position, 90);
    scrollMouseMove(b, mouseAt(8, 1000));
    EXPECT_EQ(b.position, 90);
    scrollMouseUp(b, mouseAt(8, 1000));
    // The release lets go of the thumb, so the move is not handled.
    EXPECT_FALSE(scrollMouseMove(b, mouseAt(8, 18)).handled);
}

TEST_F(ScrollBarTest, HorizontalBarsRunLeftToRight) {
    b.vertical = false;
    // Width and height change places, so the arrows now lie at x 0 to 16 and 100 to 116. The
    // presses fall in the right and then the left one.
    b.bounds = Rect{0, 0, 116, 16};
    scrollMouseDown(b, mouseAt(110, 8));
    EXPECT_EQ(b.position, 1);
    scrollMouseUp(b, mouseAt(110, 8));
    scrollMouseDown(b, mouseAt(4, 8));
    EXPECT_EQ(b.position, 0);
}

TEST_F(ScrollBarTest, WheelAndLineSize) {
    b.line = 2;
    scrollWheel(b, -1);
    // A notch is three lines and a line is 2 here, so the position becomes 6. Five notches the
    // other way would take off 30 and stop at 0.
    EXPECT_EQ(b.position, 6);
    scrollWheel(b, 5);
    EXPECT_EQ(b.position, 0);
    b.enabled = false;
    EXPECT_FALSE(scrollWheel(b, -1).handled);
    EXPECT_FALSE(scrollMouseDown(b, mouseAt(8, 110)).notes);
}

TEST_F(ScrollBarTest, TinyBarsHaveNoThumb) {
    b.bounds = Rect{0, 0, 16, 30};
    // At 30 pixels the bar is too short for two 16 pixel arrows, so no track is left for a thumb.
    // The arrows still work, with the upper end for one and the lower end for the other.
    EXPECT_TRUE(scrollPartRect(b, ScrollPart::Thumb).empty());
    EXPECT_EQ(scrollPartAt(b, 8, 5), ScrollPart::LineUp);
    EXPECT_EQ(scrollPartAt(b, 8, 25), ScrollPart::LineDown);
}

}  // namespace
