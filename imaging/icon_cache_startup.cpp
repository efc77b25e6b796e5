// Cached bitmaps of the icon cache.
// Placeholder until that subsystem lands: the lifecycle calls it at its fixed step.
#include "foundation/subsystem_hooks.h"

namespace zt::hooks {

void freeCachedBitmaps() {}

}  // namespace zt::hooks
