// The monitor the user interface is sized for.
#include "gui/palettes/palette_internal.h"

namespace zt::gui {

namespace {
// Used while no monitor is known (no display and no monitor tags).
constexpr ZTRectT<long> FallbackMonitor{0, 0, 1280, 1024};
}  // namespace

const ZTRectT<long> &mainMonitor() {
    if (!ZTEnv) return FallbackMonitor;
    int index = ZTEnv->mainMonitor;
    if (index < 0 || index >= ZTEnv->monitorCount || index > 3) index = 0;
    const ZTRectT<long> &m = ZTEnv->monitors[index];
    return m.width > 0 && m.height > 0 ? m : FallbackMonitor;
}

long mainMonitorWidth() { return mainMonitor().width; }

}  // namespace zt::gui
