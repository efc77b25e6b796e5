// Whether a menu item with a given action is disabled.
// Placeholder until that subsystem lands: without menus no item is disabled.
#include "foundation/subsystem_hooks.h"

namespace zt::hooks {

bool menuActionDisabled(unsigned long) { return false; }

}  // namespace zt::hooks
