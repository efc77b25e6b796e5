// Format modules and the scratch folder at clean-up.
#include "foundation/subsystem_hooks.h"
#include "media/format_registry.h"
#include "media/scratch_folder.h"

namespace zt::hooks {

void releaseFormatModules() { zt::media::releaseModules(); }
void deleteScratchFolder() { zt::media::removeScratchFolder(); }

}  // namespace zt::hooks
