// Native bitmaps: the bottom-up layout, private and presentable allocation, freeing.
#include <cstdint>

#include "platform/platform.h"
#include "zt_imaging.h"

namespace {

constexpr long ShellDepth = 33;  // an empty record the caller fills in itself

struct Layout {
    int32_t stride;
    uint32_t byteSize;
};

// Stride and size of a native bitmap, or false when the depth is not a native
// one or the block would not fit the record's signed 32-bit offsets.
bool layoutFor(long width, long height, long depth, Layout &out) {
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
    if (width < 0 || height < 0) return false;
    int64_t stride = (int64_t(width) * depth / 8 + 3) & ~int64_t(3);
    if (stride > INT32_MAX || height > INT32_MAX) return false;
    int64_t byteSize = stride * height;
    if (byteSize > INT32_MAX) return false;
    out = Layout{int32_t(stride), uint32_t(byteSize)};
    return true;
}

void setLayout(ZTNativeBitmap *b, long width, long height, long depth, const Layout &l) {
    b->width = int32_t(width);
    b->height = int32_t(height);
    b->depth = int32_t(depth);
    b->bytesPerPixel = int32_t(depth / 8);
    b->rowStep = -l.stride;
    b->byteSize = l.byteSize;
    b->firstRowOffset = height ? int32_t(l.byteSize) - l.stride : 0;
    b->kind = 1;
    b->flags = 0;
    b->header = ZTBitmapInfoHeader{};
    b->header.size = sizeof(ZTBitmapInfoHeader);
    b->header.width = int32_t(width);
    b->header.height = int32_t(height);  // positive: rows bottom-up
    b->header.planes = 1;
    b->header.bitCount = uint16_t(depth);
    b->header.compression = 0;
    b->header.imageSize = l.byteSize;
}

}  // namespace

ZTNativeBitmap *AllocNativeBitmapZT(long width, long height, long depth) {
    Layout layout{};
    if (depth != ShellDepth && !layoutFor(width, height, depth, layout)) return nullptr;
    auto *b = static_cast<ZTNativeBitmap *>(AllocMemoryZT(sizeof(ZTNativeBitmap), ZTMEM_Clear));
    if (!b || depth == ShellDepth) return b;
    setLayout(b, width, height, depth, layout);
    // 4 spare bytes let the 24-bit readers fetch the last pixel as one 32-bit word.
    b->pixels = static_cast<uint8_t *>(AllocMemoryZT(layout.byteSize + 4UL, 0));
    if (!b->pixels) {
        FreeMemoryZT(b);
        return nullptr;
    }
    return b;
}

ZTNativeBitmap *AllocDDBitmapZT(long width, long height, long depth) {
    if (depth == ShellDepth) depth = 32;
    Layout layout{};
    if (!layoutFor(width, height, depth, layout)) return nullptr;
    auto *b = static_cast<ZTNativeBitmap *>(AllocMemoryZT(sizeof(ZTNativeBitmap), ZTMEM_Clear));
    if (!b) return nullptr;
    setLayout(b, width, height, depth, layout);
    zt::platform::BitmapSurface *surface = zt::platform::createBitmapSurface(
        int32_t(width), int32_t(height), int32_t(depth), layout.stride, layout.byteSize);
    if (!surface) {
        FreeMemoryZT(b);
        return nullptr;
    }
    b->pixels = surface->pixels;
    b->platformBitmap = surface;
    return b;
}

void FreeBitmapZT(ZTNativeBitmap *bitmap) {
    if (!bitmap || (bitmap->flags & ZTNB_Foreign)) return;
    if (bitmap->platformBitmap)
        zt::platform::destroyBitmapSurface(zt::platform::bitmapSurfaceOf(bitmap->platformBitmap));
    else
        FreeMemoryZT(bitmap->pixels);
    FreeMemoryZT(bitmap);
}

int ConvertDDBitmapZT(ZTNativeBitmap *bitmap) { return bitmap && bitmap->platformBitmap ? 1 : 0; }
