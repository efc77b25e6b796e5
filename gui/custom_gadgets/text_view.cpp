// The read-only text view: wrapped text shown from the line given by its
// state, scrolled by its linked scroller, the wheel and the keys; lines
// selected with the mouse are copied to the clipboard.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gui/custom_gadgets/custom_gadgets.h"
#include "gui/custom_gadgets/gadget_drawing.h"
#include "gui/gadgets/item_internal.h"
#include "gui/windows/window_layer.h"
#include "platform/controls.h"

namespace zt::gui {

namespace {

// The lines are byte ranges into text, so a change of text has to be followed by wrap before
// anything reads them. The selection holds line numbers and goes stale in the same way. The index
// of the top line is not kept here but in the item's state.
struct TextView {
    std::string text;
    std::vector<std::pair<size_t, size_t>> lines;  // start, length
    long visible = 0;
    long lineHeight = 15;
    // Zero until the first ZTCE_Sized.
    long wrapWidth = 0;
    // The anchor stays on the line where the press began, while first and last are kept in order
    // on either side of it. -1 in first means that nothing is selected.
    long anchor = -1, first = -1, last = -1;       // selected lines
    bool selecting = false;
    bool linked = false;                           // the scroller's rule is in place
};

// Comparing customFunc first keeps the cast away from other gadgets, whose customData holds
// something else.
TextView *viewOf(ZTItem *item) {
    return item && item->customFunc == textViewFunction ? static_cast<TextView *>(item->customData) : nullptr;
}

// UTF-8 bytes after the first of a character have the form 10xxxxxx, and a line must not break in
// front of one.
bool continuation(char c) { return (uint8_t(c) & 0xC0) == 0x80; }

// Breaks the text into lines no wider than `width` pixels: at line breaks,
// after blanks, and inside words too long for a line.
void wrap(TextView &v, ZTDrawInfo *dc, long width) {
    v.lines.clear();
    const std::string &t = v.text;
    auto widthOf = [&](size_t from, size_t n) {
        // Without a drawing context each byte is taken as 7 pixels wide.
        if (!dc) return long(n) * 7;
        return GetTextWidthZT(dc, t.substr(from, n).c_str());
    };
    size_t start = 0;
    // Running up to and including the size gives empty text one empty line, and gives "a\n" the
    // two lines "a" and "".
    while (start <= t.size()) {
        size_t end = t.find('\n', start);
        if (end == std::string::npos) end = t.size();
        size_t lineStart = start;
        while (true) {
            size_t n = end - lineStart;
            if (n == 0 || widthOf(lineStart, n) <= width) {
                v.lines.push_back({lineStart, n});
                break;
            }
            // The longest piece that fits, ending after a blank where there is one.
            size_t fit = 0, blank = 0;
            // Tries longer pieces until one is too wide, noting the last whole character and the
            // last blank that fit. At 7 pixels a byte and width 49, "one two three" fits 7 bytes
            // with a blank at 4, so it becomes "one ", "two " and "three".
            for (size_t k = 1; k <= n; ++k) {
                if (k < n && continuation(t[lineStart + k])) continue;
                if (widthOf(lineStart, k) > width) break;
                fit = k;
                if (t[lineStart + k - 1] == ' ') blank = k;
            }
            // At least one byte is taken, so the loop moves on even when the width is smaller than
            // a character.
            size_t take = blank ? blank : std::max<size_t>(fit, 1);
            while (take < n && continuation(t[lineStart + take])) ++take;
            v.lines.push_back({lineStart, take});
            lineStart += take;
        }
        start = end + 1;
        if (end == t.size()) break;
    }
}

// The scroller's id is kept in customData2, and 0 means there is none. It is looked up in the
// view's own palette.
ZTItem *scrollerOf(ZTItem *item) {
    auto id = uint16_t(reinterpret_cast<uintptr_t>(item->customData2));
    ZTPalette *p = paletteOf(item);
    return id && p ? FindItem2ZT(p, id) : nullptr;
}

// The last top line that still fills the view: 100 lines with 20 visible give 80, and text that
// fits gives 0.
long topLimit(const TextView &v) { return std::max<long>(0, long(v.lines.size()) - v.visible); }

// Has to run after each wrap, because the range and the top line depend on the number of lines.
void relink(ZTItem *item, TextView &v) {
    item->minimum = 0;
    item->maximum = int32_t(topLimit(v));
    item->state = std::clamp<int32_t>(item->state, 0, item->maximum);
    if (ZTItem *bar = scrollerOf(item)) {
        ZTPalette *saved = ZTEnv->currentPalette;
        // The view's palette is made current while the scroller is changed and linked by id, and
        // the caller's palette is put back afterwards.
        ZTEnv->currentPalette = paletteOf(item);
        // The scroller gets the full line count with the page size beside it, whereas the view's
        // own maximum has the visible lines already taken off.
        ModifyItemZT(bar, ZTGA_Min, 0UL, ZTGA_Max, (unsigned long)v.lines.size(), ZTGA_Page,
                     (unsigned long)std::max<long>(v.visible, 1), TagDone);
        SetGadgetStateZT(bar, double(item->state));
        // This function runs on each resize and text change, so the flag keeps the rule from being
        // added again.
        if (!v.linked) {
            // The scroller moves the view.
            AddGadgetDependencyZT(uint16_t(bar->node.id), ZTDE_Always, 0UL, ZTDE_CopyValue,
                                  (unsigned long)uint16_t(item->node.id), TagDone);
            v.linked = true;
        }
        ZTEnv->currentPalette = saved;
    }
}

void measure(ZTItem *item, TextView &v, long width, long height) {
    ZTDrawInfo *dc = DrawBeginZT(item);
    if (dc) {
        SetFontZT(dc, 0);
        // At least 1, since the height is divided by it.
        v.lineHeight = std::max<long>(1, GetTextHeightZT(dc, "Ag"));
    }
    // Counts whole lines between margins of 2 pixels at the top and bottom: height 304 and line
    // height 15 give 20.
    v.visible = std::max<long>(0, (height - 4) / v.lineHeight);
    v.wrapWidth = width - 18;
    wrap(v, dc, v.wrapWidth);
    if (dc) DrawEndZT(dc);
}

// The state is set before the scroller, so the value that its rule copies back is one the view
// already has. A request past either end is limited first and does nothing if the view is there
// already.
void scrollTo(ZTItem *item, TextView &v, long top) {
    top = std::clamp<long>(top, 0, topLimit(v));
    if (top == item->state) return;
    item->state = int32_t(top);
    wl::repaintItem(item);
    if (ZTItem *bar = scrollerOf(item)) SetGadgetStateZT(bar, double(top));
}

// With nothing selected this is the whole text with its own line breaks. A selection is joined by
// displayed lines, so a place where the text was merely wrapped also gets a line break.
std::string selection(const TextView &v) {
    if (v.first < 0) return v.text;
    std::string out;
    for (long i = v.first; i <= v.last && i < long(v.lines.size()); ++i) {
        if (i > v.first) out += '\n';
        out += v.text.substr(v.lines[size_t(i)].first, v.lines[size_t(i)].second);
    }
    return out;
}

void draw(ZTCustomEvent *e, TextView &v) {
    ZTItem *item = e->item;
    bool disabled = e->kind == ZTCE_DrawDisabled || (item->flags & ZTIF_Disabled);
    ZTDrawInfo *dc = DrawBeginZT(item);
    if (!dc) return;
    long w = item->width, h = item->height;
    fillArea(dc, 0, 0, w, h, gadgetColour(ShadeColorZT(stylePen(1), 0.85), disabled));
    if (e->kind != ZTCE_Update) (disabled ? DrawIShineBorder2ZT : DrawIShineBorderZT)(dc, 0, 0, w, h);
    // Keeps long lines and the partly visible last row off the border.
    SetClipRectZT(dc, 2, 2, w - 4, h - 4);
    SetFontZT(dc, 0);
    SetTextTransparencyZT(dc, 1);
    // Goes one row beyond the whole lines, so that a partly visible line at the bottom is drawn
    // too.
    for (long row = 0; row <= v.visible; ++row) {
        long i = item->state + row;
        if (i >= long(v.lines.size())) break;
        long y = 2 + row * v.lineHeight;
        if (i >= v.first && i <= v.last && v.first >= 0)
            fillArea(dc, 2, y, w - 4, v.lineHeight, gadgetColour(stylePen(17), disabled));
        std::string line = v.text.substr(v.lines[size_t(i)].first, v.lines[size_t(i)].second);
        SetPenZT(dc, gadgetColour(stylePen(7), disabled));
        if (!line.empty()) DrawTextZT(dc, line.c_str(), 4, y);
    }
    DrawEndZT(dc);
}

long lineAt(ZTItem *item, const TextView &v, long y) {
    long row = y < 2 ? -1 : (y - 2) / v.lineHeight;
    return std::clamp<long>(item->state + row, 0, std::max<long>(0, long(v.lines.size()) - 1));
}

}  // namespace

// ZTCE_Create copies the text, but the lines exist only after ZTCE_Sized or a new text. Until then
// a press is ignored. If the view could not be allocated, later events return without effect.
int textViewFunction(ZTCustomEvent *e) {
    ZTItem *item = e->item;
    if (e->kind == ZTCE_Create) {
        auto *v = new (std::nothrow) TextView;
        if (!v) return 1;
        if (const char *t = static_cast<const char *>(item->userData)) v->text = t;
        item->customData = v;
        return 1;
    }
    TextView *v = viewOf(item);
    if (!v) return 1;
    switch (e->kind) {
    case ZTCE_CleanUp:
        item->customData = nullptr;
        delete v;
        return 1;
    case ZTCE_Sized:
        measure(item, *v, e->width, e->height);
        // Needs the line count and visible rows that measure has just set.
        relink(item, *v);
        return 1;
    case ZTCE_Draw:
    case ZTCE_DrawDisabled: draw(e, *v); return 1;
    case ZTCE_Update:
    case ZTCE_SetState: wl::repaintItem(item); return 1;
    case ZTCE_MouseDown:
        if (item->flags & ZTIF_Disabled || v->lines.empty()) return 1;
        v->anchor = v->first = v->last = lineAt(item, *v, e->y);
        v->selecting = true;
        wl::repaintItem(item);
        return 1;
    case ZTCE_MouseMove: {
        if (!v->selecting) return 1;
        // With the pointer above or below the view, each move event scrolls by one line, so the
        // selection can grow past what is shown.
        if (e->y < 0) scrollTo(item, *v, item->state - 1);
        if (e->y >= item->height) scrollTo(item, *v, item->state + 1);
        // The pointer is held inside the view, so the selection ends at a line on display after
        // the scroll.
        long at = lineAt(item, *v, std::clamp<long>(e->y, 2, item->height - 3));
        v->first = std::min(v->anchor, at);
        v->last = std::max(v->anchor, at);
        wl::repaintItem(item);
        return 1;
    }
    case ZTCE_MouseUp:
        if (!v->selecting) return 1;
        v->selecting = false;
        // A click without a drag copies the one line it hit.
        controls::setClipboardText(selection(*v));
        return 1;
    default: return 1;
    }
}

bool textViewWheel(ZTItem *item, long notches) {
    TextView *v = viewOf(item);
    if (!v) return false;
    // Three lines a notch, with positive notches going towards the start.
    scrollTo(item, *v, item->state - notches * 3);
    return true;
}

bool textViewKey(ZTItem *item, uint32_t code, uint32_t qualifiers) {
    TextView *v = viewOf(item);
    if (!v) return false;
    long top = item->state;
    switch (code) {
    case ZTKEY_Up: top -= 1; break;
    case ZTKEY_Down: top += 1; break;
    // A page is at least one line, so the key still moves a view too low for a whole line.
    case ZTKEY_PageUp: top -= std::max<long>(1, v->visible); break;
    case ZTKEY_PageDown: top += std::max<long>(1, v->visible); break;
    case ZTKEY_Home: top = 0; break;
    case ZTKEY_End: top = topLimit(*v); break;
    case 'c':
        // A plain c is left to the caller; with Ctrl the whole text is copied if nothing is
        // selected.
        if (!(qualifiers & ZTQ_Control)) return false;
        controls::setClipboardText(selection(*v));
        return true;
    default: return false;
    }
    scrollTo(item, *v, top);
    return true;
}

std::string textViewSelection(ZTItem *item) {
    TextView *v = viewOf(item);
    return v ? selection(*v) : std::string();
}

// Either pointer may be null. Neither is written when the item is not a text view.
long textViewLines(ZTItem *item, long *visible, long *lineHeight) {
    TextView *v = viewOf(item);
    if (!v) return 0;
    if (visible) *visible = v->visible;
    if (lineHeight) *lineHeight = v->lineHeight;
    return long(v->lines.size());
}

}  // namespace zt::gui

using namespace zt::gui;

void SetTextBoxGadgetStateZT(ZTItem *item, char *text) {
    if (!ZTEnv || !isGadget(item)) return;
    TextView *v = viewOf(item);
    if (!v) return;
    const char *t = text ? text : "";
    // Setting the same text again keeps the scroll position and the selection.
    if (v->text == t) return;
    v->text = t;
    // The selected line numbers belonged to the old text.
    v->first = v->last = v->anchor = -1;
    ZTDrawInfo *dc = DrawBeginZT(item);
    if (dc) SetFontZT(dc, 0);
    // Before the first sizing there is no stored width, so it is worked out with the same margin
    // of 18 that measure uses.
    wrap(*v, dc, v->wrapWidth > 0 ? v->wrapWidth : item->width - 18);
    if (dc) DrawEndZT(dc);
    // Reset before relink, which passes the state on to the scroller and so moves it to the top as
    // well.
    item->state = 0;
    relink(item, *v);
    zt::wl::repaintItem(item);
}

void SetTextBoxGadgetStateZT(unsigned long id, char *text) {
    if (!ZTEnv) return;
    SetTextBoxGadgetStateZT(FindItemZT(uint16_t(id)), text);
}
