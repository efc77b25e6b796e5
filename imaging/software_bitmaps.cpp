// Software bitmaps in private memory and in named shared memory.
#include <cstdint>

#include "platform/platform.h"
#include "zt_imaging.h"

namespace {

// The record with its layout set, or null for an unsupported depth or a size
// whose rows or block do not fit the record's 32-bit fields.
ZTBitmap *newRecord(long width, long height, long depth) {
    if (depth != 32 && depth != 8 && depth != 64 && depth != 128) return nullptr;
    if (width < 0 || height < 0) return nullptr;
    int64_t bytesPerPixel = depth >> 3;
    int64_t bytesPerRow = bytesPerPixel * width;
    if (bytesPerRow > INT32_MAX || height > INT32_MAX) return nullptr;
    // The limits above keep this product within 64 bits. At depth 32, 40000 x 30000 gives 160000 x
    // 30000 = 4,800,000,000 bytes, more than UINT32_MAX, and is refused by the next test.
    int64_t byteSize = bytesPerRow * height;
    if (byteSize > int64_t(UINT32_MAX)) return nullptr;

    // Clearing leaves sharedHandle null for bitmaps with private pixels; FreeBitmapZT depends on
    // that to choose how the pixels are released.
    auto *b = static_cast<ZTBitmap *>(AllocMemoryZT(sizeof(ZTBitmap), ZTMEM_Clear));
    if (!b) return nullptr;
    b->width = int32_t(width);
    b->height = int32_t(height);
    b->depth = int32_t(depth);
    b->bytesPerPixel = int32_t(bytesPerPixel);
    b->bytesPerRow = int32_t(bytesPerRow);
    b->byteSize = uint32_t(byteSize);
    b->firstRowOffset = 0;
    b->kind = 0;
    // Borrowed from the environment, not owned by the bitmap; null when no environment exists, and
    // unit conversion then computes the values.
    b->unitTable = ZTEnv ? ZTEnv->unitTable : nullptr;
    return b;
}

}  // namespace

ZTBitmap *AllocBitmapZT(long width, long height, long depth) {
    ZTBitmap *b = newRecord(width, height, depth);
    if (!b) return nullptr;
    // No clear flag is passed, so callers must not count on the initial pixel values.
    b->pixels = static_cast<uint8_t *>(AllocMemoryZT(b->byteSize, 0));
    if (!b->pixels) {
        FreeMemoryZT(b);
        return nullptr;
    }
    return b;
}

ZTBitmap *AllocSharedBitmapZT(long width, long height, long depth, const char *name) {
    ZTBitmap *b = newRecord(width, height, depth);
    if (!b) return nullptr;
    void *view = nullptr;
    zt::platform::SharedBlock *block = zt::platform::openSharedBlock(name, b->byteSize, &view);
    if (!block) {
        FreeMemoryZT(b);
        return nullptr;
    }
    b->pixels = static_cast<uint8_t *>(view);
    b->sharedHandle = block;
    return b;
}

void FreeBitmapZT(ZTBitmap *bitmap) {
    if (!bitmap) return;
    if (bitmap->sharedHandle)
        zt::platform::closeSharedBlock(static_cast<zt::platform::SharedBlock *>(bitmap->sharedHandle));
    else
        FreeMemoryZT(bitmap->pixels);
    // The record goes last because both branches above still read its fields.
    FreeMemoryZT(bitmap);
}
