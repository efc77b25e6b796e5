// The application key file read at start-up, and its release at clean-up.
#include "foundation/key_file_reader.h"
#include "foundation/subsystem_hooks.h"

namespace zt::hooks {

void readKeyFile(ZTKeySection *section, const char *path) { zt::keys::readKeyFileAt(path, section); }
void releaseKeySection(ZTKeySection *section) { CleanupKeySectionZT(section); }

}  // namespace zt::hooks
