// The controls of a window together: focus and the Tab ring of entries,
// commits when the focus moves, routing of pointer, keys and wheel, the open
// drop-down list, notifications and repainting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls.h"
#include "tests/platform/control_input.h"
#include "tests/platform/control_painter.h"
#include "tests/support/library_fixture.h"

using namespace zt::controls;
using zt::test::FixedMeasure;
using zt::test::mouseAt;
using zt::test::parseKey;

namespace {

// Drives a control host without a window: fixtures fill a ControlHost, feed it keys, pointer,
// wheel and ticks, and compare the focus, the state of the controls and the queued notifications.
// take() empties the queue, so calling it before a step limits the next check to what that step
// reported. Time stands still at now unless a test passes a later value. entryAt() builds entries
// of 80 by 20 pixels with the caret after the text and nothing selected.
Entry entryAt(long x, long y, const char *text = "", EntryKind kind = EntryKind::Text) {
    Entry e;
    e.bounds = Rect{x, y, x + 80, y + 20};
    e.kind = kind;
    e.text = text;
    e.caret = e.anchor = e.text.size();
    return e;
}

// The control pointer of a notification is left out, so expectations stay plain literals and still
// hold after the control has been removed.
struct Seen {
    uint32_t id;
    uint32_t note;
    bool operator==(const Seen &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Seen &s) { return os << "{" << s.id << ", 0x" << std::hex << s.note << "}"; }

class ControlHostTest : public ::testing::Test {
protected:
    void SetUp() override { host.measure = &measure; }

    std::vector<Seen> take() {
        std::vector<Seen> seen;
        for (const Notification &n : hostTakeNotifications(host)) seen.push_back(Seen{n.id, n.note});
        return seen;
    }
    bool key(const char *name) {
        auto k = parseKey(name);
        return hostKey(host, k.code, k.qualifiers, now);
    }
    // Returns the result of the press alone. The release is sent too, because a press can capture
    // the pointer and later moves would otherwise still go to this control.
    bool click(long x, long y, int clicks = 1) {
        bool taken = hostMouseDown(host, mouseAt(x, y, clicks, now));
        hostMouseUp(host, mouseAt(x, y, clicks, now));
        return taken;
    }

    FixedMeasure measure;
    ControlHost host;
    uint32_t now = 1000;
};

// Four entries: 1, 2, 3 in group 7 (2 disabled later in one test), 9 in group 8.
class TabRing : public ControlHostTest {
protected:
    // Entry 9 is added between 2 and 3, so a ring that ignored the groups would stop there.
    void SetUp() override {
        ControlHostTest::SetUp();
        e1 = hostAdd(host, 1, entryAt(0, 0, "one"), 7);
        e2 = hostAdd(host, 2, entryAt(0, 30, "two"), 7);
        other = hostAdd(host, 9, entryAt(200, 0, "other"), 8);
        e3 = hostAdd(host, 3, entryAt(0, 60, "three"), 7);
        take();
    }
    Control *e1, *e2, *e3, *other;
};

TEST_F(TabRing, TabMovesToTheNextEntryOfTheGroupAndCommits) {
    hostSetFocus(host, e1, now);
    EXPECT_EQ(take(), (std::vector<Seen>{{1, NoteEntered}}));
    EXPECT_TRUE(key("Tab"));
    EXPECT_EQ(host.focus, e2);
    // The entry left behind commits before the next is entered, even though its text was not
    // edited.
    EXPECT_EQ(take(), (std::vector<Seen>{{1, NoteCommitted}, {2, NoteEntered}}));
    key("Tab");
    EXPECT_EQ(host.focus, e3);  // the entry of the other group is skipped
    key("Tab");
    EXPECT_EQ(host.focus, e1);  // and round again
}

TEST_F(TabRing, ShiftTabInTheFirstEntryGoesToTheLast) {
    hostSetFocus(host, e1, now);
    take();
    key("S-Tab");
    EXPECT_EQ(host.focus, e3);
    EXPECT_EQ(take(), (std::vector<Seen>{{1, NoteCommitted}, {3, NoteEntered}}));
}

TEST_F(TabRing, DisabledAndHiddenEntriesAreSkipped) {
    hostSetEnabled(host, e2, false);
    hostSetFocus(host, e1, now);
    key("Tab");
    EXPECT_EQ(host.focus, e3);
    hostSetEnabled(host, e2, true);
    hostSetVisible(host, e1, false);
    // From 3 the ring wraps, passes over the hidden 1 and lands on 2, which is enabled again.
    key("Tab");
    EXPECT_EQ(host.focus, e2);
}

TEST_F(TabRing, AloneInItsGroupTabStays) {
    hostSetFocus(host, other, now);
    take();
    // Tab is taken even with nowhere to go, and the entry neither commits nor is entered again.
    EXPECT_TRUE(key("Tab"));
    EXPECT_EQ(host.focus, other);
    EXPECT_TRUE(take().empty());
}

TEST_F(TabRing, GainingTheFocusSelectsTheWholeText) {
    hostSetFocus(host, e1, now);
    key("Tab");
    Entry *e = controlAs<Entry>(e2);
    // entryAt() put caret and anchor both at 3; entering moved the anchor to 0, so that typing
    // replaces the whole text.
    EXPECT_EQ(e->anchor, 0u);
    EXPECT_EQ(e->caret, 3u);
    EXPECT_TRUE(e->focused);
    EXPECT_FALSE(controlAs<Entry>(e1)->focused);
}

TEST_F(TabRing, ReturnCommitsAndGivesTheFocusToTheWindow) {
    hostSetFocus(host, e1, now);
    take();
    EXPECT_TRUE(key("Return"));
    EXPECT_EQ(host.focus, nullptr);
    EXPECT_EQ(take(), (std::vector<Seen>{{1, NoteCommitted}}));
    // The next field gaining the focus does not commit the first again.
    hostSetFocus(host, e2, now);
    EXPECT_EQ(take(), (std::vector<Seen>{{2, NoteEntered}}));
}

TEST_F(TabRing, TypingReportsChangesOfTheFocusedEntry) {
    hostSetFocus(host, e2, now);
    take();
    EXPECT_TRUE(hostText(host, "x", now));
    EXPECT_EQ(controlAs<Entry>(e2)->text, "x");  // the selected text was replaced
    EXPECT_EQ(take(), (std::vector<Seen>{{2, NoteChanged}}));
    EXPECT_TRUE(hostText(host, "\t", now));  // refused, but the entry's
    EXPECT_TRUE(take().empty());
}

TEST_F(TabRing, ClickingAnotherEntryCommitsTheFirstAndPlacesTheCaret) {
    hostSetFocus(host, e1, now);
    take();
    // Text starts 3 pixels inside the entry and each character is 6 wide, so x 15 is the boundary
    // after two characters.
    EXPECT_TRUE(click(3 + 6 * 2, 40));  // between "tw" and "o"
    EXPECT_EQ(host.focus, e2);
    EXPECT_EQ(take(), (std::vector<Seen>{{1, NoteCommitted}, {2, NoteEntered}}));
    Entry *e = controlAs<Entry>(e2);
    EXPECT_EQ(e->caret, 2u);
    EXPECT_EQ(e->anchor, 2u);
    // A click into the focused entry reports nothing more.
    click(3, 40);
    EXPECT_TRUE(take().empty());
}

TEST_F(TabRing, KeysWithoutAFocusedControlAreNotTaken) {
    EXPECT_FALSE(key("a"));
    EXPECT_FALSE(hostText(host, "a", now));
    hostSetFocus(host, e1, now);
    EXPECT_FALSE(key("F5"));
    EXPECT_TRUE(key("Left"));
}

TEST_F(TabRing, RemovingTheFocusedControlForgetsIt) {
    hostSetFocus(host, e1, now);
    // The focus must be cleared along with the control, or host.focus would dangle. The
    // NoteEntered queued by hostSetFocus stays in the queue, and removal adds no commit.
    hostRemove(host, e1);
    EXPECT_EQ(host.focus, nullptr);
    std::vector<Notification> notes = hostTakeNotifications(host);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].control, nullptr);  // reported before removal, control gone
    EXPECT_EQ(notes[0].id, 1u);
    EXPECT_EQ(hostFind(host, 1), nullptr);
    EXPECT_EQ(hostFind(host, 2), e2);
}

TEST_F(TabRing, DisablingTheFocusedEntryDropsTheFocus) {
    hostSetFocus(host, e1, now);
    take();
    // Disabling drops the focus without a commit, unlike leaving by Tab or click.
    hostSetEnabled(host, e1, false);
    EXPECT_EQ(host.focus, nullptr);
    EXPECT_TRUE(take().empty());
    EXPECT_FALSE(click(10, 10));  // a disabled control takes no click
    EXPECT_EQ(host.focus, nullptr);
}

class MixedControls : public ControlHostTest {
protected:
    void SetUp() override {
        ControlHostTest::SetUp();
        GroupFrame f;
        f.bounds = Rect{0, 0, 400, 300};
        f.title = "All";
        frame = hostAdd(host, 100, f);
        entry = hostAdd(host, 1, entryAt(10, 20, "12", EntryKind::Integer), 1);
        ListBox l;
        // The border takes 2 pixels above and below, which leaves 75 of 79: five rows of 15 show
        // out of ten.
        l.bounds = Rect{10, 50, 110, 129};
        for (int i = 0; i < 10; ++i) l.items.push_back("row " + std::to_string(i));
        list = hostAdd(host, 2, l);
        DropDown d;
        d.bounds = Rect{150, 20, 250, 40};
        d.choices = {"Red", "Green", "Blue"};
        d.selected = 0;
        drop = hostAdd(host, 3, d);
        CheckBox c;
        c.bounds = Rect{150, 60, 250, 77};
        c.title = "Loop";
        check = hostAdd(host, 4, c);
        Button b;
        b.bounds = Rect{150, 90, 230, 110};
        b.title = "Go";
        button = hostAdd(host, 5, b);
        ScrollBar s;
        s.bounds = Rect{300, 20, 316, 136};
        scrollSetRange(s, 0, 100, 10, 0);
        scroll = hostAdd(host, 6, s);
        take();
        hostTakeDirty(host);
    }
    Control *frame, *entry, *list, *drop, *check, *button, *scroll;
};

TEST_F(MixedControls, GroupFramesLetThePointerThrough) {
    // (5, 5) lies inside the frame and in no other control, and the frame does not count as a hit.
    EXPECT_EQ(hostControlAt(host, 5, 5), nullptr);
    EXPECT_FALSE(click(5, 5));
    EXPECT_EQ(hostControlAt(host, 20, 25), entry);
}

TEST_F(MixedControls, ClickFromAnEntryIntoAListCommitsAndSelects) {
    click(20, 25);
    take();
    // Rows start at y 52, so 52 + 30 + 5 = 87 falls in row 2.
    EXPECT_TRUE(click(20, 52 + 15 * 2 + 5));
    EXPECT_EQ(host.focus, list);
    EXPECT_EQ(take(), (std::vector<Seen>{{1, NoteCommitted}, {2, NoteEntered}, {2, NoteSelected}}));
    EXPECT_EQ(controlAs<ListBox>(list)->selected, 2);
    EXPECT_TRUE(key("Down"));
    EXPECT_EQ(take(), (std::vector<Seen>{{2, NoteSelected}}));
}

TEST_F(MixedControls, ListDragReportsDraggedSelections) {
    hostMouseDown(host, mouseAt(20, 55, 1, now));
    take();
    hostMouseMove(host, mouseAt(20, 52 + 15 * 3 + 5, 1, now));
    EXPECT_EQ(take(), (std::vector<Seen>{{2, NoteDragged}}));
    // The drag goes on outside the list: the pointer is captured.
    hostMouseMove(host, mouseAt(600, 400, 1, now));
    // With the pointer held below the list, a tick can move the selection without a new move. The
    // move and the tick together add one report and go from row 3 to 4.
    hostTick(host, now + 100);
    EXPECT_EQ(take(), (std::vector<Seen>{{2, NoteDragged}}));
    EXPECT_EQ(controlAs<ListBox>(list)->selected, 4);
    hostMouseUp(host, mouseAt(600, 400, 1, now + 100));
    EXPECT_FALSE(hostMouseMove(host, mouseAt(20, 60, 1, now + 200)));
}

TEST_F(MixedControls, WheelScrollsWhatIsUnderThePointer) {
    // The wheel goes by position; nothing has the focus here. One notch moves the list three rows,
    // within its largest top of 10 - 5 = 5, and two notches move the bar by 6.
    EXPECT_TRUE(hostWheel(host, 20, 60, -1, now));
    EXPECT_EQ(controlAs<ListBox>(list)->top, 3);
    EXPECT_EQ(take(), (std::vector<Seen>{{2, NoteScrolled}}));
    EXPECT_TRUE(hostWheel(host, 305, 60, -2, now));
    EXPECT_EQ(controlAs<ScrollBar>(scroll)->position, 6);
    EXPECT_FALSE(hostWheel(host, 20, 25, -1, now));  // entries do not scroll
    EXPECT_FALSE(hostWheel(host, 5, 5, -1, now));
}

TEST_F(MixedControls, DropDownOpensTakesThePointerAndCloses) {
    // The release inside click() does not close the list again. Unlike an entry, the drop-down
    // reports no NoteEntered.
    EXPECT_TRUE(click(200, 30));
    EXPECT_EQ(host.popupOwner, drop);
    EXPECT_EQ(host.focus, drop);
    EXPECT_EQ(take(), (std::vector<Seen>{{3, NoteOpened}}));
    Rect popup = hostPopupRect(host);
    EXPECT_EQ(popup.top, 40);
    EXPECT_TRUE(host.popupDirty);
    // A press outside closes the list and goes nowhere else.
    EXPECT_TRUE(click(20, 25));
    EXPECT_EQ(host.popupOwner, nullptr);
    EXPECT_EQ(host.focus, drop);
    EXPECT_EQ(take(), (std::vector<Seen>{{3, NoteClosed}}));
    EXPECT_TRUE(hostPopupRect(host).empty());
    // Open again and choose the third row: the choice is confirmed and the focus goes to the window.
    click(200, 30);
    take();
    // The popup starts at 40 with a frame of one pixel, so 41 + 30 + 5 = 76 is in row 2. The check
    // box spans 60 to 77 at the same place, so the open list must be asked before the controls.
    EXPECT_TRUE(click(200, 41 + 15 * 2 + 5));
    EXPECT_EQ(take(), (std::vector<Seen>{{3, NoteCommitted}, {3, NoteClosed}}));
    EXPECT_EQ(controlAs<DropDown>(drop)->selected, 2);
    EXPECT_EQ(host.focus, nullptr);
}

TEST_F(MixedControls, DropDownKeysWhileOpen) {
    click(200, 30);
    take();
    // In the open list Down moves a highlight that is not reported, and Escape drops it, so the
    // choice is still 0.
    EXPECT_TRUE(key("Down"));
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(key("Escape"));
    EXPECT_EQ(take(), (std::vector<Seen>{{3, NoteClosed}}));
    EXPECT_EQ(controlAs<DropDown>(drop)->selected, 0);
    // With the list closed the same key changes the choice and commits it at once, while the focus
    // stays.
    EXPECT_TRUE(key("Down"));
    EXPECT_EQ(take(), (std::vector<Seen>{{3, NoteSelected}, {3, NoteCommitted}}));
    EXPECT_EQ(host.focus, drop);
    EXPECT_TRUE(key("Return"));
    EXPECT_EQ(take(), (std::vector<Seen>{{3, NoteCommitted}}));
    EXPECT_EQ(host.focus, nullptr);
}

TEST_F(MixedControls, PopupLimitPlacesTheList) {
    // Three rows need 3 * 15 + 2 = 47 pixels, but only 60 - 40 = 20 are left under the field. One
    // row takes 17 and two would take 32.
    host.popupLimit = Rect{0, 0, 400, 60};
    click(200, 30);
    Rect popup = hostPopupRect(host);
    EXPECT_EQ(popup.top, 40);
    EXPECT_EQ(popup.height(), 15 + 2);  // one row fits below
}

TEST_F(MixedControls, CheckBoxAndButtonActivation) {
    EXPECT_TRUE(click(160, 68));
    EXPECT_EQ(host.focus, check);
    EXPECT_EQ(take(), (std::vector<Seen>{{4, NoteActivated}}));
    EXPECT_TRUE(controlAs<CheckBox>(check)->checked);
    // One stroke of the space bar arrives as press, typed character and release. The three
    // together toggle the box once.
    EXPECT_TRUE(key("Space"));
    EXPECT_TRUE(hostText(host, " ", now));  // the typed space is the check box's too
    EXPECT_TRUE(key("^Space"));
    EXPECT_EQ(take(), (std::vector<Seen>{{4, NoteActivated}}));
    EXPECT_FALSE(controlAs<CheckBox>(check)->checked);
    click(160, 100);
    EXPECT_EQ(host.focus, button);
    EXPECT_EQ(take(), (std::vector<Seen>{{5, NoteActivated}}));
    // Pressed on the button, released elsewhere: nothing.
    hostMouseDown(host, mouseAt(160, 100, 1, now));
    // Moving onto the entry while the button is held reports nothing there, and the release
    // outside the button cancels the press.
    hostMouseMove(host, mouseAt(20, 25, 1, now));
    hostMouseUp(host, mouseAt(20, 25, 1, now));
    EXPECT_TRUE(take().empty());
}

TEST_F(MixedControls, ScrollBarRepeatsWithTheTicks) {
    // y 130 is in the lower arrow, which spans 120 to 136. The press scrolls at once, before a
    // tick, and the two ticks bring the position to 3.
    hostMouseDown(host, mouseAt(305, 130, 1, now));
    EXPECT_EQ(take(), (std::vector<Seen>{{6, NoteScrolled}}));
    hostTick(host, now + 400);
    hostTick(host, now + 450);
    EXPECT_EQ(controlAs<ScrollBar>(scroll)->position, 3);
    hostMouseUp(host, mouseAt(305, 130, 1, now + 450));
    hostTick(host, now + 600);
    EXPECT_EQ(controlAs<ScrollBar>(scroll)->position, 3);
    EXPECT_EQ(host.focus, nullptr);  // scroll bars never take the focus
}

TEST_F(MixedControls, DirtyAreaCoversChangedControls) {
    EXPECT_TRUE(hostTakeDirty(host).empty());
    click(160, 68);
    Rect dirty = hostTakeDirty(host);
    EXPECT_LE(dirty.left, 150);
    EXPECT_GE(dirty.right, 250);
    EXPECT_LE(dirty.top, 60);
    EXPECT_GE(dirty.bottom, 77);
    EXPECT_TRUE(hostTakeDirty(host).empty());
    // Moving a control must repaint the old place as well as the new, or the old picture would
    // stay: from 90, the old top, to 220, the new bottom.
    hostSetBounds(host, button, Rect{150, 200, 230, 220});
    dirty = hostTakeDirty(host);
    EXPECT_LE(dirty.top, 90);
    EXPECT_GE(dirty.bottom, 220);
}

TEST_F(MixedControls, DeactivationClosesTheListAndHidesTheCaret) {
    click(20, 25);
    EXPECT_TRUE(controlAs<Entry>(entry)->focused);
    // The entry loses its focused flag while host.focus is kept, which lets activation give the
    // focus back to the same control.
    hostWindowActive(host, false, now);
    EXPECT_FALSE(controlAs<Entry>(entry)->focused);
    EXPECT_EQ(host.focus, entry);
    hostWindowActive(host, true, now);
    EXPECT_TRUE(controlAs<Entry>(entry)->focused);
    take();
    click(200, 30);
    take();
    hostWindowActive(host, false, now);
    EXPECT_EQ(host.popupOwner, nullptr);
    EXPECT_EQ(take(), (std::vector<Seen>{{3, NoteClosed}}));
}

TEST_F(MixedControls, HidingTheOpenDropDownClosesIt) {
    click(200, 30);
    take();
    hostSetVisible(host, drop, false);
    EXPECT_EQ(host.popupOwner, nullptr);
    EXPECT_EQ(host.focus, nullptr);
    EXPECT_EQ(hostControlAt(host, 200, 30), nullptr);
}

class HostPainting : public LibraryTest {};

TEST_F(HostPainting, PaintsEveryVisibleControlInsideTheArea) {
    FixedMeasure measure;
    ControlHost host;
    host.measure = &measure;
    hostAdd(host, 1, entryAt(0, 0, "visible"));
    Control *hidden = hostAdd(host, 2, entryAt(0, 30, "hidden"));
    hostAdd(host, 3, entryAt(0, 200, "outside"));
    hostSetVisible(host, hidden, false);
    zt::test::TestPainter p(300, 300);
    // The area ends at y 100, which leaves out the entry at 200. A clip depth of 0 afterwards
    // shows that each clip pushed was popped.
    hostPaint(host, p, Rect{0, 0, 300, 100});
    std::vector<std::string> drawn;
    for (const auto &t : p.texts) drawn.push_back(t.text);
    EXPECT_EQ(drawn, std::vector<std::string>{"visible"});
    EXPECT_EQ(p.clipDepth(), 0u);
    // Painting keeps inside the area asked for.
    zt::test::TestPainter q(300, 300, 0);
    hostPaint(host, q, Rect{0, 0, 40, 10});
    // All three points lie inside the 80 by 20 entry, but only (20, 5) is inside the area of 40 by
    // 10. The background is 0, so a pixel still 0 was not painted.
    EXPECT_EQ(q.at(50, 5), 0u);
    EXPECT_EQ(q.at(45, 15), 0u);
    EXPECT_NE(q.at(20, 5), 0u);
}

}  // namespace
