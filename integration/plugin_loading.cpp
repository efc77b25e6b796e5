// Loading plug-in code modules. The file is checked to be a shared library for
// this machine before the loader sees it, so a module built elsewhere (or any
// other file) is never mapped, let alone called.
#include <string>

#include "files/elf_file.h"
#include "platform/code_modules.h"
#include "zt_integration.h"

namespace {

// Opens plug-in modules and looks up functions in them, with ZTPlugin carrying the module handle
// from one call to the next. Both load functions go through loadable() before opening anything and
// store the handle only on success; PluginIdleZT and GetProcAddressZT then work on that stored
// handle. LoadPluginZT also insists on an entry point, while LoadPlugin2ZT leaves symbols to later
// GetProcAddressZT calls.
constexpr const char *DefaultEntry = "ENTRYPOINT1";

bool loadable(const ZTPlugin *plugin) {
    zt::files::ElfHeader header;
    return plugin && plugin->pluginFile && zt::files::readElfHeaderOfFile(plugin->pluginFile, &header) &&
           zt::files::isLoadableHere(header);
}

// The exact name goes first, then the name with an underscore added, then with one removed:
// "_Main" is sought as "_Main", "__Main" and "Main".
void *findEntry(zt::platform::CodeModule module, const char *entryName) {
    if (!entryName) {
        if (void *entry = zt::platform::codeModuleSymbol(module, DefaultEntry)) return entry;
        return zt::platform::codeModuleSymbol(module, (std::string("_") + DefaultEntry).c_str());
    }
    if (void *entry = zt::platform::codeModuleSymbol(module, entryName)) return entry;
    if (void *entry = zt::platform::codeModuleSymbol(module, (std::string("_") + entryName).c_str())) return entry;
    // A lone "_" is left out, since dropping it would leave an empty name.
    if (entryName[0] == '_' && entryName[1]) return zt::platform::codeModuleSymbol(module, entryName + 1);
    return nullptr;
}

}  // namespace

int IsPluginValidZT(ZTPlugin *plugin) { return loadable(plugin) ? 1 : 0; }

void *LoadPluginZT(ZTPlugin *plugin, int) {
    if (!loadable(plugin)) return nullptr;
    zt::platform::CodeModule module = zt::platform::openCodeModule(plugin->pluginFile, false);
    if (!module) return nullptr;
    void *entry = findEntry(module, plugin->entryName);
    if (!entry) {
        // The handle is not in the plugin yet, so nothing else could close it later.
        zt::platform::closeCodeModule(module);
        return nullptr;
    }
    plugin->module = module;
    return entry;
}

int LoadPlugin2ZT(ZTPlugin *plugin, int) {
    if (!loadable(plugin)) return 0;
    zt::platform::CodeModule module = zt::platform::openCodeModule(plugin->pluginFile, true);
    if (!module) return 0;
    plugin->module = module;
    return 1;
}

void PluginIdleZT(ZTPlugin *plugin, int unload) {
    if (!plugin || !unload || !plugin->module) return;
    zt::platform::closeCodeModule(plugin->module);
    // Cleared so that a second call cannot close the same handle again and GetProcAddressZT
    // returns null from here on.
    plugin->module = nullptr;
}

void *GetProcAddressZT(ZTPlugin *plugin, const char *name) {
    if (!plugin || !plugin->module || !name) return nullptr;
    return zt::platform::codeModuleSymbol(plugin->module, name);
}
