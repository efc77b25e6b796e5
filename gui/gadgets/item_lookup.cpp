// Finding items, their private records and their screen positions.
#include "gui/gadgets/item_internal.h"
#include "gui/windows/native_windows.h"

using namespace zt::gui;

// Finds items by id and tells their custom data and screen position. The search goes through the
// palette's groups and their items in list order, so the first of several equal ids wins. The
// overloads that take an id look only in the current palette.
ZTItem *FindItem2ZT(ZTPalette *palette, unsigned short id) {
    if (!ZTEnv || !palette) return nullptr;
    for (ZTGroup *g = first<ZTGroup>(palette->groups); g; g = next(g))
        for (ZTItem *i = first<ZTItem>(g->items); i; i = next(i))
            if (itemId(i) == id) return i;
    return nullptr;
}

ZTItem *FindItemZT(unsigned short id) { return ZTEnv ? FindItem2ZT(ZTEnv->currentPalette, id) : nullptr; }

void *GetCustomStructZT(ZTItem *item) { return item ? item->customData : nullptr; }

void *GetCustomStructZT(unsigned short id) { return GetCustomStructZT(FindItemZT(id)); }

// An item that is null or in no group gives 0, 0, and either output pointer may be null.
void GetItemScreenPosZT(ZTItem *item, long *x, long *y) {
    long sx = 0, sy = 0;
    if (item && item->group) {
        ZTPalette *p = item->group->palette;
        sx = p->originX + item->group->content.x + item->x;
        sy = p->originY + item->group->content.y + item->y;
        // The window layer knows where the client area is, also for documents inside the frame.
        long ox = 0, oy = 0;
        if (p->window && nativeHost(p->window, nullptr, nullptr)) {
            clientOrigin(p->window, &ox, &oy);
        } else {
            // Without a native host the window offsets add up: a window at x 100 in a parent at 20
            // gives 120.
            for (ZTWindow *w = p->window; w; w = w->parent) {
                ox += w->x;
                oy += w->y;
            }
        }
        sx += ox;
        sy += oy;
    }
    if (x) *x = sx;
    if (y) *y = sy;
}
