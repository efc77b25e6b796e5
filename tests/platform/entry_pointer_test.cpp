// Entries under the pointer: caret placement, drag and word selection,
// scrolling that keeps the caret in view, caret blinking.
#include <gtest/gtest.h>

#include <string>

#include "platform/controls.h"
#include "tests/platform/control_input.h"
#include "tests/platform/control_painter.h"

using namespace zt::controls;
using zt::test::FixedMeasure;
using zt::test::mouseAt;

namespace {

// Bounds (0, 0, 100, 20): the text starts at x = 3 and shows 94 pixels; every
// ASCII character of the test font is 6 pixels wide.
class EntryPointer : public ::testing::Test {
protected:
    void SetUp() override {
        e.bounds = Rect{0, 0, 100, 20};
        // Set directly, so no blink period starts here; the blinking case clears the flag again
        // before it calls entryFocus with a time of its own.
        e.focused = true;
    }
    // x of the boundary before character i (no scrolling).
    static long at(long i) { return 3 + 6 * i; }

    FixedMeasure m;
    Entry e;
};

// The pixel inside a character decides which side wins. Two pixels into a 6 pixel character goes
// back to its left boundary, and three pixels, exactly half, already goes on to the right one.
// Points left of the text or beyond its end clamp to the first and last boundary.
TEST_F(EntryPointer, ClickPutsTheCaretAtTheNearestBoundary) {
    entrySetText(e, m, "abcdef");
    struct Case {
        long x;
        size_t caret;
    } cases[] = {{0, 0}, {at(0) + 2, 0}, {at(2) + 2, 2}, {at(2) + 3, 3}, {at(5) + 5, 6}, {99, 6}};
    for (const Case &c : cases) {
        Reply r = entryMouseDown(e, m, mouseAt(c.x, 10));
        // Releasing ends the drag that the press began, so the next case starts from a plain
        // press.
        entryMouseUp(e, m, mouseAt(c.x, 10));
        EXPECT_TRUE(r.handled);
        EXPECT_EQ(e.caret, c.caret) << "x " << c.x;
        // Anchor and caret together mean an empty selection, so a plain click also drops whatever
        // was selected.
        EXPECT_EQ(e.anchor, c.caret) << "x " << c.x;
    }
}

TEST_F(EntryPointer, ClickBetweenMultiByteCharacters) {
    entrySetText(e, m, "\xC3\xA9\xC3\xA9\xC3\xA9");  // three 8-pixel characters, two bytes each
    // The press is 13 pixels into the text. The second character spans pixels 8 to 16 with its
    // middle at 12, so the boundary after it wins. The caret counts bytes, hence 4 and not 2.
    entryMouseDown(e, m, mouseAt(3 + 8 + 5, 10));
    EXPECT_EQ(e.caret, 4u);
}

TEST_F(EntryPointer, DragSelects) {
    entrySetText(e, m, "abcdef");
    entryMouseDown(e, m, mouseAt(at(1), 10));
    entryMouseMove(e, m, mouseAt(at(4), 10));
    EXPECT_EQ(e.anchor, 1u);
    EXPECT_EQ(e.caret, 4u);
    // The pointer crosses to the other side of the anchor. The anchor stays at 1 while the caret
    // goes below it, so code that reads the selection can't assume that the anchor comes first.
    entryMouseMove(e, m, mouseAt(at(0), 10));
    EXPECT_EQ(e.anchor, 1u);
    EXPECT_EQ(e.caret, 0u);
    entryMouseUp(e, m, mouseAt(at(0), 10));
    // The drag ended with the release, so this move is not handled and the caret stays at 0.
    Reply after = entryMouseMove(e, m, mouseAt(at(5), 10));
    EXPECT_FALSE(after.handled);
    EXPECT_EQ(e.caret, 0u);
}

TEST_F(EntryPointer, ShiftClickExtendsTheSelection) {
    entrySetText(e, m, "abcdef");
    entryMouseDown(e, m, mouseAt(at(1), 10));
    entryMouseUp(e, m, mouseAt(at(1), 10));
    // Shift keeps the anchor that the first click left at 1 and moves just the caret.
    entryMouseDown(e, m, mouseAt(at(5), 10, 1, 0, qual::Shift));
    EXPECT_EQ(e.anchor, 1u);
    EXPECT_EQ(e.caret, 5u);
}

TEST_F(EntryPointer, DoubleClickSelectsAWord) {
    entrySetText(e, m, "foo bar baz");
    entryMouseDown(e, m, mouseAt(at(5) + 1, 10, 1));
    entryMouseUp(e, m, mouseAt(at(5) + 1, 10));
    // The click count comes with the input, here 2. The point lies in the "a" of "bar", which
    // covers characters 4 to 7, and the whole word is taken.
    entryMouseDown(e, m, mouseAt(at(5) + 1, 10, 2));
    EXPECT_EQ(entrySelectedText(e), "bar");
    // Dragging on after the double click extends by whole words.
    entryMouseMove(e, m, mouseAt(at(9), 10));
    EXPECT_EQ(entrySelectedText(e), "bar baz");
    entryMouseMove(e, m, mouseAt(at(1), 10));
    EXPECT_EQ(entrySelectedText(e), "foo bar");
    // The word first chosen stays selected whichever way the drag goes. With the caret at 0 and
    // "foo bar" selected, the anchor has to be at 7, the end of "bar", and no longer at its start.
    EXPECT_EQ(e.caret, 0u);
}

TEST_F(EntryPointer, DoubleClickOnBlanksSelectsTheBlanks) {
    entrySetText(e, m, "ab   cd");
    // A run of blanks counts as a unit like a word: the point is in the middle one of three, and
    // the run from 2 to 5 is selected without its neighbours.
    entryMouseDown(e, m, mouseAt(at(3) + 1, 10, 2));
    EXPECT_EQ(entrySelectedText(e), "   ");
}

TEST_F(EntryPointer, DoubleClickOnAMultiByteWord) {
    entrySetText(e, m, "x caf\xC3\xA9 y");
    // The last letter takes two bytes outside ASCII. The search for the word's end has to accept
    // both, or the selection would stop after "caf" or split the character.
    entryMouseDown(e, m, mouseAt(at(3), 10, 2));
    EXPECT_EQ(entrySelectedText(e), "caf\xC3\xA9");
}

TEST_F(EntryPointer, TripleClickSelectsAll) {
    entrySetText(e, m, "foo bar");
    entryMouseDown(e, m, mouseAt(at(1), 10, 3));
    EXPECT_EQ(e.anchor, 0u);
    EXPECT_EQ(e.caret, 7u);
}

TEST_F(EntryPointer, OtherButtonsAreNotTaken) {
    entrySetText(e, m, "abc");
    MouseInput in = mouseAt(at(1), 10);
    in.button = 3;
    EXPECT_FALSE(entryMouseDown(e, m, in).handled);
    // entrySetText left the caret at the end of the text, 3; a press that is not taken must not
    // move it.
    EXPECT_EQ(e.caret, 3u);
}

TEST_F(EntryPointer, TypingPastTheRightEdgeScrollsTheCaretIntoView) {
    entryText(e, m, std::string(30, 'x').c_str());  // 180 pixels in a 94 pixel view
    // The pixel added to 180 - 94 leaves room for the caret itself, which stands behind the last
    // character.
    EXPECT_EQ(e.scrollX, 180 - 94 + 1);
    entryKey(e, m, key::Home, 0);
    EXPECT_EQ(e.scrollX, 0);
    entryKey(e, m, key::End, 0);
    EXPECT_EQ(e.scrollX, 87);
    // Deleting from the end brings the text back rather than leaving room at the right.
    for (int i = 0; i < 10; ++i) entryKey(e, m, key::Backspace, 0);
    EXPECT_EQ(e.scrollX, 120 - 94 + 1);
    entryKey(e, m, key::Home, 0);
    // Home has already brought the scroll back to 0; deleting ahead of the caret must not shift
    // the view again.
    entryKey(e, m, key::Delete, qual::Control);
    EXPECT_EQ(e.scrollX, 0);
}

TEST_F(EntryPointer, ClickInAScrolledEntryCountsTheScroll) {
    entryText(e, m, std::string(30, 'x').c_str());
    long scroll = e.scrollX;  // 87
    // Boundary 20 is at 120 text pixels, 120 - 87 + 3 = 36 in the field.
    entryMouseDown(e, m, mouseAt(120 - scroll + 3, 10));
    // Without the scroll the same point would count as text pixel 33 and give boundary 6.
    EXPECT_EQ(e.caret, 20u);
}

TEST_F(EntryPointer, DraggingPastAnEdgeScrollsWithTheTicks) {
    entrySetText(e, m, std::string(40, 'y').c_str());
    entryKey(e, m, key::Home, 0);
    entryMouseDown(e, m, mouseAt(at(2), 10, 1, 1000));
    // The pointer is beyond the right edge. Taken literally, x 150 would be text pixel 147 and
    // give boundary 25, but the move by itself stops at the edge of the view; going further is
    // left to entryTick.
    entryMouseMove(e, m, mouseAt(150, 10, 1, 1010));
    size_t atEdge = e.caret;
    EXPECT_EQ(atEdge, 16u);  // the last boundary inside the view
    Reply r = entryTick(e, m, 1100);
    EXPECT_TRUE(r.redraw);
    EXPECT_EQ(e.caret, atEdge + 1);
    EXPECT_GT(e.scrollX, 0);
    // From 17 the caret needs 23 more steps to reach 40. The loop gives 37 ticks, so the rest
    // check that it stays at the end of the text.
    for (uint32_t t = 1150; t < 3000; t += 50) entryTick(e, m, t);
    EXPECT_EQ(e.caret, 40u);
    EXPECT_EQ(e.anchor, 2u);
    entryMouseUp(e, m, mouseAt(150, 10, 1, 3000));
    size_t done = e.caret;
    // The release stops the scrolling too: a later tick finds no drag to continue.
    entryTick(e, m, 3100);
    EXPECT_EQ(e.caret, done);
}

TEST_F(EntryPointer, CaretBlinksOnlyWithTheFocus) {
    entrySetText(e, m, "abc");
    // SetUp has already set the focus, so it is cleared to make the entryFocus call below a real
    // change, one that starts the period at 1000.
    e.focused = false;
    entryFocus(e, true, 1000);
    EXPECT_TRUE(e.caretOn);
    EXPECT_FALSE(entryTick(e, m, 1400).redraw);
    // The caret changes state 500 ms after the focus came, and a redraw is asked for just when it
    // does.
    EXPECT_TRUE(entryTick(e, m, 1500).redraw);
    EXPECT_FALSE(e.caretOn);
    EXPECT_TRUE(entryTick(e, m, 2000).redraw);
    EXPECT_TRUE(e.caretOn);
    // Typing shows the caret at once and starts the period again.
    entryTick(e, m, 2500);
    EXPECT_FALSE(e.caretOn);
    // entryText is given no time, so the new period can't start here. It counts from the next
    // tick, at 2600: the caret is still on at 3050 and goes off at 3100, not at 3000.
    entryText(e, m, "d");
    EXPECT_TRUE(e.caretOn);
    entryTick(e, m, 2600);
    EXPECT_TRUE(e.caretOn);
    entryTick(e, m, 3050);
    EXPECT_TRUE(e.caretOn);
    entryTick(e, m, 3100);
    EXPECT_FALSE(e.caretOn);
    entryFocus(e, false, 3200);
    EXPECT_FALSE(e.caretOn);
    EXPECT_FALSE(entryTick(e, m, 3500).redraw);
}

}  // namespace
