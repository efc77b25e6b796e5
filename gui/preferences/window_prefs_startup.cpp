// The window preferences file read at start-up.
// Placeholder until that subsystem lands: the lifecycle calls it at its fixed step.
#include "foundation/subsystem_hooks.h"

namespace zt::hooks {

void readWindowPreferences() {}
void freeWindowPreferences() {}

}  // namespace zt::hooks
