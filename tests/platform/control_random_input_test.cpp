// Long random streams of keys, text, pointer, wheel and ticks against a
// window of every control kind: whatever the user does, carets stay on
// character boundaries, texts stay UTF-8 within their limits, selections and
// scroll positions stay in range, and painting stays balanced.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/controls/text_steps.h"
#include "tests/platform/control_painter.h"
#include "tests/support/library_fixture.h"

using namespace zt::controls;

namespace {

// Characters of one to four bytes are mixed with control characters, a 0xFF byte and a lone lead
// byte 0xC3. No fragment begins with a continuation byte, so whatever follows the lone 0xC3 cannot
// complete it, and joined text still carries broken UTF-8 for the entries to drop.
const char *const Fragments[] = {"a", "Z", "7", "-", ".", " ", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\t",
                                 "\n", "\xFF", "\xC3", "word ", "12.5", ",", "\x7F"};

// The letters matter mostly together with qual::Control, where an entry takes a, c, x, v and z as
// select all, copy, cut, paste and undo.
const uint32_t Keys[] = {key::Left,  key::Right,  key::Up,  key::Down,      key::Home,     key::End,
                         key::Delete, key::Backspace, key::Return, key::KeypadEnter, key::Tab, key::PageUp,
                         key::PageDown, key::Escape, key::Space, key::F4,     'a',           'c',
                         'x',        'v',          'z',      'y',           'q'};

// Picked independently of the key, so a release may arrive for a key that was never pressed.
const uint32_t Qualifiers[] = {0, qual::Shift, qual::Control, qual::Control | qual::Shift, qual::Alt, qual::Released};

class RandomInput : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        host.measure = &measure;
        GroupFrame f;
        f.bounds = Rect{0, 0, 400, 300};
        f.title = "Everything";
        hostAdd(host, 1, f);
        for (int i = 0; i < 3; ++i) {
            Entry e;
            // Entries are 20 pixels high with gaps of 5: the tops are 20, 45 and 70.
            e.bounds = Rect{10, 20 + 25 * i, 110, 40 + 25 * i};
            // Relies on the values 0, 1 and 2 being the entry kinds.
            e.kind = EntryKind(i);
            // Small limits let a few text or paste steps fill the entry, so the limit is reached
            // again and again.
            e.maxBytes = i == 0 ? 16 : 12;
            hostAdd(host, 10 + i, e, 1);
        }
        ListBox l;
        l.bounds = Rect{10, 100, 110, 179};
        // Twelve rows of 15 pixels need 180, more than the 79 the box has, so the list has to
        // scroll.
        for (int i = 0; i < 12; ++i) l.items.push_back("row " + std::to_string(i));
        hostAdd(host, 20, l);
        DropDown d;
        d.bounds = Rect{150, 20, 250, 40};
        d.choices = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
        // Fewer visible rows than the ten choices, so the opened list scrolls as well.
        d.maxVisible = 4;
        hostAdd(host, 21, d);
        CheckBox c;
        c.bounds = Rect{150, 60, 250, 77};
        c.title = "check";
        hostAdd(host, 22, c);
        Button b;
        b.bounds = Rect{150, 90, 230, 110};
        b.title = "button";
        hostAdd(host, 23, b);
        ScrollBar s;
        s.bounds = Rect{300, 20, 316, 200};
        // The range reaches below zero, so clamping to zero instead of to the minimum would not
        // pass for correct.
        scrollSetRange(s, -50, 50, 7, 0);
        hostAdd(host, 24, s);
        ScrollBar h;
        h.vertical = false;
        h.bounds = Rect{150, 250, 350, 266};
        scrollSetRange(h, 0, 1000, 100, 0);
        hostAdd(host, 25, h);
        host.popupLimit = Rect{0, 0, 400, 300};
    }

    // The ASSERT macros return from this function only, not from the test. The caller therefore
    // has to look at HasFatalFailure after each call.
    void check(int step) {
        for (auto &owned : host.controls) {
            Control *c = owned.get();
            if (Entry *e = controlAs<Entry>(c)) {
                ASSERT_LE(e->text.size(), e->maxBytes) << step;
                // Filtering valid text changes nothing, so equality proves that no broken sequence
                // is stored. Going through c_str() also catches an embedded NUL, which would
                // shorten the copy.
                ASSERT_EQ(steps::validUtf8(e->text.c_str()), e->text) << step;
                ASSERT_LE(e->caret, e->text.size()) << step;
                ASSERT_LE(e->anchor, e->text.size()) << step;
                // An offset inside a character is moved back to its start and then differs: caret
                // 1 in a two-byte character becomes 0.
                ASSERT_EQ(steps::floor(e->text, e->caret), e->caret) << step;
                ASSERT_EQ(steps::floor(e->text, e->anchor), e->anchor) << step;
                ASSERT_GE(e->scrollX, 0) << step;
                // The cast is needed where char is signed, since bytes of multi-byte characters
                // would otherwise compare as negative.
                for (const char *p = e->text.c_str(); *p; ++p) ASSERT_GE(uint8_t(*p), 0x20) << step;
                if (e->kind != EntryKind::Text) {
                    // Testing byte by byte is enough here, because the number kinds accept ASCII
                    // characters only.
                    for (char ch : e->text) ASSERT_TRUE(entryAccepts(e->kind, uint8_t(ch))) << step;
                }
            } else if (ListBox *l = controlAs<ListBox>(c)) {
                ASSERT_GE(l->selected, -1) << step;
                ASSERT_LT(l->selected, int(l->items.size())) << step;
                ASSERT_GE(l->top, 0) << step;
                // With 12 rows of which 5 show, top may be at most 7. The max with 0 covers a list
                // shorter than its box.
                ASSERT_LE(l->top, std::max(0, int(l->items.size()) - listVisibleRows(*l, measure))) << step;
                ASSERT_EQ(l->scroll.position, l->top) << step;
            } else if (DropDown *d = controlAs<DropDown>(c)) {
                ASSERT_GE(d->selected, -1) << step;
                ASSERT_LT(d->selected, int(d->choices.size())) << step;
                // The flag and the host's popup owner must agree both ways: an open list that is
                // not the owner fails, and so does a closed one that is.
                ASSERT_EQ(d->open, host.popupOwner == c) << step;
                if (d->open) {
                    ASSERT_GE(d->popup.bounds.top, host.popupLimit.top) << step;
                    ASSERT_LE(d->popup.bounds.bottom, host.popupLimit.bottom) << step;
                }
            } else if (ScrollBar *s = controlAs<ScrollBar>(c)) {
                ASSERT_GE(s->position, s->minimum) << step;
                ASSERT_LE(s->position, scrollLimit(*s)) << step;
            }
        }
        if (host.focus) {
            ASSERT_TRUE(controlFocusable(*host.focus)) << step;
        }
        // Focus notes are requests a control makes in its reply, as an entry does for Tab. The
        // host has to act on them itself, so they must not appear among the notifications handed
        // out.
        for (const Notification &n : hostTakeNotifications(host)) {
            ASSERT_NE(n.control, nullptr) << step;
            ASSERT_EQ(n.note & (NoteFocusNext | NoteFocusPrevious | NoteFocusRelease), 0u) << step;
        }
    }

    // Declared before host, which keeps a pointer to it, so that it is destroyed after host.
    zt::test::FixedMeasure measure;
    ControlHost host;
};

TEST_F(RandomInput, InvariantsHold) {
    // The host is not rebuilt between seeds. Each seed goes on from the state the last one left,
    // so repeating a failure needs the earlier seeds to run too.
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        std::mt19937 random(seed);
        // Yields 0 to n - 1; n must be positive.
        auto pick = [&](int n) { return int(random() % uint32_t(n)); };
        uint32_t now = 1000;
        bool held = false;
        for (int step = 0; step < 3000; ++step) {
            now += uint32_t(pick(120));
            MouseInput in;
            // x runs from -10 to 409 and y from -10 to 309, so some points fall outside the 400 by
            // 300 window on each side.
            in.x = pick(420) - 10;
            in.y = pick(320) - 10;
            in.clicks = 1 + pick(3);
            in.button = pick(6) == 0 ? 3 : 1;
            in.qualifiers = pick(5) == 0 ? qual::Shift : 0;
            in.time = now;
            switch (pick(9)) {
            case 0:
            case 1:
                hostKey(host, Keys[pick(int(std::size(Keys)))], Qualifiers[pick(int(std::size(Qualifiers)))], now);
                break;
            case 2: {
                std::string text;
                // pick is called once, at the start of the loop, which gives one to four
                // fragments.
                for (int k = pick(4); k >= 0; --k) text += Fragments[pick(int(std::size(Fragments)))];
                hostText(host, text.c_str(), now);
                break;
            }
            case 3:
                // Presses and releases alternate through held, while moves, keys and ticks may
                // fall in between, as in a real drag.
                if (!held) {
                    hostMouseDown(host, in);
                    held = true;
                }
                break;
            case 4:
                hostMouseMove(host, in);
                break;
            case 5:
                if (held) {
                    hostMouseUp(host, in);
                    held = false;
                }
                break;
            case 6:
                hostWheel(host, in.x, in.y, pick(7) - 3, now);
                break;
            case 7:
                hostTick(host, now);
                break;
            case 8: {
                std::string clip;
                for (int k = pick(6); k >= 0; --k) clip += Fragments[pick(int(std::size(Fragments)))];
                setClipboardText(clip);
                if (pick(40) == 0) hostWindowActive(host, pick(2) == 0, now);
                // Index 0 is the group frame added first; 1 to 9 are the other nine controls.
                if (pick(60) == 0) hostSetEnabled(host, host.controls[size_t(1 + pick(9))].get(), pick(2) == 0);
                break;
            }
            }
            check(step);
            if (HasFatalFailure()) {
                ADD_FAILURE() << "seed " << seed;
                return;
            }
            // Paints at steps 0, 97, 194 and so on. A clip depth of zero afterwards shows that
            // each clip pushed by the window or the popup was popped.
            if (step % 97 == 0) {
                zt::test::TestPainter p(420, 320);
                hostPaint(host, p, Rect{0, 0, 420, 320});
                hostPaintPopup(host, p);
                ASSERT_EQ(p.clipDepth(), 0u);
            }
        }
    }
}

}  // namespace
