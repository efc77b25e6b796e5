// Drawing contexts on windows, palettes, groups and items: the context of the
// window that shows them, with their positions added to the origin.
#include "gui/windows/native_windows.h"
#include "gui/palettes/palette_internal.h"
#include "imaging/drawing_contexts.h"

using namespace zt::gui;

ZTDrawInfo *DrawBeginZT(ZTWindow *window) {
    if (!ZTEnv) return nullptr;
    if (!window) window = mainWindowRecord();
    if (!window) return nullptr;
    long ox = 0, oy = 0;
    // Windows embedded in another add their offsets up to the one with a native window.
    ZTWindow *owner = nativeHost(window, &ox, &oy);
    zt::platform::Window *native = nativeOf(owner);
    if (!native) return nullptr;
    return zt::draw::openOnSurface(owner, native, zt::platform::windowSurface(native), ox, oy);
}

ZTDrawInfo *DrawBeginZT(ZTPalette *palette) {
    if (!palette) return DrawBeginZT(static_cast<ZTWindow *>(nullptr));
    if ((palette->flags & ZTPF_Hidden) || !palette->window) return nullptr;
    ZTDrawInfo *dc = DrawBeginZT(palette->window);
    if (!dc) return nullptr;
    dc->originX += palette->originX;
    dc->originY += palette->originY;
    return dc;
}

ZTDrawInfo *DrawBeginZT(ZTGroup *group) {
    if (!group || !group->palette) return nullptr;
    ZTDrawInfo *dc = DrawBeginZT(group->palette);
    if (!dc) return nullptr;
    dc->originX += group->content.x;
    dc->originY += group->content.y;
    return dc;
}

ZTDrawInfo *DrawBeginZT(ZTItem *item) {
    if (!item || !item->group) return nullptr;
    ZTDrawInfo *dc = DrawBeginZT(item->group);
    if (!dc) return nullptr;
    dc->originX += item->x;
    dc->originY += item->y;
    return dc;
}

ZTDrawInfo *DrawBeginZT(unsigned long) { return DrawBeginZT(static_cast<ZTPalette *>(nullptr)); }
