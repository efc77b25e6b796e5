// The memory module ("Ram"): a clip's frames kept as native bitmaps in the
// display's suggested depth, in the order written, until the clip is closed.
#include <algorithm>

#include "media/format_registry.h"
#include "media/formats/module_table.h"

namespace zt::media::formats {

namespace {

constexpr unsigned long CapabilityBits = ZTFP_OneFile | ZTFP_Read | ZTFP_Write | ZTFP_InMemory;

// The node must stay the first member: the list hands out Node pointers that are cast back to
// StoredFrame. Each record owns its bitmap.
struct StoredFrame {
    Node node;
    ZTNativeBitmap *bitmap;
};

// Null before memoryCreate has run and after freeFrames.
List *framesOf(ZTClip *clip) { return static_cast<List *>(clip->moduleData); }

// Frees each bitmap before the record that points to it, then the list itself. Clearing moduleData
// makes a second call harmless, which matters because both create and close come through here.
void freeFrames(ZTClip *clip) {
    List *frames = framesOf(clip);
    if (!frames) return;
    while (Node *node = RemHead(frames)) {
        auto *frame = reinterpret_cast<StoredFrame *>(node);
        FreeBitmapZT(frame->bitmap);
        FreeMemoryZT(frame);
    }
    FreeMemoryZT(frames);
    clip->moduleData = nullptr;
}

// Frames left from an earlier use of the clip are dropped first, so writing starts with an empty
// list.
int memoryCreate(ZTClip *clip, unsigned long) {
    freeFrames(clip);
    auto *frames = static_cast<List *>(AllocMemoryZT(sizeof(List), ZTMEM_Clear));
    if (!frames) return 0;
    NewList(frames);
    clip->moduleData = frames;
    return 1;
}

// Works only while the list holds frames written since memoryCreate; closing the clip frees them,
// and opening then fails. The clip takes its size from the first frame, though each frame keeps
// the size it was written with.
int memoryOpen(ZTClip *clip, TagItem *) {
    List *frames = framesOf(clip);
    if (!frames || List_Empty(frames)) return 0;
    const ZTNativeBitmap *first = reinterpret_cast<StoredFrame *>(frames->head)->bitmap;
    clip->width = first->width;
    clip->height = first->height;
    // Counted afresh from the list instead of relying on the count kept while writing.
    clip->sourceFrames = int32_t(List_Entries(frames));
    clip->contents = 1;
    return 1;
}

void memoryClose(ZTClip *clip) { freeFrames(clip); }

int succeed(ZTClip *, int) { return 1; }

// The frame number is ignored: a frame is always appended, so its index is its place in the order
// of writing.
int memoryWriteFrame(ZTClip *clip, ZTBitmap *bitmap, long, ZTRectT<long> *region) {
    List *frames = framesOf(clip);
    if (!frames || !bitmap || bitmap->depth != 32) return 0;
    auto *frame = static_cast<StoredFrame *>(AllocMemoryZT(sizeof(StoredFrame), ZTMEM_Clear));
    if (!frame) return 0;
    frame->bitmap = AllocNativeBitmapZT(bitmap->width, bitmap->height, SuggestedDepthZT());
    if (!frame->bitmap) {
        // The record is not in the list yet, so it has to be freed here or it would leak.
        FreeMemoryZT(frame);
        return 0;
    }
    InterpretAlphaZT(clip, bitmap, frame->bitmap, region);
    // Linked only once the bitmap is complete, so a failed write leaves the list and the frame
    // count as they were.
    AddTail(frames, &frame->node);
    ++clip->sourceFrames;
    return 1;
}

int memoryReadFrame(ZTClip *clip, ZTBitmap *bitmap, long index, ZTFramePosition *, long, long, long) {
    List *frames = framesOf(clip);
    if (!frames || !bitmap || index < 0) return 0;
    Node *node = List_Entry(frames, index);
    if (!node) return 0;
    const ZTNativeBitmap *stored = reinterpret_cast<StoredFrame *>(node)->bitmap;
    if (bitmap->depth != 32 || (stored->depth != 16 && stored->depth != 24 && stored->depth != 32)) return 1;
    // Only the overlap is copied, without scaling; pixels of a larger target outside it keep their
    // content.
    const int w = std::min(stored->width, bitmap->width), h = std::min(stored->height, bitmap->height);
    for (int y = 0; y < h; ++y) {
        const uint8_t *s = stored->pixels + stored->firstRowOffset + long(y) * stored->rowStep;
        uint8_t *t = bitmap->pixels + bitmap->firstRowOffset + size_t(y) * size_t(bitmap->bytesPerRow);
        for (int x = 0; x < w; ++x, s += stored->bytesPerPixel, t += 4) {
            t[0] = 255;
            if (stored->depth == 16) {
                // Five bits per colour, low byte first. Shifting by 3 leaves the low bits zero, so
                // 0x7C00, full red, reads as 248.
                const unsigned p = unsigned(s[0]) | (unsigned(s[1]) << 8);
                t[1] = uint8_t(((p >> 10) & 31) << 3);
                t[2] = uint8_t(((p >> 5) & 31) << 3);
                t[3] = uint8_t((p & 31) << 3);
            } else {
                // 24-bit and 32-bit pixels are stored blue, green, red; a fourth byte is skipped,
                // as alpha was set to 255 above.
                t[1] = s[2];
                t[2] = s[1];
                t[3] = s[0];
            }
        }
    }
    return 1;
}

// Frames exist only in memory, so no file is ever claimed for this module.
int neverRecognised(ZTFormatDesc *, const char *, unsigned long, unsigned long, unsigned long) { return 0; }
unsigned long memoryImport(ZTFormatDesc *) { return CapabilityBits; }
unsigned long memoryExport(ZTFormatDesc *, ZTClip *) { return CapabilityBits; }

}  // namespace

bool fillMemoryModule(ZTFormatDesc *module) {
    if (!setModuleIdentity(module, 0, "Ram", ZTFourCC("    "), ZTFourCC("    "), 0, 0, 0)) return false;
    module->open = memoryOpen;
    module->close = memoryClose;
    module->create = memoryCreate;
    // Nothing has to be prepared or finished around reading and writing, so both slots share one
    // function that reports success.
    module->beginIO = succeed;
    module->endIO = succeed;
    module->readFrame = memoryReadFrame;
    module->writeFrame = memoryWriteFrame;
    module->probe = neverRecognised;
    module->importProperties = memoryImport;
    module->exportProperties = memoryExport;
    return true;
}

}  // namespace zt::media::formats
