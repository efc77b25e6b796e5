// Closing every palette at clean-up (and for CleanUpWindowsZT).
#include "foundation/subsystem_hooks.h"
#include "gui/gadgets/gadget_metrics.h"
#include "gui/palettes/palette_internal.h"

using namespace zt::gui;

namespace zt::hooks {

void closeAllPalettes() {
    ZTEnvironment *env = ZTEnv;
    // Displayed palettes newest first: the last palette of the last window that has one.
    for (;;) {
        ZTPalette *victim = nullptr;
        for (ZTWindow *w = last<ZTWindow>(env->paletteList); w && !victim; w = previous(w))
            victim = last<ZTPalette>(w->palettes);
        if (!victim) break;
        ClosePaletteZT(victim);
        if (isDisplayed(victim)) break;  // a close in progress further up the stack
    }
    // Then the descriptions still being built and those never displayed.
    while (ZTPalette *p = env->buildPalette) {
        ClosePaletteZT(outermost(p));
        if (env->buildPalette == p) break;
    }
    while (ZTPalette *p = last<ZTPalette>(builtPalettes())) {
        ClosePaletteZT(p);
        if (last<ZTPalette>(builtPalettes()) == p) break;
    }
    resetGadgetMetrics();
}

}  // namespace zt::hooks
