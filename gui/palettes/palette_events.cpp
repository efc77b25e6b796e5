// Palette events (opened, closed, activation, shown, hidden) and their
// delivery to palette callbacks.
#include <vector>

#include "gui/palettes/palette_activation.h"
#include "gui/palettes/palette_internal.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

// Makes the palette current while its callback runs, so calls that work on the current palette act
// on this one. The application's callback is used only when the palette has none.
void deliverToPalette(ZTPalette *palette, ZTEvent *event) {
    ZTEnvironment *env = ZTEnv;
    event->palette = palette;
    ZTPalette *saved = env->currentPalette;
    env->currentPalette = palette;
    if (palette->callback)
        palette->callback(event);
    else if (env->eventCallback)
        env->eventCallback(event);
    // The callback may have closed the earlier current palette; then the one just served stays
    // current, or none if it is gone too.
    if (saved && isAlive(saved))
        env->currentPalette = saved;
    else if (!isAlive(env->currentPalette))
        env->currentPalette = nullptr;
}

void sendOwnEvent(ZTPalette *palette, uint16_t kind) {
    ZTEvent event{};
    wl::fillEvent(&event);
    event.kind = kind;
    event.data = reinterpret_cast<unsigned long>(palette);
    deliverToPalette(palette, &event);
}

void sendPaletteEvent(ZTPalette *palette, uint16_t kind) {
    sendOwnEvent(palette, kind);
    // Copied first, because a callback can close a nested palette and break a walk along the live
    // list.
    std::vector<ZTPalette *> nested;
    for (ZTPalette *c = first<ZTPalette>(palette->children); c; c = next(c)) nested.push_back(c);
    for (ZTPalette *c : nested) {
        if (!isAlive(palette)) return;
        if (c->parent == palette && isAlive(c)) sendPaletteEvent(c, kind);
    }
}

}  // namespace zt::gui

namespace zt {

using namespace gui;

void windowActivated(ZTWindow *window) {
    ZTEnvironment *env = ZTEnv;
    ZTPalette *p = window ? window->shownPalette : nullptr;
    if (!env || !p || (p->flags & ZTPF_NoActivate)) return;
    if (p->mode == ZTModeFloater || p->mode == ZTModeFixed) {
        if (env->activePalette == p) return;
        ZTPalette *previous = env->activePalette;
        // Set before the events go out, so that callbacks already see the new active palette.
        env->activePalette = p;
        if (previous && isAlive(previous)) sendPaletteEvent(previous, ZTEV_Deactivated);
        if (isAlive(p)) sendPaletteEvent(p, ZTEV_Activated);
    } else if (p->mode == ZTModeDocument) {
        ZTPalette *previousDoc = env->activeDocPalette;
        ZTPalette *previous = env->activePalette;
        // Compared before the pointers change. Going from a floater back to the same active
        // document sends Deactivated and Activated, but no document events.
        bool wasDoc = previousDoc == p, wasActive = previous == p;
        env->activeDocPalette = p;
        env->activePalette = p;
        // Each receiver is checked again, since an earlier callback may have closed it.
        if (previousDoc && previousDoc != p && isAlive(previousDoc)) sendPaletteEvent(previousDoc, ZTEV_DocDeactivated);
        if (previous && previous != p && isAlive(previous)) sendPaletteEvent(previous, ZTEV_Deactivated);
        if (!wasDoc && isAlive(p)) sendPaletteEvent(p, ZTEV_DocActivated);
        if (!wasActive && isAlive(p)) sendPaletteEvent(p, ZTEV_Activated);
    }
}

}  // namespace zt
