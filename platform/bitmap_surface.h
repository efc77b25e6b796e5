// Pixel surfaces the window layer presents without conversion.
//
// A surface owns a block of bottom-up rows in the native bitmap layout (blue,
// green, red and a fourth byte at 32 bits; 16 and 24 bits as the native
// formats). The window layer puts 32-bit surfaces on screen directly and
// converts the other depths while presenting.
#ifndef ZT_PLATFORM_BITMAP_SURFACE_H
#define ZT_PLATFORM_BITMAP_SURFACE_H

#include <cstddef>
#include <cstdint>

namespace zt::platform {

struct BitmapSurface {
    uint32_t magic;     // BitmapSurfaceMagic while the surface is alive
    int32_t width;
    int32_t height;
    int32_t depth;      // 8, 16, 24 or 32
    int32_t stride;     // bytes per row in memory, a multiple of 4
    uint32_t byteSize;  // stride x height
    uint8_t *pixels;    // byteSize bytes plus 4 spare, 64-byte aligned; bottom row first
};

constexpr uint32_t BitmapSurfaceMagic = 0x5A545346;  // "ZTSF"

// A surface of byteSize bytes (pixels not cleared), or null when memory runs out.
BitmapSurface *createBitmapSurface(int32_t width, int32_t height, int32_t depth, int32_t stride,
                                   uint32_t byteSize);
// Frees the surface and its pixels; null is ignored.
void destroyBitmapSurface(BitmapSurface *surface);
// The surface behind a platform bitmap handle, or null when the handle is none.
BitmapSurface *bitmapSurfaceOf(void *handle);

}  // namespace zt::platform

#endif
