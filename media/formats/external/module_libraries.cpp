// Module libraries (extension ifm): code modules whose entry fills a format
// descriptor. The library is released after registration and loaded again by
// the first operation that needs it; it then stays loaded until clean-up, as
// open clips may hold state that lives in it. Everything the entry puts into
// the descriptor (name, type and extension arrays) comes from AllocMemoryZT.
#include "files/system_errors.h"
#include "media/format_registry.h"
#include "media/formats/external/external_plugins.h"

namespace zt::media::external {

namespace {

using LibraryEntry = int (*)(ZTFormatDesc *module);

// A library loaded again may be placed elsewhere in memory, so the slots kept
// from registration could point into the old mapping: the entry fills a scratch
// descriptor once more and the record takes the slots from it.
bool takeFreshSlots(ExternalPlugin *record, LibraryEntry entry) {
    ZTFormatDesc *scratch = newPluginDescriptor(record->plugin.pluginFile, ModuleLibraryFlags);
    if (!scratch) return false;
    ZTPlugin *own = scratch->plugin;
    scratch->environment = static_cast<void **>(record->environmentCell);
    bool ok = entry(scratch) != 0;
    scratch->plugin = own;  // the entry may have touched it; the scratch record is freed below
    if (ok) {
        ZTFormatDesc &slots = record->own;
        slots.open = scratch->open;
        slots.close = scratch->close;
        slots.create = scratch->create;
        slots.beginIO = scratch->beginIO;
        slots.endIO = scratch->endIO;
        slots.readFrame = scratch->readFrame;
        slots.writeFrame = scratch->writeFrame;
        slots.readGBuffers = scratch->readGBuffers;
        slots.optionsDialog = scratch->optionsDialog;
        slots.audioOptionsDialog = scratch->audioOptionsDialog;
        slots.readFrameData = scratch->readFrameData;
        slots.readAudio = scratch->readAudio;
        slots.writeAudio = scratch->writeAudio;
        slots.convertOptions = scratch->convertOptions;
        slots.exportProperties = scratch->exportProperties;
    }
    freePluginDescriptor(scratch);
    return ok;
}

ExternalPlugin *loaded(const ZTFormatDesc *module) {
    ExternalPlugin *record = externalOf(module);
    if (!record) return nullptr;
    if (record->plugin.module) return record;
    auto entry = reinterpret_cast<LibraryEntry>(LoadPluginZT(&record->plugin, 0));
    if (!entry) return nullptr;
    if (!takeFreshSlots(record, entry)) {
        PluginIdleZT(&record->plugin, 1);
        return nullptr;
    }
    return record;
}

ExternalPlugin *loadedFor(const ZTClip *clip) { return clip ? loaded(clip->format) : nullptr; }

// Every relay loads when needed, calls the library's own slot and leaves the
// library loaded.
template <class Result, class... Args>
Result relayed(ExternalPlugin *record, Result failed, Result (*slot)(Args...), Args... args) {
    if (!record || !slot) return failed;
    Result result = slot(args...);
    PluginIdleZT(&record->plugin, 0);
    return result;
}

int relayOpen(ZTClip *clip, TagItem *tags) {
    ExternalPlugin *r = loadedFor(clip);
    if (!r) files::setError(ZTERR_ModuleFailed);
    return relayed(r, 0, r ? r->own.open : nullptr, clip, tags);
}
void relayClose(ZTClip *clip) {
    if (ExternalPlugin *r = loadedFor(clip); r && r->own.close) r->own.close(clip);
}
int relayCreate(ZTClip *clip, unsigned long flags) {
    ExternalPlugin *r = loadedFor(clip);
    return relayed(r, 0, r ? r->own.create : nullptr, clip, flags);
}
int relayBeginIO(ZTClip *clip, int writing) {
    ExternalPlugin *r = loadedFor(clip);
    return relayed(r, 0, r ? r->own.beginIO : nullptr, clip, writing);
}
int relayEndIO(ZTClip *clip, int writing) {
    ExternalPlugin *r = loadedFor(clip);
    return relayed(r, 0, r ? r->own.endIO : nullptr, clip, writing);
}
int relayReadFrame(ZTClip *clip, ZTBitmap *bitmap, long frame, ZTFramePosition *offset, long width, long height,
                   long stream) {
    ExternalPlugin *r = loadedFor(clip);
    return relayed(r, 0, r ? r->own.readFrame : nullptr, clip, bitmap, frame, offset, width, height, stream);
}
int relayWriteFrame(ZTClip *clip, ZTBitmap *bitmap, long frame, ZTRectT<long> *region) {
    ExternalPlugin *r = loadedFor(clip);
    return relayed(r, 0, r ? r->own.writeFrame : nullptr, clip, bitmap, frame, region);
}
int relayReadGBuffers(ZTClip *clip, long frame, unsigned long mask, ZTGBufferArray *buffers, long stream) {
    ExternalPlugin *r = loadedFor(clip);
    return relayed(r, 0, r ? r->own.readGBuffers : nullptr, clip, frame, mask, buffers, stream);
}
void relayOptionsDialog(ZTClip *clip) {
    if (ExternalPlugin *r = loadedFor(clip); r && r->own.optionsDialog) r->own.optionsDialog(clip);
}
void relayAudioOptionsDialog(ZTClip *clip) {
    if (ExternalPlugin *r = loadedFor(clip); r && r->own.audioOptionsDialog) r->own.audioOptionsDialog(clip);
}
unsigned long relayExport(ZTFormatDesc *module, ZTClip *clip) {
    ExternalPlugin *r = loaded(module);
    return relayed(r, 0ul, r ? r->own.exportProperties : nullptr, module, clip);
}
unsigned long cachedImport(ZTFormatDesc *module) { return module ? module->cachedImport : 0; }
int relayReadFrameData(ZTClip *clip, long frame, unsigned long kind, void *buffer, long size) {
    ExternalPlugin *r = loadedFor(clip);
    return relayed(r, 0, r ? r->own.readFrameData : nullptr, clip, frame, kind, buffer, size);
}
int relayReadAudio(ZTClip *clip, void *samples, long first, long count) {
    ExternalPlugin *r = loadedFor(clip);
    return relayed(r, 0, r ? r->own.readAudio : nullptr, clip, samples, first, count);
}
int relayWriteAudio(ZTClip *clip, void *samples, long count) {
    ExternalPlugin *r = loadedFor(clip);
    return relayed(r, 0, r ? r->own.writeAudio : nullptr, clip, samples, count);
}
void relayConvertOptions(ZTClip *clip) {
    if (ExternalPlugin *r = loadedFor(clip); r && r->own.convertOptions) r->own.convertOptions(clip);
}

template <class Slot>
void replace(Slot &slot, Slot relay) {
    if (slot) slot = relay;
}

}  // namespace

bool registerModuleLibrary(const char *path, ZTScanDesc *scan) {
    ZTFormatDesc *module = newPluginDescriptor(path, ModuleLibraryFlags);
    if (!module) return false;
    ExternalPlugin *record = externalOf(module);
    record->plugin.ownerWords[2] = 1;
    record->environmentCell = AllocMemoryZT(sizeof(void *), ZTMEM_Clear);
    if (!record->environmentCell) return freePluginDescriptor(module), false;
    *static_cast<void **>(record->environmentCell) = ZTEnv;
    module->environment = static_cast<void **>(record->environmentCell);

    auto entry = reinterpret_cast<LibraryEntry>(LoadPluginZT(&record->plugin, 0));
    if (!entry || !entry(module) || !module->node.name) return freePluginDescriptor(module), false;
    // The entry may have touched the plug-in field; the record stays ours.
    module->plugin = &record->plugin;
    module->environment = static_cast<void **>(record->environmentCell);
    module->cachedImport = module->importProperties ? uint32_t(module->importProperties(module)) : 0;

    record->own = *module;
    replace(module->open, relayOpen);
    replace(module->close, relayClose);
    replace(module->create, relayCreate);
    replace(module->beginIO, relayBeginIO);
    replace(module->endIO, relayEndIO);
    replace(module->readFrame, relayReadFrame);
    replace(module->writeFrame, relayWriteFrame);
    replace(module->readGBuffers, relayReadGBuffers);
    replace(module->optionsDialog, relayOptionsDialog);
    replace(module->audioOptionsDialog, relayAudioOptionsDialog);
    replace(module->readFrameData, relayReadFrameData);
    replace(module->readAudio, relayReadAudio);
    replace(module->writeAudio, relayWriteAudio);
    replace(module->convertOptions, relayConvertOptions);
    replace(module->exportProperties, relayExport);
    module->probe = genericProbe;
    module->importProperties = cachedImport;
    // A clean-up function lives in the library and is gone once it is released.
    module->cleanUp = nullptr;
    module->slot11 = nullptr;
    PluginIdleZT(&record->plugin, 1);

    insertBeforeForeignPlugins(module);
    drawScanProgress(scan, module->node.name, false);
    return true;
}

}  // namespace zt::media::external
