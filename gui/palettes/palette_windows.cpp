// Windows that show palettes: frames, putting palettes into windows, the
// shown palette, titles.
#include "gui/menus/menu_internal.h"
#include "gui/palettes/palette_activation.h"
#include "gui/palettes/palette_internal.h"
#include "gui/windows/native_windows.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

// Works out window frames, moves palettes between windows and decides which palette a window
// shows. putIntoWindow detaches a palette from its old window, creates a window if no target is
// given, inserts the palette and calls showInWindow. showInWindow hides the previous palette, fits
// the window and creates the controls. The window's shownPalette and each palette's window pointer
// and ZTPF_Hidden flag carry the state between these steps. Sending events can end a palette, so
// isAlive is asked again after them.
void windowFrame(uint32_t mode, uint32_t flags, int32_t *left, int32_t *top, int32_t *width, int32_t *height) {
    *left = *top = *width = *height = 0;
    if (flags & ZTPF_Embedded) return;
    wl::FrameMetrics fm = wl::frameMetrics();
    bool noTitle = flags & ZTPF_NoTitle;
    int32_t border;
    if (noTitle)
        border = fm.thinBorder;
    else if (mode < 4)
        border = (flags & (ZTPF_Resizable | ZTPF_ResizeWidth | ZTPF_ResizeHeight)) ? fm.sizingBorder : fm.thinBorder;
    else
        border = fm.dialogBorder;
    // The caption counts once and the border twice in the height: border 8 and caption 23 give top
    // 31 and height 39, before scroll bars or a tab strip.
    int32_t title = 0;
    if (!noTitle) {
        title = fm.caption;
        // Without a small caption height from the metrics, one less than the normal caption is
        // used.
        if (mode == ZTModeFloater || mode == ZTModeFixed) title = fm.smallCaption > 0 ? fm.smallCaption : fm.caption - 1;
    }
    *left = border;
    *top = border + title;
    *width = 2 * border;
    *height = 2 * border + title;
    if (mode == ZTModeDocument) {
        if (flags & ZTPF_VScroll) *width += fm.vScrollWidth;
        if (flags & ZTPF_HScroll) *height += fm.hScrollHeight;
    }
    if (mode == ZTModeFloater && !(flags & ZTPF_NoTabStrip)) *height += wl::tabStripHeight();
}

// Climbs to the outermost palette, since that is the one compared with shownPalette. A hidden flag
// on the palette or on a parent along the way gives false.
bool isOnScreen(ZTPalette *p) {
    if (!p->window || (p->flags & ZTPF_Hidden)) return false;
    return p->parent ? isOnScreen(p->parent) : p->window->shownPalette == p;
}

// The window's own title wins over the shown palette's; with neither, the title becomes empty.
void updateWindowTitle(ZTWindow *w) {
    const char *title = w->title ? w->title : (w->shownPalette ? w->shownPalette->title : nullptr);
    wl::setWindowTitle(w, title ? title : "");
}

namespace {

bool hasTabStrip(const ZTPalette *p) {
    for (ZTGroup *g = first<ZTGroup>(const_cast<ZTPalette *>(p)->groups); g; g = next(g))
        if (g->flags & ZTGF_TabStrip) return true;
    return false;
}

// Children share their parent's window, so the whole subtree is changed together.
void setWindowTree(ZTPalette *p, ZTWindow *w) {
    p->window = w;
    for (ZTPalette *c = first<ZTPalette>(p->children); c; c = next(c)) setWindowTree(c, w);
}

// Hides the shown palette of a window that is about to show another one.
void hideShown(ZTPalette *p) {
    destroyControls(p);
    p->flags |= ZTPF_Hidden;
    if (p->mode == ZTModeFloater) sendPaletteEvent(p, ZTEV_Hidden);
}

}  // namespace

bool hostsInMainWindow(const ZTWindow *w) { return w && w == mainWindowRecord() && !frameMode(); }

long mainWindowTop(const ZTWindow *w) { return hostsInMainWindow(w) ? menus::barHeight() : 0; }

void fitWindow(ZTWindow *w) {
    ZTPalette *p = w->shownPalette;
    // The main window of a program without a frame shows its palette below the menu bar.
    bool main = hostsInMainWindow(w);
    // Other windows keep their size, whatever palette they show.
    if (!p || !((w->state & ZTWS_PaletteWindow) || main)) return;
    if (main) {
        w->width = p->width;
        // The menu bar is added on top of the palette: height 300 with a bar of 20 gives a window
        // height of 320.
        w->height = int32_t(p->height + mainWindowTop(w));
        w->flags = p->flags;
        wl::placeWindow(w);
        return;
    }
    w->width = p->width;
    w->height = p->height + (hasTabStrip(p) ? wl::tabStripHeight() : 0);
    w->mode = p->mode;
    w->flags = p->flags;
    wl::placeWindow(w);
}

void showInWindow(ZTPalette *p) {
    ZTWindow *w = p->window;
    ZTPalette *previous = w->shownPalette;
    if (previous && previous != p) hideShown(previous);
    // Hiding the previous palette can send an event, after which p may be closed or in another
    // window. isAlive comes first because p->window may be read only while p exists.
    if (!isAlive(p) || p->window != w) return;
    // Noted before the switch, so that an active window can be activated again once the new
    // controls exist.
    bool windowActive = ZTEnv->activePalette && ZTEnv->activePalette->window == w;
    w->shownPalette = p;
    // The main window opens maximised; showing a palette of its own it takes the palette's size.
    if (hostsInMainWindow(w))
        if (platform::Window *native = nativeOf(w)) platform::restoreWindow(native);
    fitWindow(w);
    updateWindowTitle(w);
    wl::refreshTabStrip(w);
    p->flags &= ~ZTPF_Hidden;
    createControls(p);
    if (windowActive) windowActivated(w);
    if (isAlive(p)) sendPaletteEvent(p, ZTEV_Shown);
}

// The native window goes while the record is still linked and intact. A title set by
// SetWindowNameZT is the node name itself, so freeing the name frees it too.
void destroyWindowRecord(ZTWindow *w) {
    wl::destroyWindow(w);
    Remove(&w->node);
    FreeMemoryZT(w->node.name);
    FreeMemoryZT(w);
}

// A null target asks for a new window. False means that window could not be made, and p then
// belongs to no window; true is also returned when p was closed while being shown.
bool putIntoWindow(ZTPalette *p, ZTWindow *target, bool activate) {
    if (target && p->window == target && target->shownPalette == p) return true;

    if (ZTWindow *old = p->window) {
        // Must be read before p is removed, while the list still counts it.
        bool several = first<ZTPalette>(old->palettes) != last<ZTPalette>(old->palettes);
        if (several && !(p->flags & ZTPF_Hidden)) hideShown(p);
        destroyControls(p);
        Remove(&p->node);
        setWindowTree(p, nullptr);
        if (old->shownPalette == p) {
            // Cleared first, so that showInWindow does not take p for the previous palette and
            // hide it again.
            old->shownPalette = nullptr;
            if (ZTPalette *rest = first<ZTPalette>(old->palettes)) showInWindow(rest);
        }
        // An emptied window is destroyed if it was made for palettes; another kind stays and just
        // has its tab strip refreshed.
        if (List_Empty(&old->palettes) && (old->state & ZTWS_PaletteWindow))
            destroyWindowRecord(old);
        else
            wl::refreshTabStrip(old);
    }

    bool created = false;
    if (!target) {
        auto *w = static_cast<ZTWindow *>(AllocMemoryZT(sizeof(ZTWindow), ZTMEM_Clear));
        if (!w) {
            ZTEnv->errorCode = ZTERR_General;
            return false;
        }
        NewList(&w->palettes);
        w->marker = ZTWindowMarker;
        w->state = ZTWS_PaletteWindow;
        w->mode = p->mode;
        w->flags = p->flags;
        w->x = p->x;
        w->y = p->y;
        w->width = p->width;
        w->height = p->height + (hasTabStrip(p) ? wl::tabStripHeight() : 0);
        // The record is linked before the native window is created, so a failure has to unlink it
        // before freeing it.
        AddTail(&ZTEnv->paletteList, &w->node);
        if (!wl::createWindow(w)) {
            Remove(&w->node);
            FreeMemoryZT(w);
            ZTEnv->errorCode = ZTERR_General;
            return false;
        }
        target = w;
        created = true;
    }
    // The new window has already copied p->x and p->y as its own position. From here they are
    // relative to the window, below any menu bar; embedded palettes keep theirs.
    if (!(p->flags & ZTPF_Embedded)) {
        p->x = 0;
        p->y = int32_t(mainWindowTop(target));
    }

    // Read before the insertion, because the first palette of a window is shown even without
    // activate.
    bool wasEmpty = List_Empty(&target->palettes);
    setWindowTree(p, target);
    // Palettes stand in descending order, and equal ones keep their order of arrival: a new 3
    // among 5, 3, 1 goes just before the 1.
    ZTPalette *before = first<ZTPalette>(target->palettes);
    while (before && before->order >= p->order) before = next(before);
    InsertBefore(&target->palettes, &p->node, before ? &before->node : nullptr);
    // Needs the final x and y, and the controls are created after it.
    updateOrigins(p);

    if (wasEmpty || activate) showInWindow(p);
    if (!isAlive(p)) return true;
    wl::refreshTabStrip(target);
    if (created) {
        // A new window becomes visible after its palette has been put in.
        wl::showWindow(target, true);
        if (!(p->flags & ZTPF_NoActivate)) wl::activateWindow(target);
    }
    return true;
}

}  // namespace zt::gui

using namespace zt::gui;

void SetWindowNameZT(ZTWindow *window, const char *title) {
    if (!ZTEnv || !window) return;
    AddName(&window->node, title);
    // The title points at the node's name and is not a second copy, so it must not be freed
    // separately.
    window->title = window->node.name;
    updateWindowTitle(window);
}

void SetWindowNameZT(ZTWindow *window, ZTStringId titleId) { SetWindowNameZT(window, text(titleId)); }
