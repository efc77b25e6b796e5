// Removing the menu bar at clean-up.
// Placeholder until that subsystem lands: the lifecycle calls it at its fixed step.
#include "foundation/subsystem_hooks.h"

namespace zt::hooks {

void removeMenuBar() {}

}  // namespace zt::hooks
