// Pens and brushes of drawing contexts: solid colours in the platform form.
#include <new>

#include "imaging/device_context.h"

namespace zt::draw {

// Creates, deletes and reads back pens and brushes, and links a drawing context to the raster code
// and its window. Handles arrive untyped, so deletion and colour lookup check the record's magic
// word first; null or a mismatch ends the call without effect. Drawing through target() records
// into the context's changed rectangle, which flushChanges() later reports to the window.
Brush *createBrush(uint32_t colour) {
    Brush *brush = new (std::nothrow) Brush;
    if (brush) brush->colour = colour;
    return brush;
}

void deleteBrush(ZTHandle handle) {
    auto *brush = static_cast<Brush *>(handle);
    if (!brush || brush->magic != BrushMagic) return;
    brush->magic = 0;
    delete brush;
}

Pen *createPen(uint32_t colour) {
    Pen *pen = new (std::nothrow) Pen;
    if (pen) pen->colour = colour;
    return pen;
}

void deletePen(ZTHandle handle) {
    auto *pen = static_cast<Pen *>(handle);
    if (!pen || pen->magic != PenMagic) return;
    pen->magic = 0;
    delete pen;
}

bool brushColour(ZTHandle handle, uint32_t *rgb) {
    auto *brush = static_cast<const Brush *>(handle);
    if (!brush || brush->magic != BrushMagic) return false;
    *rgb = rgbOf(brush->colour);
    return true;
}

bool penColour(ZTHandle handle, uint32_t *rgb) {
    auto *pen = static_cast<const Pen *>(handle);
    if (!pen || pen->magic != PenMagic) return false;
    *rgb = rgbOf(pen->colour);
    return true;
}

raster::Target DeviceContext::target() {
    raster::Target t = raster::targetFor(bitmap);
    if (clipped) raster::setClip(t, clipLeft, clipTop, clipRight, clipBottom);
    // The target keeps a pointer into this context, so it must not outlive it.
    t.changed = &changed;
    return t;
}

void DeviceContext::flushChanges() {
    if (window && changed.width > 0 && changed.height > 0) platform::markChanged(window, changed);
    // Reset even without a window, so the next flush covers only later drawing.
    changed = {};
}

DeviceContext *contextOf(const ZTDrawInfo *info) {
    if (!info) return nullptr;
    auto *dc = static_cast<DeviceContext *>(info->deviceContext);
    return dc && dc->magic == ContextMagic ? dc : nullptr;
}

}  // namespace zt::draw
