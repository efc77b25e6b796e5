// The format module registry: the built-in modules in their fixed order, the
// generic probe, and releasing every module at clean-up.
#include "media/format_registry.h"

#include "media/formats/module_table.h"
#include "media/options_blocks.h"
#include "media/plugin_modules.h"

namespace zt::media {

namespace {

// One row of the table below: the function that fills a descriptor, and whether that module
// depends on QuickTime having been started.
struct BuiltInModule {
    bool (*fill)(ZTFormatDesc *module);
    bool needsQuickTime;
};

// Registration order decides between modules that accept the same file. The
// AVI and QuickTime modules come first, the picture and memory modules last.
constexpr BuiltInModule BuiltInModules[] = {
    {formats::fillAviModule, false},
    {formats::fillQuickTimeModule, true},
    {formats::fillFilmModule, false},
    {formats::fillFrameFileModule, false},
    {formats::fillPictureModule, false},
    {formats::fillMemoryModule, false},
    // Last of all, so the modules before it keep their files.
    {formats::fillImageFilesModule, false},
};

// The copy is made with AllocMemoryZT because freeModuleDescriptor gives these arrays back with
// FreeMemoryZT. `count` is in single codes, so a (type, creator) pair needs 2. Null when out of
// memory.
uint32_t *codeArray(int count, const uint32_t *values) {
    auto *array = static_cast<uint32_t *>(AllocMemoryZT(sizeof(uint32_t) * size_t(count), 0));
    if (array)
        for (int i = 0; i < count; ++i) array[i] = values[i];
    return array;
}

// A second initialisation call must not list the built-in modules twice;
// they are the descriptors without a library.
bool builtInsRegistered() {
    // The list ends in a node whose `succ` is null and which is no descriptor, so the loop must
    // stop before it. In an empty list the head is already that node.
    for (Node *n = ZTEnv->formatModuleList.head; n->succ; n = n->succ)
        if (!reinterpret_cast<ZTFormatDesc *>(n)->plugin) return true;
    return false;
}

// A module that lacks QuickTime, memory or a successful fill is left out without an error, and the
// rows after it are still registered.
void registerBuiltIn(const BuiltInModule &entry) {
    if (entry.needsQuickTime && !(ZTEnv && ZTEnv->quickTimeStarted)) return;
    // The memory must be cleared: when the fill function fails halfway, freeModuleDescriptor reads
    // the fields that were never set.
    auto *module = static_cast<ZTFormatDesc *>(AllocMemoryZT(sizeof(ZTFormatDesc), ZTMEM_Clear));
    if (!module) return;
    module->maxWidth = BuiltInMaxSize;
    module->maxHeight = BuiltInMaxSize;
    if (!entry.fill(module)) {
        freeModuleDescriptor(module);
        return;
    }
    // Linked only once completely filled, so a look-up never meets a half-made descriptor and the
    // failure path has nothing to unlink.
    AddTail(&ZTEnv->formatModuleList, &module->node);
}

}  // namespace

bool setModuleIdentity(ZTFormatDesc *module, unsigned long nameId, const char *fallbackName,
                       uint32_t fileType, uint32_t fileCreator, uint32_t pairType, uint32_t pairCreator,
                       uint32_t extensionWord) {
    // An id of 0 skips the string table, and an empty table text selects the fallback name as
    // well.
    const char *name = nameId ? GetStringZT(nameId) : "";
    if (!AddName(&module->node, *name ? name : fallbackName)) return false;
    module->fileType = fileType;
    module->fileCreator = fileCreator;
    if (pairType) {
        const uint32_t pair[2] = {pairType, pairCreator};
        if (!(module->types = codeArray(2, pair))) return false;
        // typeCount counts pairs, not codes: the two codes stored here make 1.
        module->typeCount = 1;
    }
    if (extensionWord) {
        if (!(module->extensions = codeArray(1, &extensionWord))) return false;
        module->extCount = 1;
    }
    return true;
}

// Pair i lies at types[2 * i] and types[2 * i + 1]. The AVI module's pair ("VfW ", blanks)
// therefore takes type "VfW " from any creator. Extension words must be equal as a whole, and one
// match is enough whatever the file's codes are.
int genericProbe(ZTFormatDesc *module, const char *, unsigned long creator, unsigned long type,
                 unsigned long extensionWord) {
    constexpr uint32_t Blank = 0x20202020;
    for (int32_t i = 0; i < module->typeCount && module->types; ++i) {
        uint32_t pairType = module->types[2 * i], pairCreator = module->types[2 * i + 1];
        if ((pairType == type || pairType == Blank) && (pairCreator == creator || pairCreator == Blank))
            return 1;
    }
    for (int32_t i = 0; i < module->extCount && module->extensions; ++i)
        if (module->extensions[i] == extensionWord) return 1;
    return 0;
}

void freeModuleDescriptor(ZTFormatDesc *module) {
    if (!module) return;
    FreeMemoryZT(module->node.name);
    FreeMemoryZT(module->types);
    FreeMemoryZT(module->filterTypes);
    FreeMemoryZT(module->extensions);
    FreeMemoryZT(module->filterExtensions);
    dropOptionsBlock(&module->defaultOptions);
    FreeMemoryZT(module);
}

}  // namespace zt::media

void InitFormatModulesZT(ZTScanDesc *) {
    if (!ZTEnv) return;
    if (zt::media::builtInsRegistered()) return;
    for (const auto &entry : zt::media::BuiltInModules) zt::media::registerBuiltIn(entry);
}

void InitAllFormatModulesZT(ZTScanDesc *scan) {
    if (!ZTEnv) return;
    InitFormatModulesZT(scan);
    zt::media::registerPluginModules(scan);
}

namespace zt::media {

void releaseModules() {
    if (!ZTEnv) return;
    // RemHead unlinks the node first, so the list stays usable while the module is taken apart.
    while (Node *node = RemHead(&ZTEnv->formatModuleList)) {
        auto *module = reinterpret_cast<ZTFormatDesc *>(node);
        // The clean-up function may lie in the module's library, so it runs before the library is
        // released. The descriptor goes last because both steps read it.
        if (module->cleanUp) module->cleanUp();
        if (module->plugin) zt::media::releasePluginModule(module);
        zt::media::freeModuleDescriptor(module);
    }
}

}  // namespace zt::media
