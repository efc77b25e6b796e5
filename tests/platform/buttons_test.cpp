// Check boxes and owner-drawn buttons: mouse presses, the space bar, focus.
#include <gtest/gtest.h>

#include "platform/controls.h"
#include "tests/platform/control_input.h"

using namespace zt::controls;
using zt::test::mouseAt;
using zt::test::parseKey;

namespace {

// Sends a key by name: a leading ^ means its release, and C- or A- adds a qualifier. The control's
// type picks this overload or the one for check boxes.
Reply press(Button &b, const char *name) {
    auto k = parseKey(name);
    return buttonKey(b, k.code, k.qualifiers);
}

Reply press(CheckBox &c, const char *name) {
    auto k = parseKey(name);
    return checkKey(c, k.code, k.qualifiers);
}

// The press is taken but reports nothing; the activation comes only with the release, so the user
// can still back out by moving away.
TEST(ButtonPointer, ReleaseInsideActivates) {
    Button b;
    b.bounds = Rect{10, 10, 50, 30};
    Reply r = buttonMouseDown(b, mouseAt(20, 20));
    EXPECT_TRUE(r.handled);
    EXPECT_TRUE(buttonLooksPushed(b));
    EXPECT_EQ(r.notes, 0u);
    r = buttonMouseUp(b, mouseAt(21, 21));
    EXPECT_EQ(r.notes, uint32_t(NoteActivated));
    EXPECT_FALSE(buttonLooksPushed(b));
}

TEST(ButtonPointer, MovingOutAndBackRedraws) {
    Button b;
    b.bounds = Rect{10, 10, 50, 30};
    buttonMouseDown(b, mouseAt(20, 20));
    Reply r = buttonMouseMove(b, mouseAt(80, 20));
    EXPECT_TRUE(r.redraw);
    EXPECT_FALSE(buttonLooksPushed(b));
    // Both points are outside, so the look stays the same and no redraw is asked for. Only
    // crossing the edge does that.
    EXPECT_FALSE(buttonMouseMove(b, mouseAt(90, 20)).redraw);
    r = buttonMouseMove(b, mouseAt(30, 20));
    EXPECT_TRUE(r.redraw);
    EXPECT_TRUE(buttonLooksPushed(b));
    buttonMouseMove(b, mouseAt(80, 20));
    EXPECT_EQ(buttonMouseUp(b, mouseAt(80, 20)).notes, 0u);  // released outside: nothing
}

TEST(ButtonPointer, PressesOutsideOrWithOtherButtonsAreNotTaken) {
    Button b;
    b.bounds = Rect{10, 10, 50, 30};
    EXPECT_FALSE(buttonMouseDown(b, mouseAt(5, 5)).handled);
    MouseInput right = mouseAt(20, 20);
    right.button = 3;
    EXPECT_FALSE(buttonMouseDown(b, right).handled);
    b.enabled = false;
    EXPECT_FALSE(buttonMouseDown(b, mouseAt(20, 20)).handled);
    // Being disabled shuts out the keyboard as well as the mouse.
    EXPECT_FALSE(press(b, "Space").handled);
}

TEST(ButtonKeys, SpaceActivatesOnRelease) {
    Button b;
    b.focused = true;
    Reply r = press(b, "Space");
    EXPECT_TRUE(r.handled);
    EXPECT_EQ(r.notes, 0u);
    EXPECT_TRUE(buttonLooksPushed(b));
    // A repeated press while the key is held must not activate; otherwise holding the space bar
    // would fire again and again.
    EXPECT_EQ(press(b, "Space").notes, 0u);  // auto-repeat while held
    r = press(b, "^Space");
    EXPECT_EQ(r.notes, uint32_t(NoteActivated));
    EXPECT_FALSE(buttonLooksPushed(b));
    // A release without its press (the press went elsewhere) does nothing.
    EXPECT_EQ(press(b, "^Space").notes, 0u);
}

TEST(ButtonKeys, OtherKeysPassOn) {
    Button b;
    // Keys that are not handled stay free for others, such as Tab for moving the focus. Space
    // counts only without qualifiers.
    for (const char *name : {"Return", "a", "Tab", "C-Space", "A-Space"}) EXPECT_FALSE(press(b, name).handled) << name;
}

TEST(ButtonKeys, LosingTheFocusCancelsAHeldSpace) {
    Button b;
    buttonFocus(b, true);
    press(b, "Space");
    // Losing the focus forgets the held key. The release that still arrives finds no press to
    // complete and activates nothing.
    buttonFocus(b, false);
    EXPECT_FALSE(buttonLooksPushed(b));
    EXPECT_EQ(press(b, "^Space").notes, 0u);
}

TEST(ButtonKeys, OnButtonsLookPushed) {
    Button b;
    // The on state alone is enough for the pushed look, without a press or the focus.
    b.on = true;
    EXPECT_TRUE(buttonLooksPushed(b));
}

// The box changes on the release, together with the note. Two clicks bring it back to unchecked,
// and the third is released outside, so it changes nothing.
TEST(CheckBoxInput, ClickToggles) {
    CheckBox c;
    c.bounds = Rect{0, 0, 80, 17};
    checkMouseDown(c, mouseAt(5, 5));
    Reply r = checkMouseUp(c, mouseAt(5, 5));
    EXPECT_EQ(r.notes, uint32_t(NoteActivated));
    EXPECT_TRUE(c.checked);
    checkMouseDown(c, mouseAt(60, 5));  // the title is part of it
    checkMouseUp(c, mouseAt(60, 5));
    EXPECT_FALSE(c.checked);
    checkMouseDown(c, mouseAt(5, 5));
    checkMouseMove(c, mouseAt(200, 5));
    EXPECT_EQ(checkMouseUp(c, mouseAt(200, 5)).notes, 0u);
    EXPECT_FALSE(c.checked);
}

TEST(CheckBoxInput, SpaceToggles) {
    CheckBox c;
    press(c, "Space");
    // The press alone leaves the state as it was, just as with the mouse.
    EXPECT_FALSE(c.checked);
    EXPECT_EQ(press(c, "^Space").notes, uint32_t(NoteActivated));
    EXPECT_TRUE(c.checked);
    press(c, "Space");
    press(c, "^Space");
    EXPECT_FALSE(c.checked);
}

TEST(CheckBoxInput, DoubleClickCountsAsTwoPresses) {
    CheckBox c;
    c.bounds = Rect{0, 0, 80, 17};
    checkMouseDown(c, mouseAt(5, 5, 1));
    checkMouseUp(c, mouseAt(5, 5));
    // The last argument is the click count. Were the second press of a double click ignored, the
    // box would end up checked; here it toggles twice and ends unchecked.
    checkMouseDown(c, mouseAt(5, 5, 2));
    checkMouseUp(c, mouseAt(5, 5));
    EXPECT_FALSE(c.checked);
}

// Neither the mouse nor the space bar is handled, so the state cannot change by input.
TEST(CheckBoxInput, DisabledTakesNothing) {
    CheckBox c;
    c.bounds = Rect{0, 0, 80, 17};
    c.enabled = false;
    EXPECT_FALSE(checkMouseDown(c, mouseAt(5, 5)).handled);
    EXPECT_FALSE(press(c, "Space").handled);
    EXPECT_FALSE(c.checked);
}

}  // namespace
