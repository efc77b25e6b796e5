// Finding the modules of the "Plugins" folder beside the application. Code is
// taken only from below that folder, and only when no other user can change
// the folders or files on the way: a module path never comes from file contents.
#include <cstring>
#include <string>

#include "media/format_registry.h"
#include "media/formats/external/external_plugins.h"
#include "media/plugin_modules.h"
#include "platform/code_modules.h"
#include "platform/file_system.h"
#include "zt_files.h"
#include "zt_gui.h"
#include "zt_imaging.h"

namespace zt::media::external {

namespace {

// Walks the Plugins folder and turns the code modules found there into entries of the format list.
// registerPluginModules checks the folder and starts the enumeration; FormatModule_CheckFile then
// gets one file at a time, drops paths that are not trusted or already listed, and picks the
// registration routine by type code. Descriptor and ExternalPlugin record are allocated as a pair
// by newPluginDescriptor and taken apart by freePluginDescriptor. ZTEnv and its formatModuleList
// must exist before the list is searched or extended.
constexpr unsigned long UnsafeFolderText = 503026;
constexpr unsigned long LoadingModuleText = 500004;
constexpr unsigned long ScanBackgroundPen = 0xFF00000F;
constexpr unsigned long ScanTextPen = 0xFF000010;

// The first character lands in the lowest byte, so "8BI " gives 0x20494238. The function of the
// same name in property_lists.cpp packs the other way round, so their results must not be mixed.
uint32_t code(const char *four) {
    return uint32_t(uint8_t(four[0])) | uint32_t(uint8_t(four[1])) << 8 | uint32_t(uint8_t(four[2])) << 16 |
           uint32_t(uint8_t(four[3])) << 24;
}

bool isImagePluginType(unsigned long type) {
    static const char *const Types[] = {"8BI ", "8BF ", "8BA ", "8BE ", "8BY ", "8BP ", "8BX ", "8BIF",
                                        "8BFM", "8BAM", "8BEM", "8BYM", "8BXM", "8BPI"};
    for (const char *t : Types)
        if (type == code(t)) return true;
    return false;
}

// Nothing is put between the two parts, so homeFolder must end with its own separator: "/app/"
// gives "/app/Plugins/". An empty result means there is no home folder, and registerPluginModules
// then scans nothing.
std::string pluginsFolder() {
    if (!ZTEnv || !ZTEnv->homeFolder) return {};
    return std::string(ZTEnv->homeFolder) + "Plugins/";
}

// The file and every folder from it up to the Plugins folder must be safe.
// Both are compared in canonical form, so no link or ".." leads outside.
bool trustedPath(const std::string &given, const std::string &givenRoot) {
    std::string path, root;
    if (platform::resolvePath(given.c_str(), &path) != 0 || platform::resolvePath(givenRoot.c_str(), &root) != 0)
        return false;
    // The slash makes the prefix test end at a folder boundary: with "/app/Plugins/" as root,
    // "/app/Plugins2/x" is refused.
    root += '/';
    if (path.compare(0, root.size(), root) != 0) return false;
    std::string step = path;
    while (step.size() > root.size()) {
        if (!platform::isTrustedForCode(step.c_str())) return false;
        // Searching from size - 2 skips a trailing slash, so each pass drops one level:
        // "/app/Plugins/a/m" becomes "/app/Plugins/a/", then "/app/Plugins/", where the loop ends.
        std::string::size_type slash = step.find_last_of('/', step.size() - 2);
        if (slash == std::string::npos) return false;
        step.resize(slash + 1);
    }
    // The loop stops before testing the root itself, so that is done here.
    return platform::isTrustedForCode(root.c_str());
}

// A second scan must not list a module twice.
bool alreadyRegistered(const char *path) {
    // The node whose succ is null is the list's end marker, not a descriptor, and must not be cast
    // to one.
    for (Node *n = ZTEnv->formatModuleList.head; n->succ; n = n->succ) {
        ExternalPlugin *record = externalOf(reinterpret_cast<ZTFormatDesc *>(n));
        if (record && record->plugin.pluginFile && !std::strcmp(record->plugin.pluginFile, path)) return true;
    }
    return false;
}

}  // namespace

ZTFormatDesc *newPluginDescriptor(const char *path, uint32_t flags) {
    auto *module = static_cast<ZTFormatDesc *>(AllocMemoryZT(sizeof(ZTFormatDesc), ZTMEM_Clear));
    auto *record = static_cast<ExternalPlugin *>(AllocMemoryZT(sizeof(ExternalPlugin), ZTMEM_Clear));
    char *spec = MakeFileSpecZT(path);
    if (!module || !record || !spec) {
        // Any of the three allocations may have failed alone, so all are handed back, null ones
        // included.
        FreeMemoryZT(module);
        FreeMemoryZT(record);
        FreeFileSpecZT(spec);
        return nullptr;
    }
    record->plugin.pluginFile = spec;
    record->plugin.pluginFlags = flags;
    // The descriptor points into the record, so the record must live until this field is cleared
    // or the descriptor is gone.
    module->plugin = &record->plugin;
    return module;
}

void freePluginDescriptor(ZTFormatDesc *module) {
    if (!module) return;
    // This has to come first, as it still reads the descriptor and clears its plug-in field.
    releasePluginModule(module);
    freeModuleDescriptor(module);
}

// The new module goes ahead of the first record that has ImagePluginFlag but neither
// BuiltInMakerFlag nor MakersPluginFlag; without such a record it goes to the tail. Given entries
// A, B, C where only B qualifies, the order becomes A, new, B, C.
void insertBeforeForeignPlugins(ZTFormatDesc *module) {
    for (Node *n = ZTEnv->formatModuleList.head; n->succ; n = n->succ) {
        ExternalPlugin *other = externalOf(reinterpret_cast<ZTFormatDesc *>(n));
        if (other && (other->plugin.pluginFlags & ImagePluginFlag) &&
            !(other->plugin.pluginFlags & (BuiltInMakerFlag | MakersPluginFlag))) {
            InsertBefore(&ZTEnv->formatModuleList, &module->node, n);
            return;
        }
    }
    AddTail(&ZTEnv->formatModuleList, &module->node);
}

void drawScanProgress(ZTScanDesc *scan, const char *name, bool padded) {
    if (!scan || !scan->drawInfo) return;
    std::string text = GetStringZT(LoadingModuleText);
    text += name ? name : "";
    if (padded) text += "            ";
    SetBGPenZT(scan->drawInfo, ScanBackgroundPen);
    // The corners are inclusive, hence the - 1: x 10 and width 200 erase up to column 209.
    EraseRectZT(scan->drawInfo, scan->x, scan->y, scan->x + scan->width - 1, scan->y + scan->height - 1);
    SetPenZT(scan->drawInfo, ScanTextPen);
    SetFontZT(scan->drawInfo, 0);
    DrawTextZT(scan->drawInfo, text.c_str(), scan->x, scan->y);
}

}  // namespace zt::media::external

int FormatModule_CheckFile(char *path, unsigned long type, long scan, int *) {
    using namespace zt::media::external;
    // alreadyRegistered uses ZTEnv without a test of its own, so it is checked here. The result is
    // 1 on every path, whether the file was registered, refused or ignored.
    if (!path || !ZTEnv) return 1;
    // Only files below the application's own Plugins folder are taken.
    if (!trustedPath(path, pluginsFolder()) || alreadyRegistered(path)) return 1;
    auto *progress = reinterpret_cast<ZTScanDesc *>(scan);
    if (type == code("IFM ")) registerModuleLibrary(path, progress);
    else if (isImagePluginType(type)) registerImagePlugins(path, type, progress);
    return 1;
}

namespace zt::media {

void registerPluginModules(ZTScanDesc *scan) {
    std::string root = external::pluginsFolder();
    if (root.empty()) return;
    // A missing folder ends the scan silently; only an existing one that fails the trust test
    // brings up the message.
    if (!FileExistsZT(root.c_str())) return;
    if (!platform::isTrustedForCode(root.c_str())) {
        std::string shown = root;
        UserMessageZT(ZTStringId(external::UnsafeFolderText), shown.c_str());
        return;
    }
    // The array ends with a null entry and borrows root's buffer, so root must stay alive and
    // unchanged during the enumeration.
    char *folders[] = {root.data(), nullptr};
    EnumFilesZT(folders, nullptr, FormatModule_CheckFile, reinterpret_cast<long>(scan), 1);
}

void releasePluginModule(ZTFormatDesc *module) {
    external::ExternalPlugin *record = external::externalOf(module);
    if (!record) return;
    // The library is let go while its record is still intact. The record is freed last because
    // plugin is embedded in it, and module->plugin is then cleared since it pointed there.
    PluginIdleZT(&record->plugin, 1);
    FreeFileSpecZT(record->plugin.pluginFile);
    FreeMemoryZT(record->plugin.entryName);
    FreeMemoryZT(record->environmentCell);
    FreeMemoryZT(record);
    module->plugin = nullptr;
}

}  // namespace zt::media
