// Inspection and control of the window layer for tests and tools that run
// palettes without a display (the offscreen driver).
#include "gui/loop/input_state.h"
#include "gui/loop/loop_state.h"
#include "gui/windows/native_windows.h"
#include "gui/palettes/palette_internal.h"
#include "gui/windows/window_layer_headless.h"

namespace zt::headless {

using namespace zt::gui;

// Feeds pointer, qualifier and modal tick values straight into the state the event loop reads, and
// answers questions about windows and controls. The setters dispatch no message, so their values
// show only when later code reads them. The two counts need an environment and give 0 without one.
// The window queries go through the record's native window.
void setPointer(long x, long y) {
    platform::warpPointer(x, y);
    input().pointerX = x;
    input().pointerY = y;
    // The previous-move position follows too, so it agrees with the new pointer and not with the
    // place it was warped from.
    loop().lastX = x;
    loop().lastY = y;
}

void setQualifiers(uint32_t bits) { input().qualifiers = bits; }

long nativeWindowCount() {
    long n = 0;
    if (!ZTEnv) return 0;
    for (ZTWindow *w = first<ZTWindow>(ZTEnv->paletteList); w; w = next(w))
        if ((w->state & ZTWS_PaletteWindow) && w->nativeWindow) ++n;
    return n;
}

long nativeControlCount() {
    long n = 0;
    if (!ZTEnv) return 0;
    walkDisplayed([&](ZTPalette *p) {
        for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g))
            for (ZTItem *i = first<ZTItem>(g->items); i; i = next(i))
                if (i->nativeControl) ++n;
        return false;
    });
    return n;
}

bool windowVisible(ZTWindow *window) { return platform::windowShown(nativeOf(window)); }

bool windowActive(ZTWindow *window) {
    platform::Window *native = nativeOf(window);
    if (!native) return false;
    // A child is judged within its parent alone: it can be active here while another top-level
    // window is the active one.
    if (platform::windowKind(native) == platform::WindowKind::Child)
        return platform::activeChild(platform::windowParent(native)) == native;
    // The active window may itself be a child, so the search climbs to the window around it; a
    // top-level window thus counts as active while its child is.
    platform::Window *active = platform::activeWindow();
    while (active && platform::windowKind(active) == platform::WindowKind::Child) active = platform::windowParent(active);
    return active == native;
}

const char *windowTitle(ZTWindow *window) {
    platform::Window *native = nativeOf(window);
    return native ? platform::windowTitle(native) : nullptr;
}

ZTRectT<long> windowRect(ZTWindow *window) {
    platform::Window *native = nativeOf(window);
    if (!native) return {0, 0, 0, 0};
    ZTRectT<long> r;
    platform::windowClientRect(native, &r);
    // Child rectangles become relative to the parent's client area: a child at 130,90 in a parent
    // at 100,50 gives 30,40.
    if (platform::windowKind(native) == platform::WindowKind::Child) {
        ZTRectT<long> host;
        platform::windowClientRect(platform::windowParent(native), &host);
        r.x -= host.x;
        r.y -= host.y;
    }
    return r;
}

// With 3, the third tick of a modal loop is still dispatched and then ends it.
void setMaxModalTicks(uint32_t ticks) { input().maxModalTicks = ticks; }

}  // namespace zt::headless
