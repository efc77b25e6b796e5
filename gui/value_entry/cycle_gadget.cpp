// The cycle gadget: shows its chosen text with a pop-up mark; a click opens
// a small choice palette (a scrolling list with its scroller) at the gadget,
// which takes the keys while it is open. The wheel over the gadget steps
// through the choices.
#include <algorithm>
#include <cstring>

#include "gui/custom_gadgets/gadget_drawing.h"
#include "gui/gadgets/item_internal.h"
#include "gui/value_entry/value_entry.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

namespace {

// Opens a cycle gadget's choices as a popup list and stores the chosen id as the gadget's state. A
// click reaches openChoices(), which allocates one ChoiceList, points openList at it and builds a
// palette of a drawn list and a scroller. listFunction handles drawing and the mouse, listEvents
// the keys, the scroller and loss of activation; both find the record through openList, so one
// list is open at a time. Choosing goes through take(), which closes the list before raising the
// gadget event. Code that may have closed the list must not use the record again.
constexpr unsigned short ListPaletteId = 9000;
constexpr long MaxRows = 12;
constexpr long RowHeight = 16;

// Matches a name that is exactly one underscore; longer names starting with one are ordinary
// choices.
bool separator(const Node *n) { return n && n->name && n->name[0] == '_' && n->name[1] == 0; }

// top and highlight are indexes into the whole list, not rows on screen, and top stays between 0
// and count - visible. The count is taken when the list opens.
struct ChoiceList {
    ZTItem *owner;       // the cycle gadget
    long count, visible, top, highlight;
};

ChoiceList *openList = nullptr;  // the one open choice palette's record

ZTPalette *listPalette() {
    ZTPalette *p = FindPaletteZT(uint16_t(ListPaletteId));
    // A palette without a record, as while the list is closing, counts as no list.
    return p && openList ? p : nullptr;
}

ZTItem *listItem() {
    ZTPalette *p = listPalette();
    return p ? FindItem2ZT(p, 1) : nullptr;
}

void closeList() {
    ZTPalette *p = listPalette();
    ChoiceList *record = openList;
    // Cleared before the palette closes, so that forgetCycleList() finds nothing to do if the
    // closing leads there, and the record is freed once.
    openList = nullptr;
    if (p) ClosePaletteZT(p);
    FreeMemoryZT(record);
}

void scrollTo(ChoiceList &l, long top) {
    // With 30 choices and 12 visible, top is held between 0 and 18.
    l.top = std::clamp<long>(top, 0, std::max<long>(0, l.count - l.visible));
    if (ZTItem *list = listItem()) {
        wl::repaintItem(list);
        if (ZTItem *bar = FindItem2ZT(listPalette(), 2)) SetGadgetStateZT(bar, double(l.top));
    }
}

void highlight(ChoiceList &l, long index) {
    // Clamping lets the page keys overshoot and land on the first or last choice.
    index = std::clamp<long>(index, 0, l.count - 1);
    if (index == l.highlight) return;
    l.highlight = index;
    // Scrolls just far enough to show the choice: with top 0 and 12 visible, moving to index 12
    // sets top to 1.
    if (index < l.top)
        scrollTo(l, index);
    else if (index >= l.top + l.visible)
        scrollTo(l, index - l.visible + 1);
    if (ZTItem *list = listItem()) wl::repaintItem(list);
}

// Takes the choice at an index; separators are not taken.
void take(ChoiceList &l, long index) {
    // Copied out because closeList() frees the record that l refers to, and the owner is still
    // needed after it.
    ZTItem *owner = l.owner;
    Node *n = List_Entry(&owner->choices, index);
    // A separator leaves the list open.
    if (!n || separator(n)) return;
    // Compared before the state is set; choosing the current entry again closes the list without
    // an event.
    bool changed = owner->state != int32_t(n->id);
    SetGadgetStateZT(owner, double(n->id));
    closeList();
    if (changed && ZTEnv) raiseEvent(ZTEV_Gadget, reinterpret_cast<unsigned long>(owner), owner);
}

int listFunction(ZTCustomEvent *e) {
    ChoiceList *l = openList;
    ZTItem *item = e->item;
    if (!l) return 1;
    // The rows start below a 2 pixel border, so y = 35 is row 2. Positions above them need the
    // explicit -1, since (1 - 2) / 16 would round to row 0.
    long row = e->y >= 2 ? (e->y - 2) / RowHeight : -1;
    switch (e->kind) {
    case ZTCE_Draw:
    case ZTCE_DrawDisabled: {
        bool disabled = e->kind == ZTCE_DrawDisabled;
        ZTDrawInfo *dc = DrawBeginZT(item);
        if (!dc) return 1;
        long w = item->width;
        fillArea(dc, 0, 0, w, item->height, gadgetColour(stylePen(9), disabled));
        SetFontZT(dc, 0);
        // Stops at the end of the list as well as at the last visible row.
        for (long i = 0; i < l->visible && l->top + i < l->count; ++i) {
            Node *n = List_Entry(&l->owner->choices, l->top + i);
            long y = 2 + i * RowHeight;
            if (separator(n)) {
                SetPenZT(dc, gadgetColour(stylePen(5), disabled));
                DrawLineZT(dc, 4, y + RowHeight / 2, w - 5, y + RowHeight / 2);
                continue;
            }
            bool lit = l->top + i == l->highlight;
            // Filled before the text, which is drawn transparently over it.
            if (lit) fillArea(dc, 2, y, w - 4, RowHeight, gadgetColour(stylePen(17), disabled));
            long th = n && n->name ? GetTextHeightZT(dc, n->name) : 0;
            SetPenZT(dc, gadgetColour(stylePen(7), disabled));
            SetTextTransparencyZT(dc, 1);
            if (n && n->name) DrawTextZT(dc, n->name, 6, y + (RowHeight - th + 1) / 2);
        }
        (disabled ? DrawIShineBorder2ZT : DrawIShineBorderZT)(dc, 0, 0, w, item->height);
        DrawEndZT(dc);
        return 1;
    }
    case ZTCE_Update: wl::repaintItem(item); return 1;
    case ZTCE_MouseMove:
    case ZTCE_MouseDown:
        // The highlight follows the pointer whether or not a button is down.
        if (row >= 0 && row < l->visible && e->x >= 0 && e->x < item->width) highlight(*l, l->top + row);
        return 1;
    case ZTCE_MouseUp:
        // Releasing outside the list chooses nothing and keeps it open. After take() the record
        // may be gone.
        if ((item->flags & ZTIF_PointerInside) && row >= 0 && row < l->visible) take(*l, l->top + row);
        return 1;
    default: return 1;
    }
}

void listEvents(ZTEvent *e) {
    ChoiceList *l = openList;
    if (!l || !e->palette || uint16_t(e->palette->node.id) != ListPaletteId) return;
    switch (e->kind) {
    case ZTEV_Key:
        // Repeats are let through, so holding an arrow key keeps the highlight moving.
        if (e->qualifiers & ZTQ_Released) return;
        switch (e->code) {
        case ZTKEY_Up: highlight(*l, l->highlight - 1); break;
        case ZTKEY_Down: highlight(*l, l->highlight + 1); break;
        case ZTKEY_PageUp: highlight(*l, l->highlight - l->visible); break;
        case ZTKEY_PageDown: highlight(*l, l->highlight + l->visible); break;
        case 310:
        case 317: take(*l, l->highlight); break;
        case 316: closeList(); break;
        default: return;
        }
        e->result = 1;
        return;
    case ZTEV_Gadget: {
        auto *bar = reinterpret_cast<ZTItem *>(e->data);
        if (bar && bar->node.id == 2) {
            // Sets top directly instead of calling scrollTo(), which would write the position back
            // into the scroller that has just reported it.
            l->top = std::clamp<long>(bar->state, 0, std::max<long>(0, l->count - l->visible));
            if (ZTItem *list = listItem()) wl::repaintItem(list);
        }
        return;
    }
    case ZTEV_Deactivated: closeList(); return;
    default: return;
    }
}

void openChoices(ZTItem *owner) {
    if (openList) closeList();
    long count = List_Entries(&owner->choices);
    if (count <= 0 || !ZTEnv) return;
    auto *l = static_cast<ChoiceList *>(AllocMemoryZT(sizeof(ChoiceList), ZTMEM_Clear));
    if (!l) return;
    l->owner = owner;
    l->count = count;
    l->visible = std::min(count, MaxRows);
    // A state that matches no choice falls back to the first.
    l->highlight = std::max<long>(0, Find_IndexID(&owner->choices, uint32_t(owner->state)));
    // Puts the current choice on the last visible row where it can: index 20 of 30 with 12 visible
    // gives top 9, while index 3 gives 0.
    l->top = std::clamp<long>(l->highlight - l->visible + 1, 0, count - l->visible);
    long x = 0, y = 0;
    GetItemScreenPosZT(owner, &x, &y);
    ZTPalette *saved = ZTEnv->currentPalette;
    long barWidth = long(GetGadgetWidthZT(ZTGadgetVScroller, ZTSizeStandard));
    // The extra 4 pixels are the border above and below: 12 rows take 12 * 16 + 4 = 196.
    long height = l->visible * RowHeight + 4;
    // List and scroller together take the owner's width, unless that would leave the list narrower
    // than 40.
    long width = std::max<long>(owner->width - barWidth, 40);
    // Set before the palette is built, because the drawing function and listPalette() return early
    // without it.
    openList = l;
    bool shown = false;
    if (InitPaletteZT()) {
        InitGroupZT();
        AddGadgetZT(1, 0, 0, ZTGadgetCustom, ZTSizeStandard, "", ZTGA_CustomFunc,
                    reinterpret_cast<unsigned long>(listFunction), ZTGA_Width, (unsigned long)width, ZTGA_Height,
                    (unsigned long)height, TagDone);
        AddGadgetZT(2, ZTPL_RightOf | ZTPL_AlignTop, 1, ZTGadgetVScroller, ZTSizeStandard, "", ZTGA_Min, 0UL,
                    ZTGA_Max, (unsigned long)count, ZTGA_Page, (unsigned long)l->visible, ZTGA_Height,
                    (unsigned long)height, ZTLA_NoGap, 0UL, TagDone);
        EndGroupZT(1, 0, 0, "", ZTLA_NoMargins, 0UL, TagDone);
        if (EndPaletteZT(ListPaletteId, "Cycle", ZTPA_Callback, reinterpret_cast<unsigned long>(listEvents),
                         ZTLA_NoMargins, 0UL, TagDone)) {
            SetCurrentPaletteZT(uint16_t(ListPaletteId));
            shown = DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModePopup, ZTPA_X, (unsigned long)x, ZTPA_Y,
                                     (unsigned long)y, ZTPA_NoPrefs, 1UL, TagDone) != 0;
        }
    }
    if (!ZTEnv) return;
    if (!shown) {
        if (ZTEnv->currentPalette && uint16_t(ZTEnv->currentPalette->node.id) == ListPaletteId)
            ClosePaletteZT(ZTEnv->currentPalette);
        openList = nullptr;
        FreeMemoryZT(l);
    } else if (ZTItem *list = listItem()) {
        // The list lies over the gadget, whatever frame the window system puts around a popup.
        long lx = 0, ly = 0;
        GetItemScreenPosZT(list, &lx, &ly);
        ZTWindow *w = listPalette()->window;
        // Shifts the window by the difference between the wanted and the actual place: a list at
        // 103, 52 that belongs at 100, 50 moves by -3, -2. A window with a parent is left where it
        // is.
        if (w && (lx != x || ly != y) && !w->parent) {
            w->x += int32_t(x - lx);
            w->y += int32_t(y - ly);
            wl::placeWindow(w);
        }
        if (ZTItem *bar = FindItem2ZT(listPalette(), 2)) SetGadgetStateZT(bar, double(l->top));
    }
    // The popup became the current palette while it was built; the earlier one returns if it is
    // still alive.
    ZTEnv->currentPalette = saved && isAlive(saved) ? saved : nullptr;
}

// The next choice in a direction that is not a separator; the same at the ends.
int32_t steppedChoice(ZTItem *item, long direction) {
    long count = List_Entries(&item->choices);
    long index = Find_IndexID(&item->choices, uint32_t(item->state));
    for (long i = index + direction; i >= 0 && i < count; i += direction) {
        Node *n = List_Entry(&item->choices, i);
        if (n && !separator(n)) return int32_t(n->id);
    }
    // With no other choice in that direction the state is unchanged, which cycleWheel() takes as
    // nothing to do.
    return item->state;
}

}  // namespace

int cycleFunction(ZTCustomEvent *e) {
    ZTItem *item = e->item;
    switch (e->kind) {
    case ZTCE_MouseDown:
        item->pressed = 1;
        wl::repaintItem(item);
        return 1;
    case ZTCE_Enter:
    case ZTCE_Leave:
        // Crossing the edge matters just while the button is held.
        if (item->pressed) wl::repaintItem(item);
        return 1;
    case ZTCE_MouseUp: {
        // Read before pressed is cleared. A release outside the gadget drops the click, and the
        // gadget is repainted as released before the list opens.
        bool inside = item->pressed && (item->flags & ZTIF_PointerInside);
        item->pressed = 0;
        wl::repaintItem(item);
        if (inside && !(item->flags & ZTIF_Disabled)) openChoices(item);
        return 1;
    }
    default: return 1;  // drawn by the painter
    }
}

bool openCycleChoices(ZTItem *item) {
    if (!item || item->customFunc != cycleFunction) return false;
    // A disabled cycle gadget opens nothing but still returns true, which tells the caller that
    // the item was of this kind.
    if (!(item->flags & ZTIF_Disabled)) openChoices(item);
    return true;
}

bool cycleWheel(ZTItem *item, long notches) {
    if (item->customFunc == cycleFunction) {
        if (item->flags & ZTIF_Disabled || notches == 0) return true;
        // Positive notches step toward the start. One call moves one choice, however many notches
        // it reports.
        int32_t next = steppedChoice(item, notches > 0 ? -1 : 1);
        if (next == item->state) return true;
        SetGadgetStateZT(item, double(next));
        if (ZTEnv) raiseEvent(ZTEV_Gadget, reinterpret_cast<unsigned long>(item), item);
        return true;
    }
    if (item->customFunc == listFunction && openList) {
        // Over the open list the wheel scrolls one row per notch and leaves the highlight where it
        // is.
        scrollTo(*openList, openList->top - notches);
        return true;
    }
    return false;
}

void forgetCycleList(ZTPalette *closing) {
    if (!openList) return;
    ZTPalette *p = FindPaletteZT(uint16_t(ListPaletteId));
    // The owner's palette closing takes its choice palette with it.
    if (closing == p || (openList->owner && paletteOf(openList->owner) == closing)) {
        ChoiceList *record = openList;
        // Cleared first, so that closing the popup below cannot come back here and free the record
        // again.
        openList = nullptr;
        // When the popup itself is what is closing, it must not be closed a second time.
        if (p && closing != p) ClosePaletteZT(p);
        FreeMemoryZT(record);
    }
}

}  // namespace zt::gui
