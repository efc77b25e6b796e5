// Drop-down lists: a field showing the chosen text and an arrow button; the
// list opens below (or above) it, follows the pointer and keys, and closes on
// a choice, Escape or a press outside.
#include <algorithm>

#include "platform/controls.h"
#include "platform/controls/control_look.h"

namespace zt::controls {

namespace {

// Selections are plain ints with -1 for none, so the count is limited to what an int can hold.
int choiceCount(const DropDown &d) { return int(std::min<size_t>(d.choices.size(), size_t(INT32_MAX))); }

// Marks the event as used even when the list was already closed.
Reply closedReply(DropDown &d) {
    Reply r = dropDownClose(d);
    r.handled = true;
    return r;
}

// Takes the highlighted row of the open list as the choice.
Reply choose(DropDown &d, int index) {
    // Closing comes first, so the reply carries NoteClosed whether or not a row is taken. Without
    // a highlighted row the index is -1 and the old choice stays.
    Reply r = closedReply(d);
    if (index >= 0 && index < choiceCount(d)) {
        // The result is ignored on purpose: choosing the row that was already selected still
        // commits.
        dropDownSelect(d, index);
        r.notes |= NoteCommitted;
    }
    r.redraw = true;
    return r;
}

// A step of the selection while the list is closed: the choice is taken at once.
Reply stepClosed(DropDown &d, int target) {
    Reply r;
    r.handled = true;
    int count = choiceCount(d);
    // Must come before the clamp, whose upper bound would be -1 for an empty list.
    if (count == 0) return r;
    // Targets beyond either end stop at the first or last choice. If that is the present one, the
    // key is used up but nothing is reported.
    if (dropDownSelect(d, std::clamp(target, 0, count - 1))) {
        r.redraw = true;
        r.notes |= NoteSelected | NoteCommitted;
    }
    return r;
}

// The same test opens and closes the list, so both directions answer to the same keys.
bool opensList(uint32_t code, uint32_t q) {
    return code == key::F4 || ((q & qual::Alt) && (code == key::Down || code == key::Up));
}

}  // namespace

void dropDownSetChoices(DropDown &d, std::vector<std::string> choices) {
    d.choices = std::move(choices);
    // The selection is kept by position, not by text; a position beyond the new end becomes no
    // selection.
    if (d.selected >= choiceCount(d)) d.selected = -1;
}

// Any index out of range means no selection. The result says whether the selection changed, which
// stepClosed uses to decide what to report.
bool dropDownSelect(DropDown &d, int index) {
    if (index < -1 || index >= choiceCount(d)) index = -1;
    if (index == d.selected) return false;
    d.selected = index;
    return true;
}

Rect dropDownButtonRect(const DropDown &d) {
    Rect inner = inset(d.bounds, 2);
    // At most half of the inner width, so a narrow field keeps room for its text. Without room for
    // a button the result is empty.
    long w = std::min(ScrollBarThickness, inner.width() / 2);
    if (w <= 0 || inner.empty()) return Rect{};
    return Rect{inner.right - w, inner.top, inner.right, inner.bottom};
}

// Places the list, fills it and starts it with the present choice highlighted. Does nothing if it
// is open or the control is disabled.
Reply dropDownOpen(DropDown &d, const TextMeasure &m, const Rect &limit) {
    Reply r;
    if (d.open || !d.enabled) return r;
    long rowHeight = listRowHeight(m, d.font);
    // At least one row, so an empty list still opens as a visible box.
    long rows = std::clamp<long>(choiceCount(d), 1, std::max(1, d.maxVisible));
    Rect popup{d.bounds.left, d.bounds.bottom, d.bounds.right, d.bounds.bottom + rows * rowHeight + 2};
    if (!limit.empty()) {
        long below = limit.bottom - d.bounds.bottom, above = d.bounds.top - limit.top;
        // The list opens upwards only if it does not fit below and there is more room above. Take
        // rows of 16, eight of them, a field from 700 to 720 and a limit from 0 to 768: 130 pixels
        // do not fit in 48, so the list spans 570 to 700.
        bool up = popup.bottom > limit.bottom && above > below;
        long room = up ? above : below;
        // Cuts the rows to the room: 48 pixels give (48 - 2) / 16 = 2 rows. One row stays even
        // when there is no room for it.
        rows = std::clamp((room - 2) / rowHeight, 1L, rows);
        long height = rows * rowHeight + 2;
        popup.top = up ? d.bounds.top - height : d.bounds.bottom;
        popup.bottom = popup.top + height;
    }
    d.popup.bounds = popup;
    d.popup.font = d.font;
    d.popup.enabled = true;
    d.popup.focused = false;
    d.popup.border = false;
    d.popup.followPointer = true;
    // The popup is reused for each opening, so whatever the last one left in its drag, scroll and
    // highlight state is reset.
    d.popup.dragging = false;
    d.popup.scrollCaptured = false;
    d.popup.top = 0;
    d.popup.selected = -1;
    listSetItems(d.popup, m, d.choices);
    // Needs the items in place. popup.selected is only the highlight; d.selected does not change
    // until choose takes it over.
    listSelect(d.popup, m, d.selected);
    d.open = true;
    // Cleared for openings by key; dropDownMouseDown sets it after this call when a press opened
    // the list.
    d.openingPress = false;
    d.pressInPopup = false;
    r.handled = r.redraw = true;
    r.notes |= NoteOpened;
    return r;
}

Reply dropDownClose(DropDown &d) {
    Reply r;
    // A second close gives an empty reply, so NoteClosed is reported once for each opening.
    if (!d.open) return r;
    d.open = false;
    d.openingPress = false;
    d.pressInPopup = false;
    d.popup.dragging = false;
    d.popup.scrollCaptured = false;
    d.popup.scroll.pressed = ScrollPart::None;
    r.redraw = true;
    r.notes |= NoteClosed;
    return r;
}

// Three stages: keys that end an open list, keys for the highlight inside it, and keys for the
// closed field. Releases of the keys handled here are swallowed, so they do not reach the window
// on their own.
Reply dropDownKey(DropDown &d, const TextMeasure &m, uint32_t code, uint32_t q, const Rect &limit) {
    Reply r;
    if (!d.enabled) return r;
    bool released = q & qual::Released;
    if (d.open) {
        switch (code) {
        case key::Escape:
            // Escape closes without choose, so the selection from before the opening stays.
            if (released) return Reply{true, false, 0};
            return closedReply(d);
        case key::Return:
        case key::KeypadEnter:
            if (released) return Reply{true, false, 0};
            r = choose(d, d.popup.selected);
            // Commits even when no row was highlighted, and asks the host to give up the focus.
            r.notes |= NoteCommitted | NoteFocusRelease;
            return r;
        case key::Tab:
            if (!released) r = choose(d, d.popup.selected);
            r.handled = false;  // the Tab itself goes on
            return r;
        default:
            break;
        }
        if (opensList(code, q)) {  // the same keys close it, taking the highlighted row
            if (released) return Reply{true, false, 0};
            return choose(d, d.popup.selected);
        }
        // Alt is taken off so that the list sees the plain key.
        r = listKey(d.popup, m, code, q & ~qual::Alt);
        r.notes = 0;  // moving the highlight chooses nothing yet
        return r;
    }
    if (opensList(code, q)) {
        if (released) return Reply{true, false, 0};
        return dropDownOpen(d, m, limit);
    }
    if (q & (qual::Alt | qual::Control)) return r;
    int count = choiceCount(d);
    int target;
    switch (code) {
    case key::Return:
    case key::KeypadEnter:
        if (released) return Reply{true, false, 0};
        r.handled = true;
        r.notes |= NoteCommitted | NoteFocusRelease;
        return r;
    // With nothing selected, -1, this goes to the first row. Down gets there too, as -1 + 1 = 0.
    case key::Up: target = d.selected <= 0 ? 0 : d.selected - 1; break;
    case key::Left: target = d.selected <= 0 ? 0 : d.selected - 1; break;
    case key::Down: target = d.selected + 1; break;
    case key::Right: target = d.selected + 1; break;
    case key::PageUp: target = d.selected - std::max(1, d.maxVisible - 1); break;
    // A page is one row less than the list shows: with maxVisible 8 and nothing selected the
    // target is 0 + 7 = 7. Overshoot is cut off in stepClosed.
    case key::PageDown: target = std::max(d.selected, 0) + std::max(1, d.maxVisible - 1); break;
    case key::Home: target = 0; break;
    case key::End: target = count - 1; break;
    default:
        // Characters typed arrive as text; their key presses stay here.
        r.handled = code >= key::Space && code < key::FirstSpecial;
        return r;
    }
    // Only the press moves the selection; without this the release would step again.
    if (released) return Reply{true, false, 0};
    return stepClosed(d, target);
}

Reply dropDownText(DropDown &d, const TextMeasure &m, const char *utf8, uint32_t now) {
    Reply r;
    if (!d.enabled || !utf8 || !*utf8) return r;
    if (d.open) {
        r = listText(d.popup, m, utf8, now);
        r.notes = 0;
        return r;
    }
    r.handled = true;
    // Searches from the present selection. A negative row means no match, and the text is then
    // used up without effect.
    int row = typeAheadFind(d.typeAhead, d.choices, d.selected, utf8, now);
    return row >= 0 ? stepClosed(d, row) : r;
}

Reply dropDownMouseDown(DropDown &d, const TextMeasure &m, const MouseInput &in, const Rect &limit) {
    Reply r;
    if (!d.enabled) return r;
    if (!d.open) {
        // Only button 1 opens the list, while a press of any button is taken once it is open.
        if (in.button != 1 || !d.bounds.contains(in.x, in.y)) return r;
        r = dropDownOpen(d, m, limit);
        // Has to follow dropDownOpen, which clears the flag.
        d.openingPress = true;
        return r;
    }
    if (d.popup.bounds.contains(in.x, in.y)) {
        r = listMouseDown(d.popup, m, in);
        // A press on the list's scroll bar is no press on a row, so letting go of it must not
        // choose one.
        d.pressInPopup = !d.popup.scrollCaptured;
        r.notes = 0;
        r.handled = true;
        return r;
    }
    // The field toggles the list; a press anywhere else dismisses it.
    return closedReply(d);
}

Reply dropDownMouseMove(DropDown &d, const TextMeasure &m, const MouseInput &in) {
    Reply r;
    if (!d.open) return r;
    // A scroll bar drag goes straight to the list and keeps its notes; highlight moves below have
    // theirs removed.
    if (d.popup.scrollCaptured) return listMouseMove(d.popup, m, in);
    bool held = d.openingPress || d.pressInPopup;
    // While the opening press is held the highlight follows it into the list.
    if (held && !d.popup.dragging && d.popup.bounds.contains(in.x, in.y)) d.popup.dragging = true;
    // A pointer merely passing outside leaves the highlight where it was.
    if (!d.popup.dragging && !d.popup.bounds.contains(in.x, in.y)) return Reply{true, false, 0};
    r = listMouseMove(d.popup, m, in);
    r.notes = 0;
    r.handled = true;
    return r;
}

Reply dropDownMouseUp(DropDown &d, const TextMeasure &m, const MouseInput &in) {
    Reply r;
    if (!d.open) return r;
    if (d.popup.scrollCaptured) {
        r = listMouseUp(d.popup, m, in);
        r.notes = 0;
        return r;
    }
    // Both values are saved before listMouseUp and the resets below, because the decision rests on
    // the state during the press.
    bool wasHeld = d.openingPress || d.pressInPopup;
    bool dragged = d.popup.dragging;
    listMouseUp(d.popup, m, in);
    d.openingPress = false;
    d.pressInPopup = false;
    r.handled = true;
    if (!wasHeld) return r;
    int row = listRowAt(d.popup, m, in.x, in.y);
    // Pressing the field, dragging to a row and letting go there chooses it in one movement.
    if (row >= 0 && (dragged || d.popup.bounds.contains(in.x, in.y))) {
        r = choose(d, row);
        r.notes |= NoteFocusRelease;
        return r;
    }
    // Released over the field after opening it: the list stays open for a click.
    return r;
}

Reply dropDownWheel(DropDown &d, const TextMeasure &m, long x, long y, long notches) {
    Reply r;
    if (!d.enabled || notches == 0) return r;
    if (d.open) {
        r = listWheel(d.popup, m, notches);
        r.notes = 0;
        r.handled = true;
        return r;
    }
    // A closed list turns only when it has the focus and the pointer is over its field, so a wheel
    // passing over it does not change the choice.
    if (!d.focused || !d.bounds.contains(x, y)) return r;
    // One row for each event, however many notches it brings: from row 4, three notches up give
    // row 3.
    return stepClosed(d, d.selected - int(std::clamp(notches, -1L, 1L)));
}

Reply dropDownTick(DropDown &d, const TextMeasure &m, uint32_t now) {
    if (!d.open) return Reply{};
    Reply r = listTick(d.popup, m, now);
    // Ticks may scroll the open list, but a highlight they move is not reported as a choice.
    r.notes &= NoteScrolled;
    return r;
}

Reply dropDownFocus(DropDown &d, bool focused) {
    Reply r;
    if (d.focused == focused) return r;
    d.focused = focused;
    r.redraw = true;
    if (!focused && d.open) {
        Reply c = dropDownClose(d);
        // The list closes without taking the highlighted row; the host learns of it through
        // NoteClosed.
        r.notes |= c.notes;
    }
    return r;
}

void paintDropDown(const DropDown &d, Painter &p) {
    if (d.bounds.empty()) return;
    bool disabled = !d.enabled;
    p.fillRect(d.bounds, look::fieldBackground(disabled));
    look::shineBorder(p, d.bounds, true, disabled);
    Rect button = dropDownButtonRect(d);
    Rect inner = inset(d.bounds, 2);
    Rect textArea{inner.left, inner.top, button.empty() ? inner.right : button.left, inner.bottom};
    // While the list is open its own highlight shows the place, so the field drops its mark.
    if (d.focused && d.enabled && !d.open && !textArea.empty()) {
        Rect mark = inset(textArea, 1);
        p.fillRect(mark, look::selectionBackground(false));
        look::focusFrame(p, mark, look::text(false));
    }
    if (d.selected >= 0 && d.selected < choiceCount(d))
        look::textInRow(p, d.font, Rect{textArea.left + 1, textArea.top, textArea.right - 1, textArea.bottom},
                        textArea.left + 2, d.choices[size_t(d.selected)], look::text(disabled));
    if (!button.empty()) {
        p.fillRect(button, look::buttonFace(disabled));
        look::shineBorder(p, button, d.open, disabled);
        // The arrow shifts by one pixel along with the sunken button.
        Rect glyph = d.open ? Rect{button.left + 1, button.top + 1, button.right + 1, button.bottom + 1} : button;
        // A button 16 wide gets an arrow of (16 - 4) / 3 = 4 rows; narrow ones keep at least 2.
        look::arrow(p, glyph, look::Direction::Down, std::max(2L, (button.width() - 4) / 3), look::text(disabled));
    }
}

void paintDropDownPopup(const DropDown &d, Painter &p) {
    if (d.open) paintListBox(d.popup, p);
}

}  // namespace zt::controls
