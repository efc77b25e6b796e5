// Monitor layout read at start-up.
// Placeholder until that subsystem lands: the lifecycle calls it at its fixed step.
#include "foundation/subsystem_hooks.h"

namespace zt::hooks {

void readMonitorLayout() {
    ZTEnv->monitorCount = 1;
    ZTEnv->monitors[0] = ZTRectT<long>{0, 0, 1920, 1080};
}

}  // namespace zt::hooks
