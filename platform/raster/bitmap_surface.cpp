// Presentable pixel surfaces: an owned, 64-byte aligned pixel block per surface.
#include <cstdlib>
#include <new>

#include "platform/bitmap_surface.h"

namespace zt::platform {

namespace {
constexpr size_t SurfaceAlignment = 64;
}

BitmapSurface *createBitmapSurface(int32_t width, int32_t height, int32_t depth, int32_t stride,
                                   uint32_t byteSize) {
    auto *surface = new (std::nothrow) BitmapSurface{};
    if (!surface) return nullptr;
    // 4 spare bytes let readers fetch the last 24-bit pixel as one 32-bit word.
    size_t bytes = (size_t(byteSize) + 4 + SurfaceAlignment - 1) / SurfaceAlignment * SurfaceAlignment;
    surface->pixels = static_cast<uint8_t *>(std::aligned_alloc(SurfaceAlignment, bytes));
    if (!surface->pixels) {
        delete surface;
        return nullptr;
    }
    surface->magic = BitmapSurfaceMagic;
    surface->width = width;
    surface->height = height;
    surface->depth = depth;
    surface->stride = stride;
    surface->byteSize = byteSize;
    return surface;
}

void destroyBitmapSurface(BitmapSurface *surface) {
    if (!surface) return;
    std::free(surface->pixels);
    surface->magic = 0;
    delete surface;
}

BitmapSurface *bitmapSurfaceOf(void *handle) {
    auto *surface = static_cast<BitmapSurface *>(handle);
    return surface && surface->magic == BitmapSurfaceMagic ? surface : nullptr;
}

}  // namespace zt::platform
