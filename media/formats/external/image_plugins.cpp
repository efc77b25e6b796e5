// Image plug-ins: photo-editor file-format plug-ins described by their
// property lists and driven through the selector calls. The code is loaded for
// each operation and released right after it, so it is mapped only while called.
#include <algorithm>
#include <cstring>
#include <string>

#include "files/system_errors.h"
#include "media/format_registry.h"
#include "media/formats/external/external_plugins.h"
#include "media/formats/external/property_lists.h"
#include "platform/file_system.h"
#include "zt_files.h"
#include "zt_gui.h"
#include "zt_photo_plugins.h"

namespace zt::media::external {

namespace {

// Told to plug-ins as the most data to use and as the free buffer space; bufferAllocate does not
// itself compare sizes with it.
constexpr int32_t DataLimit = 16000000;
constexpr uint32_t HostSignature = 0x4F52564E;  // "ORVN"
constexpr int16_t OutOfMemory = -108;

// Host services.
uint8_t neverAbort() { return 0; }
void ignoreProgress(int32_t, int32_t) {}
void ignoreHostCall(int16_t, intptr_t *) {}
void ignoreEvent(void *) {}
int16_t noError() { return 0; }

// A negative size is refused before the cast would turn it into a huge unsigned one. On failure
// *buffer is left as it was.
int16_t bufferAllocate(int32_t size, void **buffer) {
    void *block = size >= 0 ? AllocMemoryZT(static_cast<unsigned long>(size), 0) : nullptr;
    if (!block) return OutOfMemory;
    *buffer = block;
    return 0;
}
// Buffers are plain memory that never moves, so the buffer itself is its locked address and
// unlocking has nothing to do.
void *bufferLock(void *buffer, uint8_t) { return buffer; }
void bufferUnlock(void *) {}
void bufferFree(void *buffer) { FreeMemoryZT(buffer); }
int32_t bufferSpace() { return DataLimit; }

// Handles share the layout of option blocks, so a plug-in's revert data is the clip's options.
void *handleNew(int32_t size) {
    // Header and bytes are one allocation with `data` pointing just behind the header, so a single
    // FreeMemoryZT in handleDispose frees both.
    if (size < 0) return nullptr;
    auto *block = static_cast<ZTOptionsBlock *>(AllocMemoryZT(sizeof(ZTOptionsBlock) + static_cast<unsigned long>(size), 0));
    if (!block) return nullptr;
    block->data = block + 1;
    block->size = uint32_t(size);
    block->reserved = 0;
    return block;
}
void handleDispose(void *handle) { FreeMemoryZT(handle); }
int32_t handleSize(void *handle) { return handle ? int32_t(static_cast<ZTOptionsBlock *>(handle)->size) : 0; }
int16_t handleSetSize(void *, int32_t) { return 0; }
// What the plug-in works on is the bytes behind the header; the handle itself stays the address of
// the block.
void *handleLock(void *handle, uint8_t) { return handle ? static_cast<ZTOptionsBlock *>(handle)->data : nullptr; }
void handleUnlock(void *) {}
void handleRecover(int32_t) {}

// The second number equals the count of routines that follow, 5 here and 7 in the next table, so
// it has to change along with them.
ZTPSBufferProcs BufferServices{2, 5, bufferAllocate, bufferLock, bufferUnlock, bufferFree, bufferSpace};
ZTPSHandleProcs HandleServices{1, 7, handleNew, handleDispose, handleSize, handleSetSize,
                               handleLock, handleUnlock, handleRecover};

// Several results share one text, for example -19 and -39. A result that is not in the table
// produces no message.
void reportResult(int16_t result) {
    static const struct { int16_t result; unsigned long text; } Messages[] = {
        {-19, 503016}, {-39, 503016}, {-30501, 503016}, {-20, 503017}, {-108, 503018}, {-23, 503019},
        {-36, 503020}, {-34, 503021}, {-43, 503022}, {-46, 503023}, {-45, 503024}, {-30900, 503025},
    };
    for (const auto &m : Messages)
        if (m.result == result) return UserMessageZT(ZTStringId(m.text));
}

// One operation of a plug-in: its code loaded, a format record made, the file
// open when the operation needs one; all given back at the end.
class PluginCall {
public:
    // Loads the code and fills the format record with the host's defaults. When the module has no
    // plug-in record or the code does not load, entry_ stays null and ready() says so; callers
    // must ask before using the record.
    PluginCall(ZTFormatDesc *module, ZTClip *clip) : module_(module), clip_(clip) {
        record_ = externalOf(module);
        if (!record_) return;
        entry_ = reinterpret_cast<ZTPSEntry>(LoadPluginZT(&record_->plugin, 0));
        if (!entry_) return;
        ZTPSFormatRecord &r = format;
        std::memset(&r, 0, sizeof r);
        // The clip's options are lent to the plug-in, which may change, replace or dispose of the
        // handle during the calls. Until the destructor stores the result, clip->options may be
        // out of date and must not be used.
        r.revertInfo = clip ? clip->options : nullptr;
        r.abortProc = neverAbort;
        r.progressProc = ignoreProgress;
        r.maxData = DataLimit;
        r.dataFork = -1;
        r.hostSig = HostSignature;
        r.depth = 8;
        // Fixed-point numbers with the whole part in the upper 16 bits, so this is 72.0.
        r.imageHRes = r.imageVRes = 72 << 16;
        // The tables start as identities: an indexed picture whose plug-in sets no colours comes
        // out grey, index 200 as 200, 200, 200, and plane p is taken as channel p.
        for (int i = 0; i < 256; ++i) r.redLUT[i] = r.greenLUT[i] = r.blueLUT[i] = uint8_t(i);
        for (int16_t p = 0; p < 16; ++p) r.planeMap[p] = p;
        r.bufferProcs = &BufferServices;
        r.handleProcs = &HandleServices;
        r.hostProc = ignoreHostCall;
        r.processEvent = ignoreEvent;
        r.advanceState = noError;
        r.fileType = module->fileType;
        r.fileCreator = module->fileCreator;
    }
    ~PluginCall() {
        if (format.dataFork >= 0) platform::closeFile(format.dataFork);
        // Without loaded code revertInfo was never taken from the clip, and storing it would lose
        // the clip's options.
        if (!entry_) return;
        if (clip_) clip_->options = static_cast<ZTOptionsBlock *>(format.revertInfo);
        PluginIdleZT(&record_->plugin, 1);
    }
    // A copy would have a second destructor close the same file and release the same plug-in
    // again.
    PluginCall(const PluginCall &) = delete;
    PluginCall &operator=(const PluginCall &) = delete;

    bool ready() const { return entry_ != nullptr; }
    bool openFile(const char *path, bool writing) {
        if (!path) return false;
        int descriptor = -1;
        if (platform::openFile(path, writing ? platform::FileAccess::Write : platform::FileAccess::Read, writing,
                               &descriptor) != 0)
            return false;
        format.dataFork = descriptor;
        return true;
    }
    // Calls the entry; a nonzero result is reported to the user once.
    int16_t call(int16_t selector, bool report = true) {
        // Starts at 0, so a plug-in that does not touch it reports success. The format record
        // lives for one PluginCall, but pluginData is kept in the plug-in record and carries the
        // plug-in's state from one operation to the next.
        int16_t result = 0;
        entry_(selector, &format, &record_->pluginData, &result);
        // Marked before the message, so when ReadStart fails and the ReadFinish after it fails
        // too, the user is told only about the first.
        if (result && report && !reported_) {
            reported_ = true;
            reportResult(result);
        }
        return result;
    }

    ZTPSFormatRecord format{};

private:
    ZTFormatDesc *module_;
    ZTClip *clip_;
    ExternalPlugin *record_ = nullptr;
    ZTPSEntry entry_ = nullptr;
    bool reported_ = false;
};

// For 32-bit bitmaps only: four bytes per pixel, with alpha in byte 0 and red, green and blue in
// bytes 1 to 3. The factors are widened before multiplying so that large pictures do not overflow.
uint8_t *pixelAt(ZTBitmap *bitmap, long x, long y) {
    return bitmap->pixels + size_t(y) * size_t(bitmap->bytesPerRow) + size_t(x) * 4;
}

// Copies the block the plug-in offers into the bitmap, the whole frame scaled
// to width x height and placed with its point `offset` at the bitmap's corner.
void copyOffered(const ZTPSFormatRecord &r, ZTBitmap *bitmap, long sourceWidth, long sourceHeight,
                 const ZTFramePosition &offset, long width, long height) {
    // Also keeps the divisions below from dividing by zero.
    if (!r.data || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    // Source pixels per target pixel with 16 fraction bits. A source 200 wide shown 100 wide gives
    // 131072, so column 10 reads source column 20. The nearest lower pixel is taken, without
    // blending.
    const int64_t stepX = (int64_t(sourceWidth) << 16) / width, stepY = (int64_t(sourceHeight) << 16) / height;
    const auto *data = static_cast<const uint8_t *>(r.data);
    for (long by = 0; by < bitmap->height; ++by) {
        // The bitmap is a window onto the scaled frame: with offset.y = 50 its top row shows frame
        // row 50. Rows and columns that fall outside the frame keep their contents.
        const long fy = by + offset.y;
        if (fy < 0 || fy >= height) continue;
        const long sy = long((fy * stepY) >> 16);
        // The plug-in may offer just a part of the picture at a time. Pixels outside the offered
        // rectangle are left for other blocks, so a frame builds up over several calls.
        if (sy < r.theRect.top || sy >= r.theRect.bottom) continue;
        const uint8_t *row = data + int64_t(sy - r.theRect.top) * r.rowBytes;
        for (long bx = 0; bx < bitmap->width; ++bx) {
            const long fx = bx + offset.x;
            if (fx < 0 || fx >= width) continue;
            const long sx = long((fx * stepX) >> 16);
            if (sx < r.theRect.left || sx >= r.theRect.right) continue;
            const long column = sx - r.theRect.left;
            uint8_t *pixel = pixelAt(bitmap, bx, by);
            const uint8_t *source = row + int64_t(column) * r.colBytes;
            switch (r.imageMode) {
            case ZTPS_ModeRGB:
                pixel[0] = 255;
                // Planes 0, 1 and 2 go to bytes 1, 2 and 3, and plane 3 wraps round to byte 0,
                // replacing the opaque alpha set above. Planes beyond the fourth are ignored.
                for (int p = r.loPlane; p <= std::min<int>(r.hiPlane, 3); ++p)
                    pixel[(r.planeMap[p] + 1) % 4] = source[int64_t(p - r.loPlane) * r.planeBytes];
                break;
            case ZTPS_ModeGrey:
                pixel[0] = 255;
                pixel[1] = pixel[2] = pixel[3] = source[0];
                break;
            case ZTPS_ModeIndexed:
                pixel[0] = 255;
                pixel[1] = r.redLUT[source[0]];
                pixel[2] = r.greenLUT[source[0]];
                pixel[3] = r.blueLUT[source[0]];
                break;
            case ZTPS_ModeBitmap: {
                // Eight pixels share a byte, the leftmost in the highest bit: column 10 is bit 5
                // of byte 1. It is therefore addressed from `row`, since colBytes cannot step by
                // bits.
                const uint8_t bit = (row[column / 8] >> (7 - column % 8)) & 1;
                pixel[0] = 255;
                pixel[1] = pixel[2] = pixel[3] = bit ? 255 : 0;
                break;
            }
            default:
                break;
            }
        }
    }
}

// Fills the block the plug-in asks for from the interpreted picture.
void fillRequested(ZTPSFormatRecord &r, ZTBitmap *picture) {
    auto *data = static_cast<uint8_t *>(r.data);
    // The plug-in may ask for an area larger than the picture; the part beyond the edges is not
    // written. Offsets still count from the corner of the requested rectangle, so the clipped part
    // keeps its place in the buffer.
    for (long y = std::max<long>(r.theRect.top, 0); y < std::min<long>(r.theRect.bottom, picture->height); ++y)
        for (long x = std::max<long>(r.theRect.left, 0); x < std::min<long>(r.theRect.right, picture->width); ++x) {
            const uint8_t *pixel = pixelAt(picture, x, y);
            uint8_t *target = data + int64_t(y - r.theRect.top) * r.rowBytes + int64_t(x - r.theRect.left) * r.colBytes;
            // The counterpart of the plane order in copyOffered: plane 0 comes from byte 1 and
            // plane 3 from byte 0.
            for (int p = r.loPlane; p <= std::min<int>(r.hiPlane, 3); ++p)
                target[int64_t(p - r.loPlane) * r.planeBytes] = pixel[(r.planeMap[p] + 1) % 4];
        }
}

// Runs a read just far enough to learn the size and depth, then finishes it. No pixels, file or
// code are kept: pluginReadFrame starts again from the path and the clip's options.
int pluginOpen(ZTClip *clip, TagItem *) {
    PluginCall call(clip->format, clip);
    if (!call.ready() || !call.openFile(clip->fileSpec, false)) {
        files::setError(ZTERR_ModuleFailed);
        return 0;
    }
    int16_t result = call.call(ZTPS_ReadPrepare);
    if (!result) result = call.call(ZTPS_ReadStart);
    if (!result) {
        // The plug-in states the picture's size during ReadPrepare or ReadStart, so these fields
        // mean something only after both have succeeded.
        clip->width = call.format.imageWidth;
        clip->height = call.format.imageHeight;
        clip->depth = 8 * call.format.planes;
        clip->sourceFrames = 1;
        clip->contents = 1;
        result = call.call(ZTPS_ReadFinish);
    }
    if (result) {
        files::setError(ZTERR_MovieOpen);
        return 0;
    }
    return 1;
}

// Between calls nothing is held open, so there is nothing to release.
void pluginClose(ZTClip *clip) { clip->moduleData = nullptr; }

// Each step runs only if the one before it succeeded. The chosen options reach the clip when
// `call` is destroyed on return.
int runOptions(ZTClip *clip) {
    PluginCall call(clip->format, clip);
    if (!call.ready()) return 0;
    int16_t result = call.call(ZTPS_OptionsPrepare);
    if (!result) result = call.call(ZTPS_OptionsStart);
    if (!result) result = call.call(ZTPS_OptionsFinish);
    return result == 0;
}

void pluginOptionsDialog(ZTClip *clip) { runOptions(clip); }

// Creates no file; pluginWriteFrame does that. Options the clip already has are used without
// asking, otherwise the plug-in's own dialog supplies them and its failure fails the creation.
int pluginCreate(ZTClip *clip, unsigned long) { return clip->options ? 1 : runOptions(clip); }

// Serves as both beginIO and endIO, because every frame call loads the code and opens the file for
// itself.
int succeed(ZTClip *, int) { return 1; }

// Repeats the whole read for each call and ignores the frame number, since such a file holds one
// picture. Only 32-bit bitmaps are filled.
int pluginReadFrame(ZTClip *clip, ZTBitmap *bitmap, long, ZTFramePosition *offset, long width, long height, long) {
    if (!bitmap || bitmap->depth != 32) return 0;
    PluginCall call(clip->format, clip);
    if (!call.ready() || !call.openFile(clip->fileSpec, false)) return 0;
    const ZTFramePosition at = offset ? *offset : ZTFramePosition{0, 0};
    int16_t result = call.call(ZTPS_ReadPrepare);
    if (!result) result = call.call(ZTPS_ReadStart);
    const long sourceWidth = call.format.imageWidth, sourceHeight = call.format.imageHeight;
    // A width or height of zero or less asks for the picture's own size.
    if (width <= 0) width = sourceWidth;
    if (height <= 0) height = sourceHeight;
    // The plug-in ends the picture by clearing `data`. Each block is copied before ReadContinue,
    // which may reuse the buffer. The guard stops after 1048576 blocks, so a plug-in that never
    // clears `data` cannot hang the program.
    for (int guard = 0; !result && call.format.data && guard < 1 << 20; ++guard) {
        copyOffered(call.format, bitmap, sourceWidth, sourceHeight, at, width, height);
        result = call.call(ZTPS_ReadContinue);
    }
    // Called after a failure too, so that the plug-in can end its read; the frame counts only when
    // both results are 0.
    int16_t finish = call.call(ZTPS_ReadFinish);
    return result == 0 && finish == 0;
}

// The mode and planes the plug-in writes, by the clip's alpha mode.
void chooseMode(ZTClip *clip, uint32_t modes, ZTPSFormatRecord *r) {
    // `modes` has one bit per mode number. Stored alpha needs a fourth plane and opaque clips use
    // three. For the other alpha modes one grey plane is preferred, then one indexed plane, and
    // three-plane RGB remains when the plug-in offers neither.
    r->imageMode = ZTPS_ModeRGB;
    r->planes = 3;
    if (clip->alphaMode == ZTAlphaStored) r->planes = 4;
    else if (clip->alphaMode != ZTAlphaOpaque) {
        if (modes & (1u << ZTPS_ModeGrey)) r->imageMode = ZTPS_ModeGrey, r->planes = 1;
        else if (modes & (1u << ZTPS_ModeIndexed)) r->imageMode = ZTPS_ModeIndexed, r->planes = 1;
    }
}

// Writes the whole picture in one go, from a copy in which the clip's alpha mode has been applied;
// the caller's bitmap is not the one handed to the plug-in. The frame number and region are
// ignored.
int pluginWriteFrame(ZTClip *clip, ZTBitmap *bitmap, long, ZTRectT<long> *) {
    if (!bitmap || bitmap->depth != 32 || !clip->fileSpec) return 0;
    ZTBitmap *picture = AllocBitmapZT(bitmap->width, bitmap->height, 32);
    if (!picture) return 0;
    InterpretAlphaZT(clip, bitmap, picture, nullptr);
    // Starts as a failure, so a plug-in whose code does not load is not taken for a successful
    // write.
    int16_t result = 1;
    {
        // The inner block destroys `call` before the result is reported, so the file is closed and
        // the options are back in the clip by then.
        PluginCall call(clip->format, clip);
        if (call.ready()) {
            ZTPSFormatRecord &r = call.format;
            chooseMode(clip, clip->format->imageModes, &r);
            r.imageWidth = bitmap->width;
            r.imageHeight = bitmap->height;
            // A nonzero value given with the clip takes the place of the module's creator code.
            if (clip->createFlags) r.fileCreator = uint32_t(clip->createFlags);
            result = call.call(ZTPS_EstimatePrepare);
            if (!result) result = call.call(ZTPS_EstimateStart);
            // The estimate only lets the plug-in step through its own counting; no pixels are
            // supplied until the write loop.
            for (int guard = 0; !result && r.data && guard < 1 << 20; ++guard) result = call.call(ZTPS_EstimateContinue);
            if (!result) result = call.call(ZTPS_EstimateFinish);
            // The file is opened for writing only after the estimate has succeeded, so a plug-in
            // that gives up earlier leaves an existing file alone. The -1 is not passed to
            // reportResult and shows no message.
            if (!result && !call.openFile(clip->fileSpec, true)) result = -1;
            if (!result) result = call.call(ZTPS_WritePrepare);
            if (!result) result = call.call(ZTPS_WriteStart);
            for (int guard = 0; !result && r.data && guard < 1 << 20; ++guard) {
                // WriteStart and each WriteContinue say through theRect and `data` which part is
                // wanted next, so the buffer must be filled before the following call.
                fillRequested(r, picture);
                result = call.call(ZTPS_WriteContinue);
            }
            if (!result) result = call.call(ZTPS_WriteFinish);
        }
    }
    FreeBitmapZT(picture);
    if (result) return 0;
    ++clip->sourceFrames;
    return 1;
}

// A null list counts as empty, whatever its count says.
bool listed(const uint32_t *codes, int32_t count, uint32_t value) {
    for (int32_t i = 0; codes && i < count; ++i)
        if (codes[i] == value) return true;
    return false;
}

// Decides in two stages. For a module that can read, a match of the ordinary codes is enough. A
// match in the filter lists only makes the file a candidate: the plug-in is then loaded, without a
// clip, and asked to look at the file itself.
int pluginProbe(ZTFormatDesc *module, const char *path, unsigned long creator, unsigned long type,
                unsigned long extensionWord) {
    if ((module->properties & ZTFP_Read) && genericProbe(module, path, creator, type, extensionWord)) return 1;
    bool further = listed(module->filterExtensions, module->filterExtCount, uint32_t(extensionWord));
    for (int32_t i = 0; !further && module->filterTypes && i < module->filterTypeCount; ++i)
        further = module->filterTypes[2 * i] == type &&
                  (module->filterTypes[2 * i + 1] == creator || module->filterTypes[2 * i + 1] == 0x20202020);
    if (!further) return 0;
    PluginCall call(module, nullptr);
    if (!call.ready() || !call.openFile(path, false)) return 0;
    // A refusal is an ordinary answer while looking for a module, so it must not show the user a
    // message.
    return call.call(ZTPS_FilterFile, false) == 0;
}

// Import and export differ in the one bit they take away: properties of 12 give 20 for import and
// 24 for export.
unsigned long pluginImport(ZTFormatDesc *module) { return module ? (module->properties & ~8ul) | 16 : 0; }
unsigned long pluginExport(ZTFormatDesc *module, ZTClip *) { return module ? (module->properties & ~4ul) | 16 : 0; }

// Null stands for an empty list as well as for lack of memory; registerDescription tells the two
// apart by looking at the list again.
uint32_t *copyCodes(const std::vector<uint32_t> &codes) {
    if (codes.empty()) return nullptr;
    auto *array = static_cast<uint32_t *>(AllocMemoryZT(static_cast<unsigned long>(codes.size() * 4), 0));
    if (array) std::memcpy(array, codes.data(), codes.size() * 4);
    return array;
}

// Builds the descriptor completely before linking it into the format list. The steps collect their
// success in `ok`, so there is one place that frees everything, including arrays copied after an
// earlier step had failed.
bool registerDescription(const char *path, const PluginDescription &d, ZTScanDesc *scan) {
    uint32_t flags = ImagePluginFlag | (d.entryName.empty() ? 0u : uint32_t(OwnEntryFlag)) | (d.makers ? uint32_t(MakersPluginFlag) : 0u);
    ZTFormatDesc *module = newPluginDescriptor(path, flags);
    if (!module) return false;
    ExternalPlugin *record = externalOf(module);
    bool ok = true;
    if (!d.entryName.empty()) {
        record->plugin.entryName = static_cast<char *>(AllocMemoryZT(static_cast<unsigned long>(d.entryName.size() + 1), 0));
        if ((ok = record->plugin.entryName)) std::memcpy(record->plugin.entryName, d.entryName.c_str(), d.entryName.size() + 1);
    }
    // Checked after the entry name is stored, since the test receives the finished plug-in record.
    ok = ok && IsPluginValidZT(&record->plugin);
    // Other makers' plug-ins are marked in the list: "Sample" appears as "PS Sample".
    std::string name = d.makers ? d.name : "PS " + d.name;
    ok = ok && AddName(&module->node, name.c_str());
    module->imageModes = d.imageModes;
    module->fileType = d.fileType;
    module->fileCreator = d.fileCreator;
    module->maxWidth = d.maxWidth;
    module->maxHeight = d.maxHeight;
    module->properties = d.capabilities;
    // Types are stored as (type, creator) pairs, so four codes count as 2, while extensions are
    // counted singly.
    module->typeCount = int32_t(d.types.size() / 2);
    module->filterTypeCount = int32_t(d.filterTypes.size() / 2);
    module->extCount = int32_t(d.extensions.size());
    module->filterExtCount = int32_t(d.filterExtensions.size());
    module->types = copyCodes(d.types);
    module->filterTypes = copyCodes(d.filterTypes);
    module->extensions = copyCodes(d.extensions);
    module->filterExtensions = copyCodes(d.filterExtensions);
    ok = ok && (d.types.empty() || module->types) && (d.filterTypes.empty() || module->filterTypes) &&
         (d.extensions.empty() || module->extensions) && (d.filterExtensions.empty() || module->filterExtensions);
    // The descriptor is not in the list yet, so it can be freed without unlinking.
    if (!ok) return freePluginDescriptor(module), false;

    module->open = pluginOpen;
    module->close = pluginClose;
    module->create = pluginCreate;
    module->beginIO = succeed;
    module->endIO = succeed;
    module->readFrame = pluginReadFrame;
    // Without the write capability the slot stays null, as newPluginDescriptor left it.
    if (d.capabilities & ZTFP_Write) module->writeFrame = pluginWriteFrame;
    module->optionsDialog = pluginOptionsDialog;
    module->probe = pluginProbe;
    module->importProperties = pluginImport;
    module->exportProperties = pluginExport;

    // The order decides which module's probe is asked first: the maker's own plug-ins go ahead of
    // foreign ones, which are added at the end in the order they are found.
    if (d.makers) insertBeforeForeignPlugins(module);
    else AddTail(&ZTEnv->formatModuleList, &module->node);
    drawScanProgress(scan, module->node.name, true);
    return true;
}

// Carries the path and scan through the enumeration's single number argument. It lives on the
// caller's stack and is valid only during the enumeration.
struct ListScan {
    const char *path;
    ZTScanDesc *scan;
};

// A list that cannot be parsed registers nothing; the return value is 1 either way. One file may
// hold several lists and so yield several modules.
int onPropertyList(ZTResource *resource, long userData) {
    auto *scan = reinterpret_cast<ListScan *>(userData);
    PluginDescription description;
    if (parsePropertyList(static_cast<const uint8_t *>(resource->data), resource->size, &description))
        registerDescription(scan->path, description, scan->scan);
    return 1;
}

// Collects the two halves of an older plug-in, its name and its record, from two separate
// enumerations.
struct OlderScan {
    PluginDescription description;
    bool found = false;
};

// The name of an older plug-in: the header name of its numbered 8BIF
// resource, or the resource's text when it has no header.
int onOlderName(ZTResource *resource, long userData) {
    auto *scan = reinterpret_cast<OlderScan *>(userData);
    if (resource->name) {
        scan->description.name = resource->name;
    } else {
        // The text may lack a closing zero, so the search also stops at the resource's size. An
        // empty text gives an empty name, and registerOlderPlugins then skips the plug-in.
        const auto *text = static_cast<const char *>(resource->data);
        size_t length = 0;
        while (length < resource->size && text[length]) ++length;
        scan->description.name.assign(text, length);
    }
    return 1;
}

int onOlderRecord(ZTResource *resource, long userData) {
    auto *scan = reinterpret_cast<OlderScan *>(userData);
    scan->found = parseOlderRecord(static_cast<const uint8_t *>(resource->data), resource->size, &scan->description);
    return 1;
}

// Plug-ins described by the older records: resource i of "PiMI" with the
// name of resource i of "8BIF".
void registerOlderPlugins(void *resources, const char *path, ZTScanDesc *scan) {
    const long count = NumResourceIDZT(resources, "PiMI");
    for (long i = 1; i <= count; ++i) {
        // Made anew for each number, so a missing name or record cannot be filled from the plug-in
        // before it.
        OlderScan older;
        // Equal lowest and highest numbers narrow the enumeration to resource i, which keeps name
        // and record together.
        EnumResourceIDZT(resources, "8BIF", onOlderName, reinterpret_cast<long>(&older), ZTRES_StripHeader, 0ul,
                         ZTRES_MinID, static_cast<unsigned long>(i), ZTRES_MaxID, static_cast<unsigned long>(i),
                         TagDone);
        EnumResourceIDZT(resources, "PiMI", onOlderRecord, reinterpret_cast<long>(&older), ZTRES_MinID,
                         static_cast<unsigned long>(i), ZTRES_MaxID, static_cast<unsigned long>(i), TagDone);
        if (older.found && !older.description.name.empty()) registerDescription(path, older.description, scan);
    }
}

// The first character goes into the lowest byte, so "8BIF" is 0x46494238. The `type` handed to
// registerImagePlugins must use the same order.
uint32_t typeCode(const char *four) {
    return uint32_t(uint8_t(four[0])) | uint32_t(uint8_t(four[1])) << 8 | uint32_t(uint8_t(four[2])) << 16 |
           uint32_t(uint8_t(four[3])) << 24;
}

}  // namespace

void registerImagePlugins(const char *path, unsigned long type, ZTScanDesc *scan) {
    void *resources = BeginResourceAccessZT(path);
    if (!resources) return;
    ListScan context{path, scan};
    // Property lists take precedence: a file that has any is never read through the older records,
    // so a plug-in described in both ways is not listed twice. Older records are considered only
    // for the two file types named below.
    if (NumResourceIDZT(resources, "PiPL") > 0)
        EnumResourceIDZT(resources, "PiPL", onPropertyList, reinterpret_cast<long>(&context), nullptr);
    else if (type == typeCode("8BIF") || type == typeCode("8BI "))
        registerOlderPlugins(resources, path, scan);
    EndResourceAccessZT(resources);
}

}  // namespace zt::media::external
