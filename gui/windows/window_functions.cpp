// Window functions of the event loop's interface: window and client
// rectangles, enabling, always on top, scroll positions and pointer placing.
#include <algorithm>

#include "foundation/tag_args.h"
#include "gui/loop/input_state.h"
#include "gui/loop/loop_state.h"
#include "gui/windows/native_windows.h"
#include "gui/palettes/palette_internal.h"

using namespace zt::gui;

// The result is zeroed first, so each failure leaves an empty rectangle. A window with its own
// native window reports the platform's frame; a pseudo window has no frame, so it gets its client
// position with the record's width and height.
void GetWindowRectZT(ZTWindow *window, ZTRectT<long> *rect) {
    if (!rect) return;
    *rect = {0, 0, 0, 0};
    if (!ZTEnv || !window) return;
    long ox = 0, oy = 0;
    ZTWindow *host = nativeHost(window, &ox, &oy);
    if (!host) return;
    if (host != window) {
        clientOrigin(window, &rect->x, &rect->y);
        rect->width = window->width;
        rect->height = window->height;
        return;
    }
    zt::platform::windowFrameRect(nativeOf(host), rect);
}

// Position comes from the desktop, size from the record. A window without a native host leaves the
// rectangle zeroed.
void GetClientRectZT(ZTWindow *window, ZTRectT<long> *rect) {
    if (!rect) return;
    *rect = {0, 0, 0, 0};
    if (!ZTEnv || !window) return;
    long x = 0, y = 0;
    if (!nativeHost(window, nullptr, nullptr)) return;
    clientOrigin(window, &x, &y);
    *rect = {x, y, window->width, window->height};
}

namespace {

// Covers the main window and the palette windows. Records without a native window are skipped.
// There is no nesting count: one enabling call undoes any number of disabling ones.
void enableAll(bool enable) {
    if (!ZTEnv) return;
    if (ZTWindow *main = mainWindowRecord()) zt::platform::enableWindow(nativeOf(main), enable);
    for (ZTWindow *w = first<ZTWindow>(ZTEnv->paletteList); w; w = next(w))
        if (zt::platform::Window *native = nativeOf(w)) zt::platform::enableWindow(native, enable);
}

}  // namespace

void DisableWindowsZT(void) { enableAll(false); }
void EnableWindowsZT(void) { enableAll(true); }

void SetAlwaysOnTopZT(int on) {
    if (ZTWindow *main = ZTEnv ? mainWindowRecord() : nullptr) zt::platform::setWindowTopMost(nativeOf(main), on != 0);
}

// Stores the given values in the palette and leaves the others as they were; unknown tags are
// ignored. The scroll bars follow only if the palette is the one its window shows, otherwise the
// values just stay in the record.
void SetScrollPosZT(ZTPalette *palette, TagItem *tags) {
    if (!ZTEnv || !palette) return;
    TagItem *state = tags;
    while (TagItem *t = NextTagItem(&state)) {
        int32_t v = int32_t(long(t->data));
        switch (t->tag) {
        case ZTSP_HMin: palette->hScrollMin = v; break;
        case ZTSP_HMax: palette->hScrollMax = v; break;
        case ZTSP_HPage: palette->hScrollPage = v; break;
        case ZTSP_HPos: palette->hScrollPos = v; break;
        case ZTSP_VMin: palette->vScrollMin = v; break;
        case ZTSP_VMax: palette->vScrollMax = v; break;
        case ZTSP_VPage: palette->vScrollPage = v; break;
        case ZTSP_VPos: palette->vScrollPos = v; break;
        default: break;
        }
    }
    ZTWindow *w = palette->window;
    zt::platform::Window *native = w && w->shownPalette == palette ? nativeOf(w) : nullptr;
    if (!native) return;
    // The full set of four values is sent, including those not named in the tags, and only for
    // directions the palette has a scroll bar in.
    if (palette->flags & ZTPF_HScroll)
        zt::platform::setScrollBar(native, zt::platform::ScrollBar::Horizontal, palette->hScrollMin,
                                   palette->hScrollMax, palette->hScrollPage, palette->hScrollPos);
    if (palette->flags & ZTPF_VScroll)
        zt::platform::setScrollBar(native, zt::platform::ScrollBar::Vertical, palette->vScrollMin,
                                   palette->vScrollMax, palette->vScrollPage, palette->vScrollPos);
}

void SetScrollPosZT(ZTPalette *palette, ZTTagArg tag1, ...) {
    ZT_FORWARD_TAGS(tag1, SetScrollPosZT(palette, zt_tags));
}

namespace {

void placePointer(long x, long y) {
    zt::platform::warpPointer(x, y);
    // The move the warp may cause is no movement of the user's.
    LoopState &l = loop();
    l.lastX = x;
    l.lastY = y;
    // In infinite mode only the loop's last position follows the warp; the reported pointer
    // position is left as it is.
    if (!l.infinite) {
        input().pointerX = x;
        input().pointerY = y;
    }
}

}  // namespace

// A null window means the main window; without one nothing happens.
void SetCursorPosZT(ZTWindow *window, long x, long y) {
    if (!ZTEnv) return;
    if (!window) window = mainWindowRecord();
    if (!window) return;
    long ox = 0, oy = 0;
    clientOrigin(window, &ox, &oy);
    placePointer(ox + x, oy + y);
}

void SetCursorPosZT(ZTPalette *palette, long x, long y) {
    // The window is tested here because passing null on would place the pointer in the main window
    // instead.
    if (!ZTEnv || !palette || !palette->window) return;
    SetCursorPosZT(palette->window, x + palette->originX, y + palette->originY);
}

void SetCursorPosZT(ZTGroup *group, long x, long y) {
    if (!group || !group->palette) return;
    SetCursorPosZT(group->palette, x + group->content.x, y + group->content.y);
}

// Each overload adds its own offset and hands on to the next outer one. For 1,1 in an item at 4,6,
// with group content at 10,20, palette origin 0,24 and client area at 300,200, the pointer goes to
// 315,251.
void SetCursorPosZT(ZTItem *item, long x, long y) {
    if (!item || !item->group) return;
    SetCursorPosZT(item->group, x + item->x, y + item->y);
}
