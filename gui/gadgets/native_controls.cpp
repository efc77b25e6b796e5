// Creating and destroying the native controls of shown palettes: per
// visible group its frame, then its items, those flagged create-last after
// the others.
#include "gui/gadgets/item_internal.h"
#include "gui/windows/window_controls.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

namespace {

// Gadgets of these two types get no native control; every other item passes.
bool hasControl(const ZTItem *item) {
    return !(item->kind == ZTItemGadget && (item->type == ZTGadgetType11 || item->type == ZTGadgetType12));
}

void createItemControl(ZTItem *item) {
    if ((item->flags & ZTIF_Hidden) || !hasControl(item)) return;
    ZTPalette *p = item->group->palette;
    // The rectangle in palette coordinates: origin 10, content 5 and item x 3 give 18. Layout
    // compares its new result with this one to decide whether ZTIF_Recreate is needed, so it is
    // stored even when the control already exists.
    item->previous = {p->originX + item->group->content.x + item->x,
                      p->originY + item->group->content.y + item->y, item->width, item->height};
    if (!item->nativeControl) {
        wl::createControl(item);
        if (item->customFunc) {
            // Sent only after a control was really created, to tell the custom function its size.
            ZTCustomEvent e = customEvent(item, ZTCE_Sized);
            e.width = item->width;
            e.height = item->height;
            callCustom(item, e);
        }
    }
    item->flags &= ~ZTIF_Recreate;
}

void destroyItemControl(ZTItem *item) {
    if (!item->nativeControl) return;
    // The control stays and the custom function is told instead. As nativeControl remains set, a
    // later createItemControl will not make a second one.
    if (item->flags & ZTIF_KeepNative) {
        callCustom(item, ZTCE_KeepNative);
        return;
    }
    wl::destroyControl(item);
}

}  // namespace

// Can be called again at any time: an existing frame or control is kept and only what is absent
// gets created.
void createGroupControls(ZTGroup *group) {
    if (group->flags & ZTGF_Hidden) return;
    if (FindTagItem(ZTGR_Frame, group->tags) && !group->frame) wl::createFrame(group);
    for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i))
        if (!(i->flags & ZTIF_CreateLast)) createItemControl(i);
    for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i))
        if (i->flags & ZTIF_CreateLast) createItemControl(i);
    group->flags &= ~ZTGF_Recreate;
}

void destroyGroupControls(ZTGroup *group) {
    for (ZTItem *i = first<ZTItem>(group->items); i; i = next(i)) destroyItemControl(i);
    if (group->frame) wl::destroyFrame(group);
}

void createControls(ZTPalette *p) {
    if (!isOnScreen(p)) return;
    // Must come before the groups, since item rectangles are computed from the palette's origin.
    updateOrigins(p);
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g)) createGroupControls(g);
    for (ZTPalette *c = first<ZTPalette>(p->children); c; c = next(c))
        if (!(c->flags & ZTPF_Hidden)) createControls(c);
    // Only the outermost palette sets the focus, once the controls of its children exist.
    if (!p->parent) focusOnOpen(p);
}

void destroyControls(ZTPalette *p) {
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g)) destroyGroupControls(g);
    // Hidden children are visited too, unlike in createControls.
    for (ZTPalette *c = first<ZTPalette>(p->children); c; c = next(c)) destroyControls(c);
}

}  // namespace zt::gui

namespace zt::gui {

void recreateMovedControls(ZTPalette *p) {
    if (!isOnScreen(p)) return;
    updateOrigins(p);
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g)) {
        if (g->flags & ZTGF_Hidden) continue;
        // Flagged frames and controls are destroyed first; createGroupControls then fills just
        // these gaps and clears the flags, so controls that did not move survive.
        if ((g->flags & ZTGF_Recreate) && g->frame) wl::destroyFrame(g);
        for (ZTItem *i = first<ZTItem>(g->items); i; i = next(i))
            if ((i->flags & ZTIF_Recreate) && i->nativeControl && !(i->flags & ZTIF_KeepNative))
                wl::destroyControl(i);
        createGroupControls(g);
    }
    for (ZTPalette *c = first<ZTPalette>(p->children); c; c = next(c))
        if (!(c->flags & ZTPF_Hidden)) recreateMovedControls(c);
}

}  // namespace zt::gui
