// Whether mouse input waits for the main thread.
// Placeholder until that subsystem lands: no input queue, so nothing waits.
#include "foundation/subsystem_hooks.h"

namespace zt::hooks {

bool mouseInputWaiting() { return false; }

}  // namespace zt::hooks
