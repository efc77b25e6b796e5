// Module libraries and image plug-ins of the "Plugins" folder, as the registry
// sees them.
#ifndef ZT_MEDIA_PLUGIN_MODULES_H
#define ZT_MEDIA_PLUGIN_MODULES_H

#include "zt_media.h"

namespace zt::media {

// Registers the modules of the "Plugins" folder after the built-in ones.
void registerPluginModules(ZTScanDesc *scan);
// Unloads the library behind a descriptor and frees its plug-in record.
void releasePluginModule(ZTFormatDesc *module);

}  // namespace zt::media

#endif
