// Format modules and the scratch folder at clean-up.
// Placeholder until that subsystem lands: the lifecycle calls it at its fixed step.
#include "foundation/subsystem_hooks.h"

namespace zt::hooks {

void releaseFormatModules() {}
void deleteScratchFolder() {}

}  // namespace zt::hooks
