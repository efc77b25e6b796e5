// Single-line entries: editing, caret and selection, clipboard, filtering.
#include <algorithm>

#include "platform/controls.h"
#include "platform/controls/text_steps.h"
#include "zt_foundation.h"

namespace zt::controls {

namespace {

// Works on state kept in Entry: UTF-8 text, the byte offsets caret and anchor whose span is the
// selection, a horizontal scroll, one undo state and the drag in progress. Typing, pasting and
// deleting all end in replaceSelection, which saves the undo state before it touches the text.
// Mouse input turns pixels into offsets with positionAt and moves caret and anchor directly. Input
// handlers then bring the caret back into view and answer with a Reply: event taken, repaint
// wanted, notes for the owner. entryTick has to be called regularly, since blinking and scrolling
// past the edges during a drag run on it.
size_t selectionStart(const Entry &e) { return std::min(e.caret, e.anchor); }
size_t selectionEnd(const Entry &e) { return std::max(e.caret, e.anchor); }

// Measures from the start of the text each time rather than adding up single characters, so
// offsets land on the same pixels as in paintEntry, which measures the same way.
long prefixWidth(const Entry &e, const TextMeasure &m, size_t pos) {
    return pos ? m.textWidth(e.font, e.text.data(), pos) : 0;
}

// Moves scrollX no further than needed. With 100 visible pixels, scrollX 0 and the caret at 150,
// scrollX becomes 51 and the caret lands on pixel 99, the last one.
void keepCaretVisible(Entry &e, const TextMeasure &m) {
    long visible = entryTextArea(e).width();
    if (visible <= 0) {
        e.scrollX = 0;
        return;
    }
    long caretX = prefixWidth(e, m, e.caret);
    // The caret is one pixel wide and must show whole.
    if (caretX - e.scrollX > visible - 1) e.scrollX = caretX - visible + 1;
    if (caretX < e.scrollX) e.scrollX = caretX;
    // No empty room at the right while text is scrolled out at the left.
    long total = prefixWidth(e, m, e.text.size());
    // The + 1 is the caret's own pixel after the last character. If a deletion shrinks the text to
    // 120 pixels in a field of 100, the limit is 21, so a scrollX of 51 drops to 21.
    e.scrollX = std::clamp(e.scrollX, 0L, std::max(0L, total + 1 - visible));
}

// The boundary nearest to a point of the text area.
size_t positionAt(const Entry &e, const TextMeasure &m, long x) {
    // A point left of the text gives a negative tx, which stops the loop at once with offset 0; a
    // point past the end walks through to text.size().
    long tx = x - entryTextArea(e).left + e.scrollX;
    size_t at = 0;
    long atWidth = 0;
    while (at < e.text.size()) {
        size_t n = steps::next(e.text, at);
        long w = prefixWidth(e, m, n);
        // For a first character 8 pixels wide the limit is (0 + 8 + 1) / 2 = 4: pixels 0 to 3 give
        // the offset before it, pixel 4 and beyond go on to the next.
        if (tx < (atWidth + w + 1) / 2) break;  // left of the character's middle
        at = n;
        atWidth = w;
    }
    return at;
}

// There is no clock here, so the caret is shown at once and restartBlink leaves it to the next
// entryTick to start a new blink period.
void afterInput(Entry &e, const TextMeasure &m) {
    keepCaretVisible(e, m);
    e.caretOn = true;
    e.restartBlink = true;
}

// Caret movement; the selection collapses unless extended.
void moveCaret(Entry &e, size_t pos, bool extend) {
    e.caret = pos;
    if (!extend) e.anchor = pos;
    e.typing = false;
}

// A run of typing shares one saved state: typing "abc" into an empty entry saves "" at the first
// character and joins the other two. A caret move, a deletion or a paste clears e.typing, so the
// next character saves afresh.
void saveUndo(Entry &e, bool typing) {
    bool joins = typing && e.typing && e.caret == e.anchor;
    if (!joins) {
        e.undoText = e.text;
        e.undoCaret = e.caret;
        e.undoAnchor = e.anchor;
        e.canUndo = true;
    }
    e.typing = typing;
}

// The accepted characters of typed or pasted text, cut to what still fits
// once the selection is replaced.
std::string acceptedInput(const Entry &e, const char *utf8) {
    std::string accepted;
    for (const char *p = utf8; *p;) {
        long n = CharSize(p);
        bool character = n > 1 || uint8_t(*p) < 0x80;  // stray bytes are never taken
        if (character && entryAccepts(e.kind, uint32_t(GetChar(p)))) accepted.append(p, size_t(n));
        p += n;
    }
    // The selected bytes count as free because they are about to go: with maxBytes 10, 8 bytes of
    // text and 3 selected, kept is 5 and room is 5. The comparison keeps the unsigned subtraction
    // from wrapping when the text is already over the limit.
    size_t kept = e.text.size() - (selectionEnd(e) - selectionStart(e));
    size_t room = e.maxBytes > kept ? e.maxBytes - kept : 0;
    if (accepted.size() > room) accepted.resize(steps::floor(accepted, room));
    return accepted;
}

bool replaceSelection(Entry &e, const std::string &with, bool typing) {
    size_t a = selectionStart(e), b = selectionEnd(e);
    // Nothing to remove and nothing to insert must leave before saveUndo, or an empty cut would
    // overwrite the undo state.
    if (a == b && with.empty()) return false;
    saveUndo(e, typing);
    e.drag = EntryDrag::None;  // a drag's word and positions belong to the old text
    e.text.replace(a, b - a, with);
    e.caret = e.anchor = a + with.size();
    return true;
}

// Deletes from the caret to `to` when nothing is selected, else the selection.
bool deleteTowards(Entry &e, size_t to) {
    if (e.caret == e.anchor) {
        if (to == e.caret) return false;
        // Turns the stretch to delete into a selection. saveUndo records this anchor, so undoing a
        // Backspace brings the character back selected.
        e.anchor = to;
    }
    return replaceSelection(e, std::string(), false);
}

void copySelection(const Entry &e) {
    if (entryHasSelection(e)) setClipboardText(entrySelectedText(e));
}

bool paste(Entry &e) {
    std::string clip;
    if (!clipboardText(&clip)) return false;
    std::string accepted = acceptedInput(e, clip.c_str());
    // Without this a clipboard with no acceptable character would delete the selection.
    if (accepted.empty()) return false;
    return replaceSelection(e, accepted, false);
}

// Swaps instead of restoring, so the undone state becomes the saved one and a second call redoes
// it. That is why Ctrl+Z and Ctrl+Y can share this function.
bool undo(Entry &e) {
    if (!e.canUndo) return false;
    std::swap(e.text, e.undoText);
    std::swap(e.caret, e.undoCaret);
    std::swap(e.anchor, e.undoAnchor);
    e.typing = false;
    e.drag = EntryDrag::None;
    return true;
}

// Keys the entry keeps, pressed or released, so that they never become key events.
bool consumes(uint32_t code, uint32_t q) {
    bool ctrl = q & qual::Control;
    if (q & qual::Alt) return false;  // menu and shortcut keys
    switch (code) {
    case key::Left: case key::Right: case key::Home: case key::End: case key::Backspace:
    case key::Delete: case key::Return: case key::KeypadEnter: case key::Tab:
        return true;
    // Without Control these letters leave the switch and count as typed text in the range test
    // below.
    case 'a': case 'c': case 'x': case 'v': case 'z': case 'y':
        if (ctrl) return true;
        break;
    default:
        break;
    }
    return code >= key::Space && code < key::FirstSpecial && !ctrl;  // typed as text
}

// After a double click the first word always stays selected. With that word at 4 to 9, dragging to
// 6 keeps anchor 4 and caret 9; dragging to 2, in a word at 0 to 3, flips to anchor 9 and caret 0.
void dragTo(Entry &e, size_t pos) {
    if (e.drag == EntryDrag::Words) {
        size_t s, t;
        steps::wordAt(e.text, pos, &s, &t);
        if (pos < e.wordStart) {
            e.anchor = e.wordEnd;
            e.caret = s;
        } else {
            e.anchor = e.wordStart;
            e.caret = std::max(t, e.wordEnd);
        }
    } else {
        e.caret = pos;
    }
}

}  // namespace

// Judges one character without regard to its place, so the numeric kinds take '-' anywhere and the
// text need not form a valid number.
bool entryAccepts(EntryKind kind, uint32_t c) {
    switch (kind) {
    case EntryKind::Integer:
        return (c >= '0' && c <= '9') || c == '-';
    case EntryKind::Real:
        return (c >= '0' && c <= '9') || c == '-' || c == '.';
    case EntryKind::Text:
        break;
    }
    // Tab, Return and the other control characters have no place in one line.
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c <= 0x10FFFF;
}

// Painting, hit testing and scrolling all take their edges from here; a margin changed elsewhere
// would put clicks and caret out of step with the drawn text.
Rect entryTextArea(const Entry &e) {
    return Rect{e.bounds.left + 3, e.bounds.top + 2, e.bounds.right - 3, e.bounds.bottom - 2};
}

bool entryHasSelection(const Entry &e) { return e.caret != e.anchor; }

std::string entrySelectedText(const Entry &e) {
    return e.text.substr(selectionStart(e), selectionEnd(e) - selectionStart(e));
}

void entrySetText(Entry &e, const TextMeasure &m, const char *text) {
    std::string t = steps::validUtf8(text);
    if (t.size() > e.maxBytes) t.resize(steps::floor(t, e.maxBytes));
    // Compared after cleaning and cutting, so setting the text already shown keeps the caret,
    // selection, undo state and any drag.
    if (t == e.text) return;
    e.text = std::move(t);
    e.caret = e.anchor = e.text.size();
    e.canUndo = false;
    e.typing = false;
    e.drag = EntryDrag::None;
    keepCaretVisible(e, m);
}

void entrySelect(Entry &e, const TextMeasure &m, size_t anchor, size_t caret) {
    // Callers may pass any offsets; steps::floor fits them to the text before they are stored, as
    // the other functions use caret and anchor unchecked.
    e.anchor = steps::floor(e.text, anchor);
    e.caret = steps::floor(e.text, caret);
    e.typing = false;
    keepCaretVisible(e, m);
}

void entrySelectAll(Entry &e, const TextMeasure &m) { entrySelect(e, m, 0, e.text.size()); }

Reply entryKey(Entry &e, const TextMeasure &m, uint32_t code, uint32_t q) {
    Reply r;
    if (!e.enabled) return r;
    // Set before the release test, so the release of a key is claimed along with its press.
    // Character keys are only claimed here; their text is inserted by entryText.
    r.handled = consumes(code, q);
    if (q & qual::Released) return r;
    bool ctrl = q & qual::Control, shift = q & qual::Shift, alt = q & qual::Alt;
    if (alt) return r;
    bool changed = false, moved = true;
    switch (code) {
    case key::Left:
        // A plain arrow first collapses a selection to its edge: with 2 to 5 selected, Left goes
        // to 2 and Right to 5, without a further step.
        if (entryHasSelection(e) && !shift) moveCaret(e, selectionStart(e), false);
        else moveCaret(e, ctrl ? steps::wordLeft(e.text, e.caret) : steps::previous(e.text, e.caret), shift);
        break;
    case key::Right:
        if (entryHasSelection(e) && !shift) moveCaret(e, selectionEnd(e), false);
        else moveCaret(e, ctrl ? steps::wordRight(e.text, e.caret) : steps::next(e.text, e.caret), shift);
        break;
    case key::Home:
        moveCaret(e, 0, shift);
        break;
    case key::End:
        moveCaret(e, e.text.size(), shift);
        break;
    case key::Backspace:
        changed = deleteTowards(e, ctrl ? steps::wordLeft(e.text, e.caret) : steps::previous(e.text, e.caret));
        break;
    case key::Delete:
        if (shift && !ctrl) {  // Shift+Delete cuts
            copySelection(e);
            changed = replaceSelection(e, std::string(), false);
        } else {
            changed = deleteTowards(e, ctrl ? steps::wordRight(e.text, e.caret) : steps::next(e.text, e.caret));
        }
        break;
    case key::Return:
    case key::KeypadEnter:
        r.notes |= NoteCommitted | NoteFocusRelease;
        moved = false;
        break;
    case key::Tab:
        // A fresh Reply drops the handled flag that consumes set, leaving Ctrl+Tab to others.
        if (ctrl) return Reply{};
        r.notes |= shift ? NoteFocusPrevious : NoteFocusNext;
        moved = false;
        break;
    default:
        moved = false;
        if (!ctrl) break;
        switch (code) {
        case 'a':
            entrySelectAll(e, m);
            moved = true;
            break;
        case 'c':
            copySelection(e);
            break;
        case 'x':
            copySelection(e);
            changed = replaceSelection(e, std::string(), false);
            break;
        case 'v':
            changed = paste(e);
            break;
        case 'z':
        case 'y':
            changed = undo(e);
            break;
        default:
            break;
        }
        break;
    }
    if (changed) r.notes |= NoteChanged;
    // moved stays true for a caret key that had nowhere to go, so even Left at offset 0 shows the
    // caret and restarts its blinking. Copying sets neither flag and repaints nothing.
    if (changed || moved) {
        afterInput(e, m);
        r.redraw = true;
    }
    return r;
}

Reply entryText(Entry &e, const TextMeasure &m, const char *utf8) {
    Reply r;
    if (!e.enabled || !utf8) return r;
    r.handled = true;  // refused characters stay with the entry too
    std::string accepted = acceptedInput(e, utf8);
    if (accepted.empty()) return r;
    if (replaceSelection(e, accepted, true)) {
        r.notes |= NoteChanged;
        r.redraw = true;
        afterInput(e, m);
    }
    return r;
}

Reply entryMouseDown(Entry &e, const TextMeasure &m, const MouseInput &in) {
    Reply r;
    if (!e.enabled || in.button != 1) return r;
    r.handled = r.redraw = true;
    // Resolved first, because selecting or showing the caret may change scrollX, and the pixel
    // belongs to the scroll the user clicked on.
    size_t pos = positionAt(e, m, in.x);
    e.typing = false;
    e.pointerX = in.x;
    if (in.clicks >= 3) {
        entrySelectAll(e, m);
        e.drag = EntryDrag::None;
    } else if (in.clicks == 2) {
        steps::wordAt(e.text, pos, &e.wordStart, &e.wordEnd);
        e.anchor = e.wordStart;
        e.caret = e.wordEnd;
        e.drag = EntryDrag::Words;
    } else {
        e.caret = pos;
        // With Shift the old anchor stays and the click extends the selection to the pointer.
        if (!(in.qualifiers & qual::Shift)) e.anchor = pos;
        e.drag = EntryDrag::Characters;
    }
    e.nextDragScroll = in.time + RepeatIntervalMs;
    afterInput(e, m);
    return r;
}

Reply entryMouseMove(Entry &e, const TextMeasure &m, const MouseInput &in) {
    Reply r;
    if (e.drag == EntryDrag::None) return r;
    r.handled = true;
    // Kept unclamped, since entryTick tells from it whether the pointer is beyond an edge.
    e.pointerX = in.x;
    // Past the edges the caret stops at the edge; the ticks scroll on from there.
    Rect area = entryTextArea(e);
    // The inner max keeps the upper bound from falling below the lower one in a very narrow field,
    // which std::clamp does not allow.
    long x = std::clamp(in.x, area.left, std::max(area.left, area.right - 1));
    size_t oldCaret = e.caret, oldAnchor = e.anchor;
    dragTo(e, positionAt(e, m, x));
    if (e.caret != oldCaret || e.anchor != oldAnchor) {
        afterInput(e, m);
        r.redraw = true;
    }
    return r;
}

Reply entryMouseUp(Entry &e, const TextMeasure &, const MouseInput &in) {
    Reply r;
    if (e.drag == EntryDrag::None || in.button != 1) return r;
    e.drag = EntryDrag::None;
    r.handled = true;
    return r;
}

Reply entryTick(Entry &e, const TextMeasure &m, uint32_t now) {
    Reply r;
    // The signed difference survives the wrap of the millisecond counter: now 0xFFFFFFFB and a
    // deadline of 5 give -10, so ten milliseconds remain.
    if (e.drag != EntryDrag::None && int32_t(now - e.nextDragScroll) >= 0) {
        Rect area = entryTextArea(e);
        size_t to = e.caret;
        if (e.pointerX < area.left) to = steps::previous(e.text, e.caret);
        else if (e.pointerX >= area.right) to = steps::next(e.text, e.caret);
        if (to != e.caret) {
            dragTo(e, to);
            keepCaretVisible(e, m);
            r.redraw = true;
        }
        e.nextDragScroll = now + RepeatIntervalMs;
    }
    bool show = e.focused && e.enabled;
    if (show && e.restartBlink) {
        e.blinkStart = now;
        e.restartBlink = false;
    }
    // Even periods since blinkStart show the caret and odd ones hide it, so it is on for the first
    // CaretBlinkMs after input.
    bool on = show && ((now - e.blinkStart) / CaretBlinkMs) % 2 == 0;
    if (on != e.caretOn) {
        e.caretOn = on;
        r.redraw = true;
    }
    return r;
}

// Caret and anchor survive a loss of focus, so the selection is back when focus returns. With the
// time at hand, the blink starts here directly and needs no restartBlink.
Reply entryFocus(Entry &e, bool focused, uint32_t now) {
    Reply r;
    if (e.focused == focused) return r;
    e.focused = focused;
    e.drag = EntryDrag::None;
    e.typing = false;
    e.caretOn = focused;
    e.blinkStart = now;
    e.restartBlink = false;
    r.redraw = true;
    return r;
}

}  // namespace zt::controls
