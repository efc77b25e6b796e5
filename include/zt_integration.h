// Integration: plug-in loading, the editing system bridge, launching programs and mail, help and registry values.
#ifndef ZT_INTEGRATION_H
#define ZT_INTEGRATION_H

#include "zt_foundation.h"

// ---------------------------------------------------------------------------
// Plug-in loading: a code module (shared library) named by its file, loaded on
// demand and released when idle. Loads are counted: every successful
// LoadPluginZT or LoadPlugin2ZT is balanced by one PluginIdleZT(plugin, 1).

// Allocated cleared by its owner. Field order is fixed.
struct ZTPlugin {
    void *link[2];          // not used by the loading functions
    char *pluginFile;       // file spec of the module; owned
    uint32_t pluginFlags;   // the owner's marks
    uint32_t ownerWords[4]; // set by the owner at registration; not used here
    uint16_t ownerValue;
    char *entryName;        // name of the entry function; null: "ENTRYPOINT1"; owned
    ZTHandle module;        // the loaded module, or the one last loaded
};

// Loads the module and finds its entry function (without entryName
// "ENTRYPOINT1", then "_ENTRYPOINT1"; with it the name, "_" + the name, and the
// name without a leading "_"). Null when the file is not a shared library for
// this machine, does not load, or has no entry (it is then released again).
// The second argument is not used.
ZT_API void *LoadPluginZT(ZTPlugin *plugin, int unused);
// Loads the module without looking for an entry, its own folder searched first
// for the libraries it needs; 1 on success, else 0.
ZT_API int LoadPlugin2ZT(ZTPlugin *plugin, int unused);
// With `unload` nonzero releases one load of the module and clears `module`;
// with 0 does nothing (the module stays loaded for the next call).
ZT_API void PluginIdleZT(ZTPlugin *plugin, int unload);
// The exported symbol `name` of the loaded module; null when none is loaded or
// it exports no such symbol.
ZT_API void *GetProcAddressZT(ZTPlugin *plugin, const char *name);
// 1 when the plug-in's file is a shared library this process can load (right
// machine, word size and byte order), checked without loading it.
ZT_API int IsPluginValidZT(ZTPlugin *plugin);

#endif
