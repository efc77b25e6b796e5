// The custom-function protocol and the events raised about items.
#include "gui/dependencies/gadget_dependencies.h"
#include "gui/gadgets/item_internal.h"
#include "gui/windows/window_layer.h"

namespace zt::gui {

// The follow-up data starts as the item's address, so a custom function that sets only followKind
// raises an event naming its own item.
ZTCustomEvent customEvent(ZTItem *item, uint16_t kind) {
    ZTCustomEvent e{};
    e.kind = kind;
    e.item = item;
    e.followKind = ZTEV_None;
    e.followData = reinterpret_cast<unsigned long>(item);
    return e;
}

// Runs the item's function with the item's palette as current, then applies what the function left
// in the event: extra qualifiers first, then the follow-up event through raiseEvent. Returns the
// function's answer, or 0 when there is no item or no function.
int callCustom(ZTItem *item, ZTCustomEvent &e) {
    if (!item || !item->customFunc) return 0;
    ZTEnvironment *env = ZTEnv;
    ZTPalette *saved = env->currentPalette;
    if (ZTPalette *p = paletteOf(item)) env->currentPalette = p;
    e.item = item;
    e.qualifiers = wl::qualifiers(true);
    e.tick = wl::tickCount();
    int answer = item->customFunc(&e);
    // The function may have ended the environment; env would then be stale, so nothing after this
    // point may touch it.
    if (!ZTEnv) return answer;
    if (e.resultQualifiers) wl::addQualifiers(e.resultQualifiers);
    if (e.followKind != ZTEV_None) {
        // For a set-state call the data word carried the answer; the event names the item.
        unsigned long data = e.kind == ZTCE_SetState ? reinterpret_cast<unsigned long>(item) : e.followData;
        raiseEvent(e.followKind, data, item);
    }
    // Handlers can close palettes. The former palette comes back only if it still lives; otherwise
    // the current one stays unless it is dead too, and then none is current.
    if (saved && isAlive(saved))
        env->currentPalette = saved;
    else if (!isAlive(env->currentPalette))
        env->currentPalette = nullptr;
    return answer;
}

int callCustom(ZTItem *item, uint16_t kind) {
    ZTCustomEvent e = customEvent(item, kind);
    return callCustom(item, e);
}

// For the palette kinds listed first, data is a palette address and the event goes to
// sendPaletteEvent, or nowhere if that palette is gone. For ZTEV_Gadget, data is the target item,
// and the first taker ends the delivery: the item's mouseFunc, its group's handler, then the
// palette. Whatever is left goes to the environment's callback.
void raiseEvent(uint16_t kind, unsigned long data, ZTItem *item, uint32_t qualifiers) {
    ZTEnvironment *env = ZTEnv;
    if (!env || kind == ZTEV_None) return;
    switch (kind) {
    case ZTEV_Opened:
    case ZTEV_Closed:
    case ZTEV_Activated:
    case ZTEV_Deactivated:
    case ZTEV_DocActivated:
    case ZTEV_DocDeactivated:
    case ZTEV_Shown:
    case ZTEV_Hidden: {
        auto *p = reinterpret_cast<ZTPalette *>(data);
        if (isAlive(p)) sendPaletteEvent(p, kind);
        return;
    }
    default:
        break;
    }

    ZTEvent event{};
    wl::fillEvent(&event);
    event.kind = kind;
    event.data = data;
    event.qualifiers |= qualifiers;
    ZTPalette *palette = item ? paletteOf(item) : nullptr;
    if (kind == ZTEV_Gadget) {
        auto *target = reinterpret_cast<ZTItem *>(data);
        if (target && target != item) palette = paletteOf(target);
        if (target) {
            evaluateDependencies(target, event.qualifiers);
            // Dependency rules ran just before and may have closed the palette or ended the
            // environment, so target cannot be used until both are checked.
            if (!ZTEnv || (palette && !isAlive(palette))) return;
            long x = 0, y = 0;
            GetItemScreenPosZT(target, &x, &y);
            event.x -= int32_t(x);
            event.y -= int32_t(y);
            if (target->mouseFunc || (target->group && target->group->handler)) {
                ZTPalette *saved = env->currentPalette;
                event.palette = palette;
                if (palette) env->currentPalette = palette;
                if (target->mouseFunc)
                    target->mouseFunc(&event);
                else
                    target->group->handler(&event);
                if (saved && isAlive(saved)) env->currentPalette = saved;
                return;
            }
        }
        if (palette) {
            deliverToPalette(palette, &event);
            return;
        }
    }
    event.palette = palette;
    if (env->eventCallback) env->eventCallback(&event);
}

}  // namespace zt::gui
