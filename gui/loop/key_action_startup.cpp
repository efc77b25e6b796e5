// Key actions delivered as events: to the section's own callback, or the
// modal palette's callback when it has a key section, else the application's.
#include "foundation/subsystem_hooks.h"
#include "gui/palettes/palette_internal.h"
#include "gui/windows/window_layer.h"

namespace zt::hooks {

void deliverKeyAction(void (*callback)(ZTEvent *), unsigned long action) {
    ZTEnvironment *env = ZTEnv;
    if (!env) return;
    ZTEvent e{};
    zt::wl::fillEvent(&e);
    e.kind = ZTEV_KeyAction;
    e.data = action;
    if (callback) {
        e.palette = env->currentPalette;
        callback(&e);
        return;
    }
    ZTPalette *modal = env->modalPalette;
    if (modal && modal->keySection && zt::gui::isAlive(modal)) {
        zt::gui::deliverToPalette(modal, &e);
        return;
    }
    if (env->eventCallback) env->eventCallback(&e);
}

}  // namespace zt::hooks
