// The help viewer closed at clean-up.
// Placeholder until that subsystem lands: the lifecycle calls it at its fixed step.
#include "foundation/subsystem_hooks.h"

namespace zt::hooks {

void closeHelp() {}

}  // namespace zt::hooks
