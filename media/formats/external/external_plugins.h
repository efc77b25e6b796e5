// The records the format list keeps for modules found in the "Plugins" folder:
// module libraries (extension ifm) and photo-editor image plug-ins.
#ifndef ZT_MEDIA_FORMATS_EXTERNAL_EXTERNAL_PLUGINS_H
#define ZT_MEDIA_FORMATS_EXTERNAL_EXTERNAL_PLUGINS_H

#include <cstdint>

#include "zt_integration.h"
#include "zt_media.h"

namespace zt::media::external {

// Marks of ZTPlugin::pluginFlags.
enum : uint32_t {
    ModuleLibraryFlags = 0x49,
    ImagePluginFlag = 16,
    OwnEntryFlag = 8,     // the plug-in names its entry point
    BuiltInMakerFlag = 64,
    MakersPluginFlag = 128,  // the plug-in declares this library's maker as its host
};

// The plug-in record of a descriptor; `plugin` comes first so that the
// descriptor's plugin field points at both.
struct ExternalPlugin {
    ZTPlugin plugin;
    ZTFormatDesc own;       // module libraries: the slots the library filled
    intptr_t pluginData;    // image plug-ins: the persistent word handed to every call
    void *environmentCell;  // module libraries: the cell holding the environment pointer
};

inline ExternalPlugin *externalOf(const ZTFormatDesc *module) {
    return module ? reinterpret_cast<ExternalPlugin *>(module->plugin) : nullptr;
}

// A cleared descriptor whose plug-in names the file; null when out of memory.
ZTFormatDesc *newPluginDescriptor(const char *path, uint32_t flags);
// Frees the descriptor, its plug-in record and everything they own, unloading the code.
void freePluginDescriptor(ZTFormatDesc *module);
// Inserts before the first image plug-in that is neither built in nor the maker's.
void insertBeforeForeignPlugins(ZTFormatDesc *module);
// The progress line of the scan: the loading text followed by `name`.
void drawScanProgress(ZTScanDesc *scan, const char *name, bool padded);

bool registerModuleLibrary(const char *path, ZTScanDesc *scan);
// Registers every plug-in described by the file's resources.
void registerImagePlugins(const char *path, unsigned long type, ZTScanDesc *scan);

}  // namespace zt::media::external

#endif
