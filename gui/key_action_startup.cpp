// Key actions delivered as events.
// Placeholder until that subsystem lands: there is no event record to deliver yet.
#include "foundation/subsystem_hooks.h"

namespace zt::hooks {

void deliverKeyAction(void (*)(ZTEvent *), unsigned long) {}

}  // namespace zt::hooks
