// Window layer start and stop, and the quit message.
// Placeholder until that subsystem lands: the lifecycle calls it at its fixed step.
#include "foundation/subsystem_hooks.h"

namespace zt::hooks {

bool startWindowLayer() { return true; }
void stopWindowLayer() {}
void postQuit() {}

}  // namespace zt::hooks
