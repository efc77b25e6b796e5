// Enabling, hiding and marking items together with their labels.
#include <initializer_list>

#include "gui/gadgets/item_internal.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

namespace {

// Applies fn to the item and its label chain (left, right, above, below),
// not following the links of items the library made.
template <class F>
void withLabels(ZTItem *item, F &&fn, int depth = 0) {
    fn(item);
    // The item passed in is always expanded, even when the library made it. Library items met
    // further along get fn but are not followed.
    if (depth > 0 && (item->flags & ZTIF_Library)) return;
    // Bounds the walk when links form a ring. If A and B link only to each other, fn runs ten
    // times, five on each, so fn must tolerate repeated calls.
    if (depth > 8) return;
    for (ZTItem *l : {item->leftLabel, item->rightLabel, item->aboveLabel, item->belowLabel})
        if (l && l != item) withLabels(l, fn, depth + 1);
}

bool controlsShown(ZTItem *item) {
    // An item without a group has no palette, so the test of p also guards the access to
    // item->group.
    ZTPalette *p = paletteOf(item);
    return p && isOnScreen(p) && !(item->group->flags & ZTGF_Hidden);
}

}  // namespace

void setEnabled(ZTItem *item, bool enabled) {
    bool shown = controlsShown(item);
    withLabels(item, [&](ZTItem *i) {
        if (enabled)
            i->flags &= ~ZTIF_Disabled;
        else
            i->flags |= ZTIF_Disabled;
        // A hidden item only has its flag changed.
        if (shown && !(i->flags & ZTIF_Hidden)) {
            wl::enableControl(i, enabled);
            wl::repaintItem(i);
        }
    });
}

void setVisible(ZTItem *item, bool visible) {
    ZTPalette *p = paletteOf(item);
    // Without a window, or when the window shows another outermost palette, nothing happens at
    // all: the hidden flag keeps its value too. In a hidden group the flags do change, but no
    // control is created or destroyed.
    if (!p || !p->window) return;
    ZTPalette *top = outermost(p);
    if (top->window->shownPalette != top) return;
    bool shown = controlsShown(item);
    withLabels(item, [&](ZTItem *i) {
        if (visible) {
            i->flags &= ~ZTIF_Hidden;
            if (shown) wl::createControl(i);
        } else {
            i->flags |= ZTIF_Hidden;
            if (shown) wl::destroyControl(i);
        }
    });
}

}  // namespace zt::gui

using namespace zt::gui;

void ItemEnabledZT(ZTItem *item, int enabled) {
    if (!ZTEnv || !item) return;
    setEnabled(item, enabled != 0);
}

void ItemEnabledZT(unsigned short id, int enabled) {
    if (!ZTEnv) return;
    // Ids are looked up in the current palette only; an unknown one arrives as null and is
    // ignored.
    ItemEnabledZT(FindItemZT(id), enabled);
}

void ItemVisibleZT(ZTItem *item, int visible) {
    if (!ZTEnv || !item) return;
    setVisible(item, visible != 0);
}

void ItemVisibleZT(unsigned short id, int visible) {
    if (!ZTEnv) return;
    ItemVisibleZT(FindItemZT(id), visible);
}

void MarkItemZT(ZTItem *item, int marked) {
    if (!ZTEnv || !item) return;
    if (marked)
        item->flags |= ZTIF_Marked;
    else
        item->flags &= ~ZTIF_Marked;
}

void MarkItemZT(unsigned short id, int marked) {
    if (!ZTEnv) return;
    MarkItemZT(FindItemZT(id), marked);
}

void ItemVisibleIfMarkedZT(unsigned short id) {
    if (!ZTEnv) return;
    if (ZTItem *item = FindItemZT(id)) setEnabled(item, (item->flags & ZTIF_Marked) != 0);
}
