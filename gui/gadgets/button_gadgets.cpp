// Mouse behaviour of owner-drawn buttons, toggles, radio buttons and check
// boxes. Drawing is the window layer's painter, asked for through repaints.
#include "gui/gadgets/item_internal.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

namespace {

void followWithGadgetEvent(ZTCustomEvent *e) {
    e->followKind = ZTEV_Gadget;
    e->followData = reinterpret_cast<unsigned long>(e->item);
}

int pressRelease(ZTCustomEvent *e, bool flips) {
    ZTItem *item = e->item;
    switch (e->kind) {
    case ZTCE_MouseDown:
        item->pressed = 1;
        if ((item->flags & ZTIF_Exclusive) && item->state == 0) {
            item->state = 1;
            followWithGadgetEvent(e);
        }
        wl::repaintItem(item);
        return 1;
    case ZTCE_Enter:
    case ZTCE_Leave:
        if (item->pressed) wl::repaintItem(item);
        return 1;
    case ZTCE_MouseUp: {
        bool inside = item->pressed && (item->flags & ZTIF_PointerInside);
        item->pressed = 0;
        if (inside && !(item->flags & ZTIF_Exclusive)) {
            bool doubleClick = e->qualifiers & ZTQ_DoubleClick;
            if (flips && !doubleClick && !FindTagItem(ZTGA_NoToggle, item->tags)) item->state = !item->state;
            followWithGadgetEvent(e);
        }
        wl::repaintItem(item);
        return 1;
    }
    default:
        return 1;  // sizes stay standard; drawing is done by the painter
    }
}

}  // namespace

int buttonFunction(ZTCustomEvent *e) {
    return pressRelease(e, e->item->type == ZTGadgetToggle || e->item->type == ZTGadgetRadio);
}

int checkBoxFunction(ZTCustomEvent *e) { return pressRelease(e, true); }

}  // namespace zt::gui
