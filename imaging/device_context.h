// The library's own device contexts, pens and brushes: what ZTDrawInfo's
// handles point at. A device context draws through the software raster into a
// native bitmap: a window's backing bitmap (shared by every drawing context
// open on that window) or a bitmap made by AllocDDBitmapZT.
#ifndef ZT_IMAGING_DEVICE_CONTEXT_H
#define ZT_IMAGING_DEVICE_CONTEXT_H

#include <cstdint>

#include "platform/platform.h"
#include "zt_imaging.h"

namespace zt::draw {

constexpr uint32_t BrushMagic = 0x5A544252;  // "ZTBR"
constexpr uint32_t PenMagic = 0x5A54504E;    // "ZTPN"
constexpr uint32_t ContextMagic = 0x5A544443; // "ZTDC"

// A platform colour is ((blue | 0x200) << 16) | (green << 8) | red.
constexpr uint32_t platformColour(unsigned long rgb) {
    return uint32_t((((rgb & 0xFF) | 0x200) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}
// Back to 0x00RRGGBB; the palette-relative flag is dropped.
constexpr uint32_t rgbOf(uint32_t platform) {
    return ((platform & 0xFF) << 16) | (platform & 0xFF00) | ((platform >> 16) & 0xFF);
}

struct Brush {
    uint32_t magic = BrushMagic;
    uint32_t colour = 0;  // platform colour
};

struct Pen {
    uint32_t magic = PenMagic;
    uint32_t colour = 0;  // platform colour
};

// A solid pattern brush of the platform colour; null when memory runs out.
Brush *createBrush(uint32_t platformColour);
void deleteBrush(ZTHandle brush);
Pen *createPen(uint32_t platformColour);
void deletePen(ZTHandle pen);
// The colour (0x00RRGGBB) of a brush or pen handle; false for a null or foreign handle.
bool brushColour(ZTHandle brush, uint32_t *rgb);
bool penColour(ZTHandle pen, uint32_t *rgb);

struct DeviceContext {
    uint32_t magic = ContextMagic;
    ZTNativeBitmap *bitmap = nullptr;   // the pixels drawn on
    platform::Window *window = nullptr; // the native window they belong to, or null
    bool clipped = false;
    long clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;  // right, bottom exclusive
    uint32_t textColour = platformColour(0x000000);
    uint32_t textBackground = platformColour(0xFFFFFF);
    bool transparentText = false;       // the platform starts opaque
    fonts::UIFont *font = nullptr;
    ZTRectT<long> changed{};            // pixels written since they were last handed on

    // A raster target over the bitmap with the current clip; writes grow `changed`.
    raster::Target target();
    // Hands what changed to the window, to be presented.
    void flushChanges();
};

// The context behind a ZTDrawInfo, or null.
DeviceContext *contextOf(const ZTDrawInfo *info);

}  // namespace zt::draw

#endif
