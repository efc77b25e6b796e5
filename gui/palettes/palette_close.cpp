// Closing palettes and freeing everything they own.
#include <vector>

#include "gui/custom_gadgets/custom_gadgets.h"
#include "gui/gadgets/item_internal.h"
#include "gui/preferences/palette_prefs.h"
#include "gui/value_entry/value_entry.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

namespace {

// Closes a palette and frees the tree it owns: child palettes first, then groups with their items.
// ClosePaletteZT does the work around that, marking the palette as closing, ending a modal loop
// and tidying the window afterwards. freePalette sends the last events while the tree is whole,
// and forget clears the environment's pointers before the memory goes. For each item, the native
// control is destroyed and the custom function gets its clean-up call before the item is freed.
void freeGroup(ZTGroup *g) {
    if (g->frame) zt::wl::destroyFrame(g);
    while (ZTItem *i = first<ZTItem>(g->items)) {
        if (i->nativeControl) zt::wl::destroyControl(i);
        if (i->customFunc) callCustom(i, ZTCE_CleanUp);
        Remove(&i->node);
        freeItem(i);
    }
    FreeMemoryZT(g->tags);
    Remove(&g->node);
    FreeMemoryZT(g->node.name);
    FreeMemoryZT(g);
}

// Drops every reference the library keeps to the palette.
void forget(ZTPalette *p) {
    ZTEnvironment *env = ZTEnv;
    zt::wl::forgetPalette(p);
    if (env->mousePalette == p) env->mousePalette = nullptr;
    // Hands the modal role back to the palette saved earlier, unless that one has been closed
    // meanwhile.
    if (env->modalPalette == p) env->modalPalette = isAlive(p->savedModal) ? p->savedModal : nullptr;
    if (env->activePalette == p) env->activePalette = nullptr;
    if (env->activeDocPalette == p) env->activeDocPalette = nullptr;
    if (env->buildPalette == p) env->buildPalette = p->parent;
    if (p->window && p->window->shownPalette == p) p->window->shownPalette = nullptr;
}

}  // namespace

void freePalette(ZTPalette *p) {
    ZTEnvironment *env = ZTEnv;
    p->state |= PS_Closing;
    sendOwnEvent(p, ZTEV_DocDeactivated);
    sendOwnEvent(p, ZTEV_Closed);
    while (ZTPalette *c = first<ZTPalette>(p->children)) freePalette(c);
    forget(p);
    while (ZTGroup *g = first<ZTGroup>(p->groups)) freeGroup(g);
    FreeMemoryZT(p->tags);
    FreeMemoryZT(p->prefsName);
    Remove(&p->node);
    FreeMemoryZT(p->node.name);
    if (env->currentPalette == p) env->currentPalette = nullptr;
    FreeMemoryZT(p);
}

}  // namespace zt::gui

using namespace zt::gui;

void ClosePaletteZT(ZTPalette *p) {
    ZTEnvironment *env = ZTEnv;
    // The closing flag stops a callback that closes the same palette again during its own closing
    // events.
    if (!env || !isAlive(p) || (p->state & PS_Closing)) return;
    p->state |= PS_Closing;
    forgetCycleList(p);
    forgetTextBoxEntry(p);
    recordWindowPositions();
    if (p->mode == ZTModeFloater && p->window) sendPaletteEvent(p, ZTEV_Hidden);
    // The handler of the hidden event may have caused the palette to be freed.
    if (!isAlive(p)) return;

    // Null for a nested palette, which skips the modal loop and window steps below.
    ZTWindow *w = p->parent ? nullptr : p->window;
    if (p->window) destroyControls(p);
    if (w && p->mode == ZTModeModal) zt::wl::endModalLoop();
    // Read before freePalette, because forget clears shownPalette.
    bool wasShown = w && w->shownPalette == p;
    freePalette(p);
    if (!w) return;
    if (List_Empty(&w->palettes)) {
        // An emptied window is destroyed only if it carries the palette window flag; others stay.
        if (w->state & ZTWS_PaletteWindow) destroyWindowRecord(w);
        return;
    }
    if (wasShown) showInWindow(first<ZTPalette>(w->palettes));
    zt::wl::refreshTabStrip(w);
}

void ClosePaletteZT(unsigned short id) {
    if (!ZTEnv) return;
    ClosePaletteZT(findAnyById(id));
}
