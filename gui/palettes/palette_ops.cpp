// Renaming, highlighting, resizing, rebuilding, activating and showing palettes.
#include "gui/palettes/palette_internal.h"
#include "gui/windows/window_layer.h"

using namespace zt::gui;

namespace {

// Shared entry check of the public functions: without the library, or for a palette it does not
// hold, the result is null and the caller does nothing.
ZTPalette *live(ZTPalette *p) { return ZTEnv && isAlive(p) ? p : nullptr; }
ZTPalette *live(unsigned short id) { return ZTEnv ? findAnyById(id) : nullptr; }

// Lays a palette out again; a shown palette's window follows and moved
// controls are made again.
void relayout(ZTPalette *p, bool recreateAll) {
    layoutAtRequest(p);
    // Only an outermost, visible palette that its window shows touches the window; for others the
    // new layout is kept until they appear.
    if (!p->window || p->parent || (p->flags & ZTPF_Hidden)) return;
    if (p->window->shownPalette != p) return;
    fitWindow(p->window);
    // A rebuild may follow changes that moved nothing, so looking for moved controls would not be
    // enough.
    if (recreateAll) {
        destroyControls(p);
        createControls(p);
    } else {
        recreateMovedControls(p);
    }
    zt::wl::invalidate(p->window, nullptr);
}

}  // namespace

void SetPaletteNameZT(ZTPalette *palette, const char *title) {
    ZTPalette *p = live(palette);
    if (!p) return;
    AddName(&p->node, title);
    // The title shares the node's name and has to be set again after each AddName.
    p->title = p->node.name;
    if (ZTWindow *w = p->window) {
        // A window with a title of its own keeps it. The tab strip is refreshed even when another
        // palette is shown, as this one may have a tab there.
        if (w->shownPalette == p && !w->title) updateWindowTitle(w);
        if (p->mode == ZTModeFloater) zt::wl::refreshTabStrip(w);
    }
}

void SetPaletteNameZT(unsigned short id, const char *title) { SetPaletteNameZT(live(id), title); }
void SetPaletteNameZT(ZTPalette *palette, ZTStringId titleId) { SetPaletteNameZT(palette, text(titleId)); }
void SetPaletteNameZT(unsigned short id, ZTStringId titleId) { SetPaletteNameZT(live(id), text(titleId)); }

void HilitePaletteZT(ZTPalette *palette, int on) {
    ZTPalette *p = live(palette);
    if (!p) return;
    if (on)
        p->flags |= ZTPF_Hilite;
    else
        p->flags &= ~ZTPF_Hilite;
    // The flag lets paintPalette repeat the frame at each repaint. Switching off draws over it in
    // pen 1, the window's background.
    if (isOnScreen(p)) zt::wl::drawPaletteFrame(p, on ? 0xFFFFFF00u : ZTPenBase + 1);
}

void HilitePaletteZT(unsigned short id, int on) { HilitePaletteZT(live(id), on); }

void ResizePaletteZT(ZTPalette *palette, long width, long height) {
    ZTPalette *p = live(palette);
    if (!p) return;
    p->requestedWidth = int32_t(width);
    p->requestedHeight = int32_t(height);
    // Otherwise only the request is stored, and a later layout picks it up.
    if (p->window && !(p->flags & ZTPF_Hidden)) relayout(p, false);
}

void ResizePaletteZT(unsigned short id, long width, long height) { ResizePaletteZT(live(id), width, height); }

void RebuildPaletteZT(ZTPalette *palette) {
    ZTPalette *p = live(palette);
    if (!p) return;
    if (!p->window) {
        layoutAtRequest(p);
        return;
    }
    relayout(p, true);
}

void RebuildPaletteZT(unsigned short id) { RebuildPaletteZT(live(id)); }

void ActivatePaletteZT(ZTPalette *palette, int bringToFront) {
    ZTPalette *p = live(palette);
    if (!p || !p->window) return;
    ZTPalette *top = outermost(p);
    if (top->window->shownPalette != top) showInWindow(top);
    // Checked again, because bringing the palette to the front of its window can run callbacks
    // that close it.
    if (bringToFront && isAlive(top) && top->window) zt::wl::activateWindow(top->window);
}

void ActivatePaletteZT(unsigned short id, int bringToFront) { ActivatePaletteZT(live(id), bringToFront); }

void SupressPaletteActivationZT(ZTPalette *palette, int on) {
    ZTPalette *p = live(palette);
    if (!p) return;
    // windowActivated reads this bit: while it is set, the active palette does not change and no
    // activation events are sent.
    if (on)
        p->flags |= ZTPF_NoActivate;
    else
        p->flags &= ~ZTPF_NoActivate;
}

void SupressPaletteActivationZT(unsigned short id, int on) { SupressPaletteActivationZT(live(id), on); }

void PaletteVisibleZT(ZTPalette *palette, int visible) {
    ZTPalette *p = live(palette);
    if (!p) return;
    bool parentVisible = !p->parent || isOnScreen(p->parent);
    // For a palette that is not on display only the flag changes, with no controls, window or
    // events involved.
    bool displayed = p->window && parentVisible && (p->parent || p->window->shownPalette == p);
    if (!displayed) {
        if (visible)
            p->flags &= ~ZTPF_Hidden;
        else
            p->flags |= ZTPF_Hidden;
        return;
    }
    // The native window follows the palette only when it was made for palettes and holds just this
    // one; otherwise it stays for the others.
    bool ownWindow = !p->parent && (p->window->state & ZTWS_PaletteWindow) &&
                     first<ZTPalette>(p->window->palettes) == last<ZTPalette>(p->window->palettes);
    if (visible) {
        if (!(p->flags & ZTPF_Hidden)) return;
        // Cleared before the controls are made, because repaintItem ignores items of a hidden
        // palette. Hiding runs the other way: controls go first, then the flag is set.
        p->flags &= ~ZTPF_Hidden;
        if (ownWindow) zt::wl::showWindow(p->window, true);
        createControls(p);
        if (p->mode == ZTModeFloater) sendPaletteEvent(p, ZTEV_Shown);
    } else {
        if (p->flags & ZTPF_Hidden) return;
        destroyControls(p);
        p->flags |= ZTPF_Hidden;
        if (ownWindow) zt::wl::showWindow(p->window, false);
        if (p->mode == ZTModeFloater) sendPaletteEvent(p, ZTEV_Hidden);
    }
}

void PaletteVisibleZT(unsigned short id, int visible) { PaletteVisibleZT(live(id), visible); }

// Looks at the palette's own flag only, so one behind another tab or not yet displayed can count
// as visible.
int IsPaletteVisibleZT(ZTPalette *palette) {
    ZTPalette *p = live(palette);
    return p && !(p->flags & ZTPF_Hidden);
}

int IsPaletteVisibleZT(unsigned short id) {
    ZTPalette *p = live(id);
    return p && !(p->flags & ZTPF_Hidden);
}
