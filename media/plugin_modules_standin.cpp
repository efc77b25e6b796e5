// Module libraries while the plug-in loader is not built: the "Plugins" folder
// offers no modules and no descriptor holds a library. The loader replaces this file.
#include "media/plugin_modules.h"

namespace zt::media {

void registerPluginModules(ZTScanDesc *) {}
void releasePluginModule(ZTFormatDesc *) {}

}  // namespace zt::media
