// List boxes: one selected row, chosen by click, drag or keys; scrolled by the
// wheel and the scroll bar at the right; the selection kept in view.
#include <algorithm>

#include "platform/controls.h"
#include "platform/controls/control_look.h"
#include "platform/controls/text_steps.h"
#include "zt_foundation.h"

namespace zt::controls {

namespace {

// Keeps three things in step: the selected index, the first visible row in l.top and the position
// of the scroll bar. listLayout derives the bar and its range from bounds, font and items, and
// most handlers run it before they use any geometry. Keys, typed text, clicks and drags choose a
// row and pass it to listSelect, which stores it and scrolls it into view. While the bar has the
// mouse, its own functions handle the events and the new position is copied back to l.top. A drag
// above or below the rows goes on in listTick.
constexpr long WheelRows = 3;

// Without l.border the painter still draws a plain frame, which takes one pixel.
long borderWidth(const ListBox &l) { return l.border ? 2 : 1; }

int rowCount(const ListBox &l) { return int(std::min<size_t>(l.items.size(), size_t(INT32_MAX))); }

// With 10 rows and 4 visible the last top is 6, which puts the last row at the bottom; it is 0
// when all rows fit.
int maxTop(const ListBox &l, const TextMeasure &m) { return std::max(0, rowCount(l) - listVisibleRows(l, m)); }

// Changes of l.top go to the bar as well, or its next drag would start from an old position.
void setTop(ListBox &l, const TextMeasure &m, int top) {
    l.top = std::clamp(top, 0, maxTop(l, m));
    scrollTo(l.scroll, l.top);
}

// Folds ASCII letters so that typing ignores their case.
uint32_t folded(uint32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Compares whole decoded characters, not bytes. A text that ends before the prefix does not match,
// and an empty prefix matches everything.
bool startsWith(const std::string &text, const std::string &prefix) {
    const char *t = text.c_str(), *p = prefix.c_str();
    while (*p) {
        if (!*t || folded(uint32_t(GetCharAdvance(&t))) != folded(uint32_t(GetCharAdvance(&p)))) return false;
    }
    return true;
}

// True when the text is one character typed again and again.
bool oneCharacterRepeated(const std::string &typed, std::string *first) {
    size_t n = steps::next(typed, 0);
    *first = typed.substr(0, n);
    // Steps by the byte length of the first character: "éé" is 4 bytes with n = 2, so one
    // comparison at offset 2 decides.
    for (size_t at = n; at < typed.size(); at += n)
        if (typed.compare(at, n, *first) != 0) return false;
    return true;
}

// The event counts as handled even when the selection stayed; the note and the repaint need a real
// change.
Reply selectionReply(bool changed, uint32_t note) {
    Reply r;
    r.handled = true;
    if (changed) {
        r.redraw = true;
        r.notes |= note;
    }
    return r;
}

}  // namespace

int typeAheadFind(TypeAhead &t, const std::vector<std::string> &items, int selected, const char *utf8, uint32_t now) {
    std::string typed = steps::validUtf8(utf8);
    if (typed.empty()) return -1;
    // The unsigned difference stays right when the millisecond counter wraps. After a pause longer
    // than TypeAheadMs a new prefix begins.
    if (t.typed.empty() || now - t.last > TypeAheadMs) t.typed.clear();
    t.typed += typed;
    t.last = now;
    int count = int(std::min<size_t>(items.size(), size_t(INT32_MAX)));
    if (count == 0) return -1;
    // A longer prefix may still fit the selected row; a new or repeated
    // character moves on to the next row it starts.
    std::string first;
    bool repeated = oneCharacterRepeated(t.typed, &first);
    const std::string &wanted = repeated ? first : t.typed;
    int from = std::clamp(selected, -1, count - 1);
    // With row 2 of 5 selected, typing "b" searches 3, 4, 0, 1, 2. If "a" follows in time, the
    // prefix "ba" starts at row 2 itself, so a row that still fits keeps the selection.
    int start = repeated || from < 0 ? from + 1 : from;
    for (int i = 0; i < count; ++i) {
        int row = (start + i) % count;
        if (startsWith(items[size_t(row)], wanted)) return row;
    }
    return -1;
}

long listRowHeight(const TextMeasure &m, Font font) { return m.lineHeight(font) + 2; }

// Depends on the bar's bounds from the last listLayout; while they are empty the rows take the
// full inner width.
Rect listRowArea(const ListBox &l) {
    Rect inner = inset(l.bounds, borderWidth(l));
    if (!l.scroll.bounds.empty()) inner.right = l.scroll.bounds.left;
    return inner;
}

// Counts whole rows only: 50 pixels at 16 each give 3. The lower limit of 1 keeps scrolling and
// paging going in a box less than one row high.
int listVisibleRows(const ListBox &l, const TextMeasure &m) {
    long rows = listRowArea(l).height() / std::max(1L, listRowHeight(m, l.font));
    return int(std::clamp(rows, 1L, long(INT32_MAX)));
}

void listLayout(ListBox &l, const TextMeasure &m) {
    Rect inner = inset(l.bounds, borderWidth(l));
    // Half the inner width is the most the bar may take, so a narrow box keeps room for its rows.
    long thickness = std::min(ScrollBarThickness, inner.width() / 2);
    l.scroll.vertical = true;
    l.scroll.enabled = l.enabled;
    l.scroll.bounds = thickness > 0 && !inner.empty() ? Rect{inner.right - thickness, inner.top, inner.right, inner.bottom}
                                                      : Rect{};
    int visible = listVisibleRows(l, m);
    // Clamped before it goes to the bar, since fewer items or a taller box may have put the old
    // top past the end.
    l.top = std::clamp(l.top, 0, maxTop(l, m));
    scrollSetRange(l.scroll, 0, rowCount(l), visible, l.top);
}

// Gives -1 outside the rows and in the empty space below the last one. With l.top 4 and rows 16
// high, a point 40 pixels down is 4 + 2 = row 6.
int listRowAt(const ListBox &l, const TextMeasure &m, long x, long y) {
    Rect rows = listRowArea(l);
    if (!rows.contains(x, y)) return -1;
    long index = l.top + (y - rows.top) / std::max(1L, listRowHeight(m, l.font));
    return index < rowCount(l) ? int(index) : -1;
}

void listSetItems(ListBox &l, const TextMeasure &m, std::vector<std::string> items) {
    l.items = std::move(items);
    // The selection is kept by index, not by text, so after new items it may stand on a different
    // string.
    if (l.selected >= rowCount(l)) l.selected = -1;
    listLayout(l, m);
}

// Scrolls just far enough: with 5 rows visible from 0, index 7 gives top 3 and shows as the last
// row. An index of -1 only renews the layout.
void listEnsureVisible(ListBox &l, const TextMeasure &m, int index) {
    listLayout(l, m);
    if (index < 0 || index >= rowCount(l)) return;
    int visible = listVisibleRows(l, m);
    if (index < l.top) setTop(l, m, index);
    else if (index >= l.top + visible) setTop(l, m, index - visible + 1);
}

// An index out of range clears the selection. The row is scrolled into view even if it was already
// selected, for instance after the wheel moved it away.
bool listSelect(ListBox &l, const TextMeasure &m, int index) {
    if (index < -1 || index >= rowCount(l)) index = -1;
    bool changed = index != l.selected;
    l.selected = index;
    listEnsureVisible(l, m, index);
    return changed;
}

Reply listKey(ListBox &l, const TextMeasure &m, uint32_t code, uint32_t q) {
    Reply r;
    if (!l.enabled || (q & (qual::Alt | qual::Control))) return r;
    listLayout(l, m);
    // A page is one row less than what is visible, so one row of the old view remains as a
    // landmark.
    int count = rowCount(l), page = std::max(1, listVisibleRows(l, m) - 1);
    int target;
    switch (code) {
    case key::Up: target = l.selected < 0 ? 0 : l.selected - 1; break;
    case key::Down: target = l.selected + 1; break;
    case key::PageUp: target = l.selected < 0 ? 0 : l.selected - page; break;
    case key::PageDown: target = l.selected < 0 ? page : l.selected + page; break;
    case key::Home: target = 0; break;
    case key::End: target = count - 1; break;
    default: return r;
    }
    r.handled = true;
    // Releases are claimed like presses but move nothing; an empty list must leave here, as the
    // clamp below needs count - 1 to be at least 0.
    if (q & qual::Released || count == 0) return r;
    return selectionReply(listSelect(l, m, std::clamp(target, 0, count - 1)), NoteSelected);
}

Reply listText(ListBox &l, const TextMeasure &m, const char *utf8, uint32_t now) {
    Reply r;
    if (!l.enabled || !utf8 || !*utf8) return r;
    r.handled = true;
    int row = typeAheadFind(l.typeAhead, l.items, l.selected, utf8, now);
    return row >= 0 ? selectionReply(listSelect(l, m, row), NoteSelected) : r;
}

Reply listMouseDown(ListBox &l, const TextMeasure &m, const MouseInput &in) {
    Reply r;
    if (!l.enabled || !l.bounds.contains(in.x, in.y)) return r;
    listLayout(l, m);
    r.handled = true;
    if (in.button != 1) return r;
    if (l.scroll.bounds.contains(in.x, in.y)) {
        l.scrollCaptured = true;
        Reply s = scrollMouseDown(l.scroll, in);
        if (s.notes & NoteScrolled) l.top = int(l.scroll.position);
        s.handled = true;
        return s;
    }
    // The drag starts even below the last row, so a press in the empty space can still be pulled
    // onto a row.
    l.dragging = true;
    l.dragDirection = 0;
    l.nextDragScroll = in.time + RepeatIntervalMs;
    int row = listRowAt(l, m, in.x, in.y);
    if (row < 0) return r;
    r = selectionReply(listSelect(l, m, row), NoteSelected);
    // Tested for exactly 2, so a third quick click does not activate the row again.
    if (in.clicks == 2) r.notes |= NoteActivated;
    return r;
}

Reply listMouseMove(ListBox &l, const TextMeasure &m, const MouseInput &in) {
    Reply r;
    if (l.scrollCaptured) {
        Reply s = scrollMouseMove(l.scroll, in);
        if (s.notes & NoteScrolled) l.top = int(l.scroll.position);
        return s;
    }
    // With followPointer the row under the pointer is selected with no button held, but only
    // inside the rows; a drag may leave them.
    if (!l.dragging && !l.followPointer) return r;
    listLayout(l, m);
    Rect rows = listRowArea(l);
    r.handled = true;
    if (l.dragging) {
        // Above or below the rows the list scrolls on with the ticks.
        l.dragDirection = in.y < rows.top ? -1 : in.y >= rows.bottom ? 1 : 0;
        if (l.dragDirection != 0) return r;
    } else if (!rows.contains(in.x, in.y)) {
        return r;
    }
    long y = std::clamp(in.y, rows.top, rows.bottom - 1);
    // The clamped x lets a drag that strays sideways go on selecting the rows at its height.
    int row = listRowAt(l, m, std::clamp(in.x, rows.left, rows.right - 1), y);
    if (row < 0) return r;
    return selectionReply(listSelect(l, m, row), l.dragging ? NoteDragged : NoteSelected);
}

Reply listMouseUp(ListBox &l, const TextMeasure &, const MouseInput &in) {
    Reply r;
    if (l.scrollCaptured) {
        l.scrollCaptured = false;
        return scrollMouseUp(l.scroll, in);
    }
    if (!l.dragging) return r;
    l.dragging = false;
    l.dragDirection = 0;
    r.handled = true;
    return r;
}

Reply listWheel(ListBox &l, const TextMeasure &m, long notches) {
    Reply r;
    if (!l.enabled || notches == 0) return r;
    listLayout(l, m);
    r.handled = true;
    int old = l.top;
    // Positive notches scroll towards the start: from top 10 one notch leads to 7. The selection
    // stays and may leave the view.
    long top = long(l.top) - notches * WheelRows;
    setTop(l, m, int(std::clamp(top, 0L, long(INT32_MAX))));
    if (l.top != old) {
        r.redraw = true;
        r.notes |= NoteScrolled;
    }
    return r;
}

Reply listTick(ListBox &l, const TextMeasure &m, uint32_t now) {
    Reply r;
    if (l.scrollCaptured) {
        r = scrollTick(l.scroll, now);
        if (r.notes & NoteScrolled) l.top = int(l.scroll.position);
        return r;
    }
    if (!l.dragging || l.dragDirection == 0 || int32_t(now - l.nextDragScroll) < 0) return r;
    l.nextDragScroll = now + RepeatIntervalMs;
    int count = rowCount(l);
    if (count == 0) return r;
    // The selection walks on past the edge, pulling the rows with it.
    int from = l.selected >= 0 ? l.selected : (l.dragDirection < 0 ? l.top : l.top + listVisibleRows(l, m) - 1);
    int to = std::clamp(from + l.dragDirection, 0, count - 1);
    r = selectionReply(listSelect(l, m, to), NoteDragged);
    // A tick answers no input event, so the flag set by selectionReply is taken back; the repaint
    // and the note remain.
    r.handled = false;
    return r;
}

Reply listFocus(ListBox &l, bool focused) {
    Reply r;
    if (l.focused == focused) return r;
    l.focused = focused;
    if (!focused) {
        l.dragging = false;
        l.dragDirection = 0;
    }
    r.redraw = true;
    return r;
}

void paintListBox(const ListBox &l, Painter &p) {
    if (l.bounds.empty()) return;
    bool disabled = !l.enabled;
    p.fillRect(l.bounds, look::fieldBackground(disabled));
    if (l.border) look::shineBorder(p, l.bounds, true, disabled);
    else look::frame(p, l.bounds, look::pen(3));

    Rect rows = listRowArea(l);
    if (!rows.empty()) {
        long rowHeight = std::max(1L, listRowHeight(p, l.font));
        p.pushClip(rows);
        long y = rows.top;
        // Runs until y passes the bottom, so a last row that fits only in part is drawn too and
        // cut by the clip.
        for (int i = l.top; i < rowCount(l) && y < rows.bottom; ++i, y += rowHeight) {
            Rect row{rows.left, y, rows.right, y + rowHeight};
            if (i == l.selected) p.fillRect(row, look::selectionBackground(disabled));
            const std::string &text = l.items[size_t(i)];
            look::textInRow(p, l.font, row, row.left + 2, text, look::text(disabled));
        }
        if (l.focused && l.enabled) {
            // With no selection the focus frame marks the top row. For a selected row scrolled out
            // of view, fy falls outside the clip and nothing shows.
            int row = l.selected >= 0 ? l.selected : l.top;
            long fy = rows.top + long(row - l.top) * rowHeight;
            look::focusFrame(p, Rect{rows.left, fy, rows.right, fy + rowHeight}, look::text(false));
        }
        p.popClip();
    }
    paintScrollBar(l.scroll, p);
}

}  // namespace zt::controls
