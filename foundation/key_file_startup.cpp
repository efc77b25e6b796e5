// The application key file read at start-up, and its release at clean-up.
// Reading waits for the file layer; releasing is the chain's own.
#include "foundation/subsystem_hooks.h"

namespace zt::hooks {

void readKeyFile(ZTKeySection *, const char *) {}
void releaseKeySection(ZTKeySection *section) { CleanupKeySectionZT(section); }

}  // namespace zt::hooks
