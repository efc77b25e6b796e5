// Opening, closing and showing groups.
#include "foundation/tag_args.h"
#include "gui/gadgets/item_internal.h"
#include "gui/palettes/placement.h"

using namespace zt::gui;

ZTGroup *InitGroupZT(void) {
    ZTEnvironment *env = ZTEnv;
    // Once an error is recorded no further group is opened, which keeps the first error code.
    if (!env || env->errorCode != ZTERR_None) return nullptr;
    ZTPalette *p = env->currentPalette;
    if (!p) {
        env->errorCode = ZTERR_NoPalette;
        return nullptr;
    }
    auto *g = static_cast<ZTGroup *>(AllocMemoryZT(sizeof(ZTGroup), ZTMEM_Clear));
    if (!g) {
        env->errorCode = ZTERR_General;
        return nullptr;
    }
    NewList(&g->items);
    // The memory is zeroed, so only fields whose starting value is not zero are set. A negative
    // natural size means not yet measured; layout turns it into 0 if the first placement fails.
    g->explicitWidth = g->explicitHeight = -1;
    g->naturalWidth = g->naturalHeight = -1;
    g->palette = p;
    AddTail(&p->groups, &g->node);
    p->openGroup = g;
    return g;
}

namespace {

// The n-th group ended before `group`.
ZTGroup *earlierGroup(ZTGroup *group, int n) {
    // Tab strip groups do not use up a count, so n = 1 gives the nearest earlier group that is not
    // one.
    for (ZTGroup *g = previous(group); g; g = previous(g))
        if (!(g->flags & ZTGF_TabStrip) && --n == 0) return g;
    return nullptr;
}

void endGroup(short id, unsigned short placement, short relativeTo, const char *title, TagItem *tags) {
    ZTEnvironment *env = ZTEnv;
    ZTPalette *p = env ? env->currentPalette : nullptr;
    ZTGroup *g = p ? p->openGroup : nullptr;
    if (!g) return;
    // Closed before the rest is filled in; a second EndGroupZT without a new InitGroupZT finds no
    // open group and returns.
    p->openGroup = nullptr;
    g->node.id = uint16_t(id);
    g->placement = first<ZTGroup>(p->groups) == g ? containerPlacementOnly(placement) : placement;
    if (relativeTo < 0) {
        // A relativeTo of -1 means the group before this one. The pointer is kept with its id, and
        // a count that goes too far back gives null and 0.
        g->reference = earlierGroup(g, -relativeTo);
        g->relativeId = g->reference ? groupId(g->reference) : 0;
    } else {
        g->relativeId = uint16_t(relativeTo);
    }
    if (title && !AddName(&g->node, title)) env->errorCode = ZTERR_General;
    g->title = g->node.name;
    FreeMemoryZT(g->tags);
    // The group keeps its own copy, as later code searches these tags long after the caller's list
    // may be gone.
    g->tags = CloneTagItems(tags);
    if (!g->tags) env->errorCode = ZTERR_General;
    TagItem *state = g->tags;
    while (TagItem *t = NextTagItem(&state)) {
        switch (t->tag) {
        case ZTGR_Handler: g->handler = reinterpret_cast<ZTEventFunc>(t->data); break;
        case ZTGR_Cursor: g->cursor = uint16_t(t->data); break;
        case ZTGR_Collapse: g->flags |= ZTGF_Collapse; break;
        default: break;
        }
    }
    // Lets measuring give the group a size of 0 without placing anything.
    if (List_Empty(&g->items)) g->flags |= ZTGF_Empty;
}

}  // namespace

void EndGroupZT(short id, unsigned short placement, short relativeTo, const char *title, TagItem *tags) {
    endGroup(id, placement, relativeTo, title, tags);
}

void EndGroupZT(short id, unsigned short placement, short relativeTo, ZTStringId titleId, TagItem *tags) {
    endGroup(id, placement, relativeTo, text(titleId), tags);
}

void EndGroupZT(short id, unsigned short placement, short relativeTo, const char *title, ZTTagArg tag1,
                ...) {
    ZT_FORWARD_TAGS(tag1, endGroup(id, placement, relativeTo, title, zt_tags));
}

void EndGroupZT(short id, unsigned short placement, short relativeTo, ZTStringId titleId,
                ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, endGroup(id, placement, relativeTo, text(titleId), zt_tags));
}

void GroupVisibleZT(unsigned short id, int visible) {
    ZTPalette *p = ZTEnv ? ZTEnv->currentPalette : nullptr;
    if (!p) return;
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g)) {
        // Only the first group with this id is shown or hidden.
        if (groupId(g) != id) continue;
        if (visible) {
            // The flag must be cleared first, because createGroupControls returns at once for a
            // hidden group. Off screen only the flag changes, and createControls makes the
            // controls later.
            g->flags &= ~ZTGF_Hidden;
            if (isOnScreen(p)) createGroupControls(g);
        } else {
            destroyGroupControls(g);
            g->flags |= ZTGF_Hidden;
        }
        return;
    }
}
