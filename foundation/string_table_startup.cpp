// The library string file loaded at start-up.
// Placeholder until that subsystem lands: the lifecycle calls it at its fixed step.
#include "foundation/subsystem_hooks.h"

namespace zt::hooks {

void loadLibraryStrings() {}
void freeStringTable() {}

}  // namespace zt::hooks
