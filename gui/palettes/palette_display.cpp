// Displaying a palette: options, size, margins, layout, position, window.
#include "foundation/tag_args.h"
#include "gui/gadgets/item_internal.h"
#include "gui/preferences/palette_prefs.h"
#include "gui/palettes/placement.h"
#include "gui/windows/window_layer.h"

using namespace zt::gui;

namespace {

// The options of one DisplayPaletteZT call.
struct DisplayOptions {
    uint16_t mode = ZTModeFixed;
    uint32_t flags = 0;
    uint16_t placement = 0x0303;
    // Tells a requested placement from the default: in step 7 a document palette without one goes
    // near the corner of the document area.
    bool placementGiven = false;
    // 0 means no reference palette; a value above 65534 means the palette displayed before this
    // one.
    uint16_t relativeTo = 0;
    ZTWindow *window = nullptr;
    bool windowIdGiven = false;
    uint16_t windowId = 0;
    bool activate = true;
    ZTWindow *shareWindow = nullptr;
    uint16_t sharePalette = 0;
    // Separate marks, because -1 is also a coordinate a caller can ask for.
    bool xGiven = false, yGiven = false;
    long x = -1, y = -1;
    long xOffset = 0, yOffset = 0;
    bool widthGiven = false, heightGiven = false, outerWidth = false, outerHeight = false;
    long width = -1, height = -1;
    // Counts when preferences apply and the value is above 0; it then replaces the width or height
    // given by tag.
    long prefWidth = 0, prefHeight = 0;
    bool noPrefs = false;
};

// Walks the tags once, so the last of several equal tags wins, except for the flags, which are
// merged. The preferences name and the order go straight into the palette and stay set even when
// the display fails later.
DisplayOptions readOptions(ZTPalette *p, TagItem *tags) {
    DisplayOptions o;
    TagItem *state = tags;
    while (TagItem *t = NextTagItem(&state)) {
        unsigned long d = t->data;
        switch (t->tag) {
        case ZTPA_Mode: o.mode = uint16_t(d); break;
        case ZTPA_Flags: o.flags |= uint32_t(d); break;
        case ZTPA_Placement:
            o.placement = uint16_t(d);
            o.placementGiven = true;
            break;
        case ZTPA_RelativeTo: o.relativeTo = uint16_t(d); break;
        case ZTPA_Window: o.window = reinterpret_cast<ZTWindow *>(d); break;
        case ZTPA_WindowID:
            o.windowIdGiven = true;
            o.windowId = uint16_t(d);
            break;
        case ZTPA_Activate: o.activate = d != 0; break;
        case ZTPA_ShareWindow: o.shareWindow = reinterpret_cast<ZTWindow *>(d); break;
        case ZTPA_SharePalette: o.sharePalette = uint16_t(d); break;
        case ZTPA_X:
        case ZTPA_Left:
            o.xGiven = true;
            // Going through 32 bits brings back the sign: a tag holding 0xFFFFFFFF becomes -1, not
            // 4294967295.
            o.x = long(int32_t(d));
            break;
        case ZTPA_Y:
        case ZTPA_Top:
            o.yGiven = true;
            o.y = long(int32_t(d));
            break;
        case ZTPA_XOffset: o.xOffset = long(int32_t(d)); break;
        case ZTPA_YOffset: o.yOffset = long(int32_t(d)); break;
        case ZTPA_Width:
        case ZTPA_OuterWidth:
            o.widthGiven = true;
            // The later tag decides: an outer width followed by a plain width leaves a content
            // width.
            o.outerWidth = t->tag == ZTPA_OuterWidth;
            o.width = long(int32_t(d));
            break;
        case ZTPA_Height:
        case ZTPA_OuterHeight:
            o.heightGiven = true;
            o.outerHeight = t->tag == ZTPA_OuterHeight;
            o.height = long(int32_t(d));
            break;
        case ZTPA_PrefWidth: o.prefWidth = long(int32_t(d)); break;
        case ZTPA_PrefHeight: o.prefHeight = long(int32_t(d)); break;
        case ZTPA_NoPrefs: o.noPrefs = true; break;
        case ZTPA_PrefsName:
            if (d) {
                FreeMemoryZT(p->prefsName);
                p->prefsName = AllocString(reinterpret_cast<const char *>(d));
            }
            break;
        case ZTPA_Order: p->order = int32_t(d); break;
        default: break;
        }
    }
    return o;
}

// A window of the window list, by record or id; null when it is not there.
ZTWindow *listedWindow(ZTWindow *record, bool byId, uint16_t id) {
    // The record is compared but not dereferenced, so a pointer that matches no listed window
    // gives null. A record also shuts out the id: when it is given and not found, the id is not
    // tried.
    for (ZTWindow *w = first<ZTWindow>(ZTEnv->paletteList); w; w = next(w))
        if ((record && w == record) || (!record && byId && uint16_t(w->node.id) == id)) return w;
    if (ZTWindow *main = zt::wl::mainWindow())
        if ((record && main == record) || (!record && byId && uint16_t(main->node.id) == id)) return main;
    return nullptr;
}

// The palette's tag clone becomes its End tags followed by the display tags.
void chainTags(ZTPalette *p, TagItem *tags) {
    if (!p->tags) {
        p->tags = CloneTagItems(tags);
        return;
    }
    // The terminator of the End tags is turned for a moment into a link to the caller's tags, so
    // that one clone takes in both lists. If cloning fails it is put back, because the caller's
    // array need not outlive the call. The old list is freed only after the clone has been made
    // from it.
    TagItem *end = FindTagDone(p->tags);
    if (!end) return;
    *end = TagItem{TagMore, reinterpret_cast<unsigned long>(tags)};
    TagItem *chained = CloneTagItems(p->tags);
    if (!chained) {
        *end = TagItem{TagDone, 0};
        ZTEnv->errorCode = ZTERR_General;
        return;
    }
    FreeMemoryZT(p->tags);
    p->tags = chained;
}

// Keeps the strip from being added twice: a palette whose display failed returns to the built
// palettes with its groups in place and can be displayed again.
bool hasTabStripGroup(ZTPalette *p) {
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g))
        if (g->flags & ZTGF_TabStrip) return true;
    return false;
}

TagItem NoMarginTags[] = {{ZTLA_NoMargins, 0}, {TagDone, 0}};

// The floater's tab strip: a group at the container's top-left corner holding one gadget.
void addTabStripGroup(ZTPalette *p) {
    auto *g = static_cast<ZTGroup *>(AllocMemoryZT(sizeof(ZTGroup), ZTMEM_Clear));
    ZTItem *item = allocItem(ZTItemGadget);
    TagItem *tags = CloneTagItems(NoMarginTags);
    // The three allocations are checked and undone together. The display then goes on without a
    // strip, and the error code is the only sign of it.
    if (!g || !item || !tags) {
        FreeMemoryZT(g);
        if (item) freeItem(item);
        FreeMemoryZT(tags);
        ZTEnv->errorCode = ZTERR_General;
        return;
    }
    NewList(&g->items);
    g->flags = ZTGF_TabStrip;
    g->placement = 0x0909;
    g->tags = tags;
    g->palette = p;
    g->explicitWidth = g->explicitHeight = -1;
    item->type = ZTGadgetCustom;
    item->flags = ZTIF_Library;
    item->customFunc = tabStripFunction;
    item->tags = CloneTagItems(nullptr);
    item->group = g;
    // Linked in before step 6 of DisplayPaletteZT, so the layout there finds the strip among the
    // palette's groups.
    AddTail(&g->items, &item->node);
    AddTail(&p->groups, &g->node);
    item->naturalWidth = p->width;
    item->naturalHeight = zt::wl::tabStripHeight();
}

// The monitor holding the pointer; the first rectangle covers the desktop.
ZTRectT<long> pointerMonitor() {
    long px, py;
    zt::wl::pointerPosition(&px, &py);
    ZTEnvironment *env = ZTEnv;
    // Starts at 1, as the desktop rectangle at 0 would match first. Right and bottom edges are
    // exclusive: a monitor at x 1920 with width 1920 holds 1920 to 3839. With no match the desktop
    // rectangle is used, or the main monitor when that is empty.
    for (int i = 1; i < env->monitorCount && i < 4; ++i) {
        const ZTRectT<long> &m = env->monitors[i];
        if (m.width > 0 && m.height > 0 && px >= m.x && px < m.x + m.width && py >= m.y &&
            py < m.y + m.height)
            return m;
    }
    const ZTRectT<long> &first = env->monitors[0];
    if (first.width > 0 && first.height > 0) return first;
    return mainMonitor();
}

// Outer rectangle of the window that shows a displayed palette.
ZTRectT<long> outerRect(ZTPalette *r) {
    ZTWindow *w = outermost(r)->window;
    int32_t left, top, fw, fh;
    windowFrame(w->mode, w->flags, &left, &top, &fw, &fh);
    long x = w->x, y = w->y;
    // Window positions count from the parent window, so the parents' positions are added up to
    // reach desktop coordinates.
    for (ZTWindow *pw = w->parent; pw; pw = pw->parent) {
        x += pw->x;
        y += pw->y;
    }
    int32_t tab = ((w->flags & ZTPF_NoTabStrip) || w->mode != ZTModeFloater) ? 0 : zt::wl::tabStripHeight();
    // Steps back from the content to the frame: content at 100, 100 with a frame of 8 on the left
    // and 30 on top gives the corner 92, 70.
    return {x - left, y - top, w->width + fw, w->height + fh - tab};
}

void place(uint16_t placement, const ZTRectT<long> &r, const ZTRectT<long> &c, long w, long h, long gap, long *x,
           long *y) {
    *x = placeCoordinate(xRule(placement), r.x, r.width, c.x, c.width, w, gap, r.x);
    *y = placeCoordinate(yRule(placement), r.y, r.height, c.y, c.height, h, gap, r.y);
}

}  // namespace

// Works on the current palette and returns 0, with nothing changed, unless it is an outermost,
// ended one that is not being closed. The steps depend on their order: mode and flags settle the
// frame and margins, and the size from the layout feeds the position. For a modal palette the call
// returns after its loop has ended.
int DisplayPaletteZT(TagItem *tags) {
    ZTEnvironment *env = ZTEnv;
    ZTPalette *p = env ? env->currentPalette : nullptr;
    if (!p || p->parent || !(p->state & PS_Ended) || (p->state & PS_Closing)) return 0;

    // 1. Options.
    DisplayOptions o = readOptions(p, tags);
    if (o.mode == ZTModeDocument) o.flags |= ZTPF_Resizable;
    if ((o.flags & ZTPF_Embedded) && !zt::wl::mainWindow() && !listedWindow(o.window, o.windowIdGiven, o.windowId))
        o.flags &= ~ZTPF_Embedded;
    if (o.mode == ZTModePopup) o.flags |= ZTPF_NoClose | ZTPF_NoTitle;
    p->mode = o.mode;
    p->flags = o.flags;
    p->placement = o.placement;
    // Must come before the next line, which overwrites the last displayed id; the other way round,
    // the palette would be placed relative to itself.
    p->relativePalette = o.relativeTo > 65534 ? env->lastDisplayedId : o.relativeTo;
    env->lastDisplayedId = paletteId(p);

    // 2. The palette's tags: End tags, then these.
    chainTags(p, tags);

    // 3. Size.
    int32_t frameLeft, frameTop, frameW, frameH;
    windowFrame(p->mode, p->flags, &frameLeft, &frameTop, &frameW, &frameH);
    // Requested sizes are content sizes: an outer width of 300 with a frame of 16 asks for 284.
    if (o.widthGiven) p->requestedWidth = int32_t(o.outerWidth ? o.width - frameW : o.width);
    if (o.heightGiven) p->requestedHeight = int32_t(o.outerHeight ? o.height - frameH : o.height);
    SavedPalette saved;
    bool hasSaved = false;
    bool noPrefs = o.noPrefs || (p->flags & ZTPF_NoPrefs);
    if (!noPrefs) {
        if (o.prefWidth > 0) p->requestedWidth = int32_t(o.prefWidth);
        if (o.prefHeight > 0) p->requestedHeight = int32_t(o.prefHeight);
        hasSaved = lookupSavedPalette(p, &saved);
        if (hasSaved && saved.hasSize) {
            bool both = p->flags & ZTPF_Resizable;
            // A saved size fills only a dimension still at -1, and only one the user may resize,
            // so sizes from tags win over it.
            if (p->requestedWidth == -1 && (both || (p->flags & ZTPF_ResizeWidth)))
                p->requestedWidth = int32_t(saved.width);
            if (p->requestedHeight == -1 && (both || (p->flags & ZTPF_ResizeHeight)))
                p->requestedHeight = int32_t(saved.height);
        }
        // The saved record wins over the Embedded flag: without a window in it, the palette gets
        // no target even if the caller named one. A saved window id is used only when the caller
        // named no window.
        if (hasSaved && !saved.namesWindow) {
            p->flags &= ~ZTPF_Embedded;
            o.window = nullptr;
            o.windowIdGiven = false;
        } else if (hasSaved && !o.window && !o.windowIdGiven) {
            p->flags |= ZTPF_Embedded;
            o.windowIdGiven = true;
            o.windowId = saved.windowId;
        }
    }

    // 4. Margins, and the window an embedded palette goes into.
    p->targetWindow = listedWindow(o.window, o.windowIdGiven, o.windowId);
    if ((p->flags & ZTPF_Embedded) && !p->targetWindow) p->flags &= ~ZTPF_Embedded;
    bool embedded = p->flags & ZTPF_Embedded;
    // Needs the final Embedded bit, since the margins depend on it.
    readPaletteSpacing(p);
    if (embedded) {
        if (p->requestedWidth < 0) p->requestedWidth = p->targetWindow->width;
        if (p->requestedHeight < 0) p->requestedHeight = p->targetWindow->height;
    }

    // 5. A floater's tab strip.
    if (p->mode == ZTModeFloater && !(p->flags & ZTPF_NoTabStrip) && !hasTabStripGroup(p)) addTabStripGroup(p);

    // 6. Layout.
    layoutAtRequest(p);

    // 7. Position.
    ZTPalette *relative = p->relativePalette ? FindPaletteZT(p->relativePalette) : nullptr;
    if (relative == p) relative = nullptr;
    long x, y;
    if (embedded) {
        ZTWindow *target = p->targetWindow;
        ZTRectT<long> c{target->x, target->y, target->width, target->height};
        if (relative && outermost(relative)->window) {
            ZTWindow *rw = outermost(relative)->window;
            c = {rw->x, rw->y, rw->width, rw->height};
        }
        place(p->placement, c, c, p->width, p->height, styleMetric(ZTSM_PlacementGap), &x, &y);
        // An embedded palette's position counts from its target: x 250 in a window at 200 becomes
        // 50.
        x -= target->x;
        y -= target->y;
        x += o.xOffset;
        y += o.yOffset;
    } else {
        ZTRectT<long> c = pointerMonitor();
        ZTRectT<long> docArea{0, 0, 0, 0};
        if (p->mode == ZTModeDocument) c = docArea = zt::wl::documentArea();
        ZTRectT<long> r = relative && outermost(relative)->window ? outerRect(relative) : c;
        long outerW = p->width + frameW, outerH = p->height + frameH;
        if (p->mode == ZTModeDocument && !o.placementGiven && !relative) {
            x = docArea.x + 20;
            y = docArea.y + 30;
        } else {
            place(p->placement, r, c, outerW, outerH, 0, &x, &y);
        }
        // Moves from the outer corner to the content corner: outer x 100, offset 5 and a left
        // frame of 8 give 113.
        x += o.xOffset + frameLeft;
        y += o.yOffset + frameTop;
        if (p->mode == ZTModeDocument) {
            x -= docArea.x;
            y -= docArea.y;
        }
    }

    // 8. Content origin (position plus margins) and that of the nested palettes.
    p->x = int32_t(x);
    p->y = int32_t(y);

    // 9. Opened, while still hidden.
    p->flags |= ZTPF_Hidden;
    sendPaletteEvent(p, ZTEV_Opened);
    // The callback may have closed the palette or shut the library down, so the display ends here
    // if either is gone.
    if (!isAlive(p) || !ZTEnv) return 0;

    // 10. Saved and explicit positions; modality.
    if (!noPrefs && hasSaved && saved.hasPosition) {
        p->x = int32_t(saved.x);
        p->y = int32_t(saved.y);
    }
    // Each axis is overridden by itself: with only x given, y stays at the saved or computed
    // value. No offset or frame is added to these.
    if (o.xGiven) p->x = int32_t(o.x);
    if (o.yGiven) p->y = int32_t(o.y);
    bool modal = p->mode == ZTModeModal;
    if (modal) {
        // Keeps the modal palette below this one, so that it can be put back; the failure path of
        // step 11 does so.
        p->savedModal = env->modalPalette;
        env->modalPalette = p;
    }

    // 11. Into a window.
    ZTWindow *target = nullptr;
    if (o.shareWindow) target = listedWindow(o.shareWindow, false, 0);
    if (!target && o.sharePalette)
        if (ZTPalette *other = FindPaletteZT(o.sharePalette); other && other != p) target = outermost(other)->window;
    if (!target && embedded) target = p->targetWindow;
    // Taken before the palette enters a window, which can move the focus.
    ZTWindow *focused = modal ? zt::wl::focusedWindow() : nullptr;
    // A node can be on one list only, so it leaves the built palettes first. On failure it goes
    // back, or the library would no longer hold it.
    bool wasBuilt = GetList(&p->node) == &builtPalettes();
    if (wasBuilt) Remove(&p->node);
    if (!putIntoWindow(p, target, o.activate)) {
        if (wasBuilt) AddTail(&builtPalettes(), &p->node);
        if (modal) env->modalPalette = p->savedModal;
        return 0;
    }
    updateOrigins(p);

    // 12. A modal palette runs its own loop until it is closed.
    if (modal && isAlive(p)) {
        zt::wl::flushPendingLeave();
        zt::wl::runModalLoop(p, focused);
    }
    return 1;
}

int DisplayPaletteZT(ZTTagArg tag1, ...) { ZT_FORWARD_TAGS(tag1, DisplayPaletteZT(zt_tags)); }
