// The look of the controls: style pens, shine borders, the greyed-out look,
// selection and caret, and the standard button, check box and frame.
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "platform/controls/control_look.h"
#include "tests/platform/control_painter.h"
#include "tests/support/library_fixture.h"
#include "zt_imaging.h"

using namespace zt::controls;
using zt::test::FixedMeasure;
using zt::test::TestPainter;

namespace {

// Paints single controls into a pixel buffer and compares chosen pixels and recorded text calls
// with colours derived from the style. The fixture gives the pens known colours, and pen(),
// field() and greyed() work out the expected values through library calls, so a test states which
// pen is used rather than a number. Pens count from 1 here and in look::pen, while the style's
// array counts from 0. Text shows as boxes in the buffer, so a pixel meant to show a background
// has to lie beside or above them.
uint32_t pen(int n) { return uint32_t(GetColorZT(ZTPenBase + uint32_t(n))); }
uint32_t field() { return uint32_t(ShadeColorZT(ZTPenBase + 1, 0.85)); }
uint32_t greyed(uint32_t c) { return uint32_t(DisableColorZT(c)); }

class ControlLook : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // Distinct pens, so that every pixel tells which pen drew it.
        const uint32_t colours[] = {0xB0B0B0, 0x848484, 0x010101, 0xF0F0F0, 0x606060, 0xEECC55, 0x101010, 0x808080,
                                    0xFFFFFF, 0xC8C8C8, 0xE1A899, 0x5577AA, 0xA3A3D7, 0x777777, 0, 0, 0x33CC33};
        // The base SetUp has to come first, since env is used here. Index 11 is pen 12; pens 15
        // and 16 are both 0, so a check could not tell them apart.
        for (int i = 0; i < 17; ++i) env->style->pens[i] = colours[i];
    }
};

TEST_F(ControlLook, PensFollowTheStyle) {
    EXPECT_EQ(look::pen(12), 0x5577AAu);
    // The pen is changed after it was read once, so a colour kept from the first call would fail
    // here.
    env->style->pens[11] = 0x00ABCDEF;
    EXPECT_EQ(look::pen(12), 0xABCDEFu);
    EXPECT_EQ(look::colour(0x00123456, false), 0x123456u);
    EXPECT_EQ(look::colour(ZTPenBase + 7, true), greyed(0x101010));
}

TEST_F(ControlLook, ShineBorderGeometry) {
    TestPainter p(12, 12, 0);
    look::shineBorder(p, Rect{1, 1, 11, 11}, false, false);  // L = T = 1, W = H = 10
    // Outer frame in pen 3.
    for (long i = 1; i <= 10; ++i) {
        EXPECT_EQ(p.at(i, 1), pen(3));
        EXPECT_EQ(p.at(i, 10), pen(3));
        EXPECT_EQ(p.at(1, i), pen(3));
        EXPECT_EQ(p.at(10, i), pen(3));
    }
    // Inner left (x 2, y 3..9) and top (y 2, x 2..9) edges in the light pen.
    for (long y = 3; y <= 9; ++y) EXPECT_EQ(p.at(2, y), pen(4)) << y;
    // The top row also takes the corner (9, 2), as the left column took (2, 9): both corners
    // shared with the dark edges are light.
    for (long x = 2; x <= 9; ++x) EXPECT_EQ(p.at(x, 2), pen(4)) << x;
    // Inner right (x 9, y 3..8) and bottom (y 9, x 3..9) edges in the dark pen.
    for (long y = 3; y <= 8; ++y) EXPECT_EQ(p.at(9, y), pen(5)) << y;
    for (long x = 3; x <= 9; ++x) EXPECT_EQ(p.at(x, 9), pen(5)) << x;
    EXPECT_EQ(p.at(5, 5), 0u);  // the inside is left alone

    TestPainter sunken(12, 12, 0);
    look::shineBorder(sunken, Rect{1, 1, 11, 11}, true, true);
    // Sunken swaps the two inner pens: the left edge is now pen 5 and the right edge pen 4, both
    // greyed.
    EXPECT_EQ(sunken.at(2, 5), greyed(pen(5)));
    EXPECT_EQ(sunken.at(9, 5), greyed(pen(4)));
}

TEST_F(ControlLook, FocusFrameIsDotted) {
    TestPainter p(10, 10, 0);
    look::focusFrame(p, Rect{0, 0, 6, 4}, 0xFF);
    EXPECT_EQ(p.at(0, 0), 0xFFu);
    EXPECT_EQ(p.at(1, 0), 0u);
    EXPECT_EQ(p.at(2, 0), 0xFFu);
    EXPECT_EQ(p.count(Rect{0, 0, 10, 10}, 0xFF), 8);  // half of the 16 outline pixels
    EXPECT_EQ(p.at(2, 2), 0u);
}

TEST_F(ControlLook, ArrowsPointTheirWay) {
    TestPainter p(9, 9, 0);
    // Size 4 means four rows, the widest 2 * 4 - 1 = 7 pixels. In a height of 9 they start at (9 -
    // 4) / 2 = 2.
    look::arrow(p, Rect{0, 0, 9, 9}, look::Direction::Down, 4, 0xFF);
    // Rows 2..5: widths 7, 5, 3, 1, centred on column 4.
    EXPECT_EQ(p.count(Rect{0, 2, 9, 3}, 0xFF), 7);
    EXPECT_EQ(p.count(Rect{0, 5, 9, 6}, 0xFF), 1);
    EXPECT_EQ(p.at(4, 5), 0xFFu);
    TestPainter q(9, 9, 0);
    look::arrow(q, Rect{0, 0, 9, 9}, look::Direction::Left, 4, 0xFF);
    EXPECT_EQ(q.count(Rect{2, 0, 3, 9}, 0xFF), 1);  // the tip at the left
    EXPECT_EQ(q.count(Rect{5, 0, 6, 9}, 0xFF), 7);
}

TEST_F(ControlLook, EntryShowsSelectionAndCaretOnlyWithTheFocus) {
    FixedMeasure m;
    Entry e;
    e.bounds = Rect{0, 0, 100, 20};
    entrySetText(e, m, "abcdef");
    entrySelect(e, m, 1, 3);
    {
        TestPainter p(100, 20);
        paintEntry(e, p);
        EXPECT_EQ(p.count(Rect{0, 0, 100, 20}, pen(12)), 0);
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0].text, "abcdef");
        EXPECT_EQ(p.texts[0].x, 3);
        // Inside the border 16 pixels remain for a line of 13; the spare 3 split into 1 above and
        // 2 below, so the text starts at y 3.
        EXPECT_EQ(p.texts[0].y, 2 + (16 - 13) / 2);
        EXPECT_EQ(p.texts[0].colour, pen(7));
        EXPECT_EQ(p.at(50, 10), field());
        EXPECT_EQ(p.at(0, 0), pen(3));
        EXPECT_EQ(p.at(1, 5), pen(5));  // sunken: dark top and left
        EXPECT_EQ(p.at(98, 5), pen(4));
        EXPECT_EQ(p.texts[0].clip.left, 3);
        EXPECT_EQ(p.texts[0].clip.right, 97);
        EXPECT_EQ(p.clipDepth(), 0u);
    }
    // Focusing the entry directly keeps the selection; the checks below would fail if the whole
    // text became selected, as it does when the host moves the focus.
    entryFocus(e, true, 0);
    {
        TestPainter p(100, 20);
        paintEntry(e, p);
        // Selection behind characters 1 and 2 (x 9..20), one line high.
        EXPECT_EQ(p.at(9, 4), pen(12));
        // Glyph boxes fill y 6 to 12 here, so y 4 and 14 show the selection itself.
        EXPECT_EQ(p.at(20, 14), pen(12));
        EXPECT_EQ(p.at(8, 4), field());
        EXPECT_EQ(p.at(22, 4), field());
        // The caret is at boundary 3 (x 21), one pixel wide.
        EXPECT_EQ(p.at(21, 3), pen(7));
        EXPECT_EQ(p.at(21, 15), pen(7));
        EXPECT_EQ(p.at(22, 3), field());
    }
}

TEST_F(ControlLook, DisabledEntryIsGreyed) {
    FixedMeasure m;
    Entry e;
    e.bounds = Rect{0, 0, 60, 20};
    e.enabled = false;
    // Both flags are set by hand, so the missing caret is due to enabled alone.
    e.focused = true;
    e.caretOn = true;
    entrySetText(e, m, "ab");
    TestPainter p(60, 20);
    paintEntry(e, p);
    EXPECT_EQ(p.at(40, 10), greyed(field()));
    EXPECT_EQ(p.at(1, 5), greyed(pen(5)));
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0].colour, greyed(pen(7)));
    EXPECT_EQ(p.count(Rect{0, 0, 60, 20}, pen(7)), 0);  // no caret
}

TEST_F(ControlLook, ScrolledEntryDrawsFromTheScroll) {
    FixedMeasure m;
    Entry e;
    e.bounds = Rect{0, 0, 40, 20};
    entrySetText(e, m, "0123456789");  // caret at the end: 60 pixels in a 34 pixel view
    TestPainter p(40, 20);
    paintEntry(e, p);
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0].x, 3 - e.scrollX);
    // The view is 40 - 2 * 3 = 34 wide. With the caret at 60, one more pixel of scrolling gives 27
    // and keeps the caret's own column in view; the text then starts at 3 - 27 = -24.
    EXPECT_EQ(e.scrollX, 60 - 34 + 1);
}

TEST_F(ControlLook, StandardButtonFollowsItsState) {
    Button b;
    b.bounds = Rect{0, 0, 40, 20};
    b.title = "OK";
    {
        TestPainter p(40, 20);
        paintButton(b, p);
        EXPECT_EQ(p.at(20, 3), pen(10));
        EXPECT_EQ(p.at(1, 5), pen(4));  // raised
        ASSERT_EQ(p.texts.size(), 1u);
        // "OK" is 12 wide, so 25 / 2 = 12 and the text starts at 14. The added 1 matters only for
        // an odd remainder, which it rounds up.
        EXPECT_EQ(p.texts[0].x, 2 + (36 - 12 + 1) / 2);
        EXPECT_EQ(p.texts[0].colour, pen(7));
    }
    b.on = true;
    {
        TestPainter p(40, 20);
        paintButton(b, p);
        EXPECT_EQ(p.at(20, 3), pen(17));
        EXPECT_EQ(p.at(1, 5), pen(5));  // sunken
    }
    b.on = false;
    b.enabled = false;
    {
        TestPainter p(40, 20);
        paintButton(b, p);
        EXPECT_EQ(p.at(20, 3), greyed(pen(10)));
        EXPECT_EQ(p.at(1, 5), greyed(pen(4)));
        EXPECT_EQ(p.texts[0].colour, greyed(pen(7)));
    }
}

TEST_F(ControlLook, OwnerDrawingReplacesTheStandardLook) {
    Button b;
    b.bounds = Rect{0, 0, 10, 10};
    int calls = 0;
    b.drawUser = &calls;
    b.draw = [](const Button &button, Painter &p, void *user) {
        ++*static_cast<int *>(user);
        p.fillRect(button.bounds, 0xABCDEF);
    };
    TestPainter p(10, 10);
    paintButton(b, p);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p.at(0, 0), 0xABCDEFu);
}

TEST_F(ControlLook, CheckBoxMark) {
    CheckBox c;
    c.bounds = Rect{0, 0, 80, 17};
    c.title = "Loop";
    {
        TestPainter p(80, 17);
        paintCheckBox(c, p);
        EXPECT_EQ(p.at(70, 1), pen(1));  // the window's background around it
        // The box is 13 pixels square and centred in the height: (17 - 13) / 2 = 2.
        EXPECT_EQ(p.at(6, 8), field());  // the box (0, 2)..(13, 15) is empty
        EXPECT_EQ(p.count(Rect{3, 5, 10, 12}, pen(7)), 0);
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0].x, 18);
    }
    c.checked = true;
    c.focused = true;
    {
        TestPainter p(80, 17);
        paintCheckBox(c, p);
        EXPECT_EQ(p.count(Rect{3, 5, 10, 12}, pen(7)), 21);  // seven columns of three
        EXPECT_GT(p.count(Rect{16, 0, 80, 17}, pen(7)), 0);  // focus dots (and glyph boxes)
    }
    // checked and focused stay set, so the mark keeps its 21 pixels and changes only its colour.
    c.enabled = false;
    {
        TestPainter p(80, 17);
        paintCheckBox(c, p);
        EXPECT_EQ(p.count(Rect{3, 5, 10, 12}, greyed(pen(7))), 21);
        EXPECT_EQ(p.at(6, 3), greyed(pen(5)));
    }
}

TEST_F(ControlLook, GroupFrameTitleBreaksTheLine) {
    GroupFrame f;
    f.bounds = Rect{0, 0, 100, 50};
    f.title = "Size";
    TestPainter p(100, 50, 0);
    paintGroupFrame(f, p);
    // The line runs through the middle of the title's height: 13 / 2 = 6. It is a groove of two
    // pixels, dark in pen 5 with light pen 4 below it or to its right.
    long y = 13 / 2;
    EXPECT_EQ(p.at(2, y), pen(5));
    EXPECT_EQ(p.at(2, y + 1), pen(4));
    EXPECT_EQ(p.at(50, y), pen(5));
    // The title spans x 8 to 31. Column 20 is in the gap between the boxes of "i" and "z", so the
    // pixel shows the cleared background and not text.
    EXPECT_EQ(p.at(8 + 12, y), pen(1));  // behind the title the line is cleared
    EXPECT_EQ(p.at(0, 30), pen(5));
    EXPECT_EQ(p.at(1, 30), pen(4));
    EXPECT_EQ(p.at(50, 30), 0u);  // the inside stays untouched
    ASSERT_EQ(p.texts.size(), 1u);
    EXPECT_EQ(p.texts[0].x, 8);
    EXPECT_EQ(p.texts[0].colour, pen(7));
    f.enabled = false;
    TestPainter q(100, 50, 0);
    paintGroupFrame(f, q);
    EXPECT_EQ(q.at(50, y), greyed(pen(5)));
    EXPECT_EQ(q.texts[0].colour, greyed(pen(7)));
}

TEST_F(ControlLook, ListBoxRowsSelectionAndScrollBar) {
    FixedMeasure m;
    ListBox l;
    // 79 less two borders of 2 is 75, five rows of 15; with seven items the list has more than it
    // shows.
    l.bounds = Rect{0, 0, 100, 79};
    listSetItems(l, m, {"zero", "one", "two", "three", "four", "five", "six"});
    listSelect(l, m, 1);
    listFocus(l, true);
    TestPainter p(100, 79);
    paintListBox(l, p);
    EXPECT_EQ(p.at(1, 5), pen(5));  // sunken border
    EXPECT_EQ(p.at(60, 2 + 5), field());
    EXPECT_EQ(p.at(60, 2 + 15 + 1), pen(12));  // the selected row behind its text
    EXPECT_EQ(p.at(2, 2 + 15), pen(7));        // a focus dot on its corner
    ASSERT_EQ(p.texts.size(), 5u);             // five rows show
    EXPECT_EQ(p.texts[0].text, "zero");
    EXPECT_EQ(p.texts[0].x, 4);
    EXPECT_EQ(p.texts[0].y, 2 + 1);
    EXPECT_EQ(p.texts[4].text, "four");
    // The scroll bar is 16 wide inside the border: 100 - 2 - 16 = 82 is where the text is cut off
    // and the bar begins.
    EXPECT_EQ(p.texts[0].clip.right, 82);
    // The scroll bar: raised arrow boxes and a thumb over the track.
    EXPECT_EQ(p.at(82, 2), pen(3));
    EXPECT_EQ(p.at(83, 3), pen(4));
    Rect thumb = scrollPartRect(l.scroll, ScrollPart::Thumb);
    EXPECT_EQ(p.at(thumb.left + 5, thumb.top + 4), pen(10));
    EXPECT_EQ(p.at(90, thumb.bottom + 2), field());
}

TEST_F(ControlLook, DisabledListIsGreyed) {
    FixedMeasure m;
    ListBox l;
    l.bounds = Rect{0, 0, 100, 79};
    l.enabled = false;
    listSetItems(l, m, {"a", "b"});
    listSelect(l, m, 0);
    TestPainter p(100, 79);
    paintListBox(l, p);
    EXPECT_EQ(p.at(60, 2 + 15 + 5), greyed(field()));
    // The selection shows without the focus too, unlike in an entry, and is greyed here.
    EXPECT_EQ(p.at(60, 2 + 1), greyed(pen(12)));
    EXPECT_EQ(p.texts[0].colour, greyed(pen(7)));
    EXPECT_EQ(p.at(90, 40), greyed(field()));
}

TEST_F(ControlLook, DropDownFieldAndOpenedList) {
    FixedMeasure m;
    DropDown d;
    d.bounds = Rect{0, 0, 100, 20};
    dropDownSetChoices(d, {"Red", "Green"});
    dropDownSelect(d, 1);
    {
        TestPainter p(100, 20);
        paintDropDown(d, p);
        ASSERT_EQ(p.texts.size(), 1u);
        EXPECT_EQ(p.texts[0].text, "Green");
        Rect button = dropDownButtonRect(d);
        EXPECT_EQ(button.left, 82);
        EXPECT_EQ(p.at(button.left + 2, button.top + 2), pen(10));
        EXPECT_EQ(p.at(button.left, 5), pen(3));
        EXPECT_GT(p.count(button, pen(7)), 0);  // the arrow
        EXPECT_EQ(p.at(40, 3), field());
    }
    d.focused = true;
    {
        TestPainter p(100, 20);
        paintDropDown(d, p);
        EXPECT_EQ(p.at(40, 4), pen(12));  // focused and closed: the choice shows selected
    }
    // With an empty limit the list opens under the field: its frame at y 20, rows at 21 and 36,
    // and 2 * 15 + 2 = 32 pixels in all, which a buffer 60 high holds.
    dropDownOpen(d, m, Rect{});
    {
        TestPainter p(100, 60);
        paintDropDownPopup(d, p);
        EXPECT_EQ(p.at(0, 20), pen(3));  // a one-pixel frame
        EXPECT_EQ(p.at(1, 21), field());
        EXPECT_EQ(p.at(50, 21 + 15 + 1), pen(12));
        ASSERT_EQ(p.texts.size(), 2u);
        EXPECT_EQ(p.texts[1].text, "Green");
    }
    d.enabled = false;
    dropDownClose(d);
    {
        TestPainter p(100, 20);
        paintDropDown(d, p);
        EXPECT_EQ(p.at(40, 3), greyed(field()));
        EXPECT_EQ(p.texts[0].colour, greyed(pen(7)));
    }
}

TEST_F(ControlLook, ScrollBarPressedPartsLookPushed) {
    ScrollBar b;
    b.bounds = Rect{0, 0, 16, 116};
    scrollSetRange(b, 0, 100, 10, 50);
    // The arrows are 16 high, so y 110 is in the lower one, from 100 to 116. The press is not
    // released before painting, because only a held part looks pushed.
    scrollMouseDown(b, MouseInput{8, 110, 1, 1, 0, 0});
    TestPainter p(16, 116);
    paintScrollBar(b, p);
    EXPECT_EQ(p.at(1, 101), pen(5));  // the held arrow is sunken
    EXPECT_EQ(p.at(1, 5), pen(4));    // the other raised
    scrollMouseUp(b, MouseInput{8, 110, 1, 1, 0, 0});
    scrollMouseDown(b, MouseInput{8, 20, 1, 1, 0, 0});  // the track above the thumb
    TestPainter q(16, 116);
    paintScrollBar(b, q);
    EXPECT_EQ(q.at(8, 20), uint32_t(ShadeColorZT(ZTPenBase + 1, 0.7)));
    // A range of 5 with 10 showing leaves nothing to scroll. The press on the track was not
    // released, so this also changes the range while a part is held.
    scrollSetRange(b, 0, 5, 10, 0);  // nothing to scroll: no thumb, greyed arrows
    TestPainter r(16, 116);
    paintScrollBar(b, r);
    EXPECT_EQ(r.count(Rect{0, 16, 16, 100}, pen(10)), 0);
    EXPECT_EQ(r.count(Rect{0, 0, 16, 16}, pen(7)), 0);
    EXPECT_GT(r.count(Rect{0, 0, 16, 16}, greyed(pen(7))), 0);
}

}  // namespace
