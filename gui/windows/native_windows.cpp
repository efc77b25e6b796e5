// Palette windows over the platform's windows: creation in the kind and style
// their mode and flags ask for, placement, titles, visibility, activation,
// the main window, metrics, and finding what lies under a point.
#include <algorithm>
#include <cstring>

#include "gui/loop/input_state.h"
#include "gui/windows/native_windows.h"
#include "gui/tablet/tablet_input.h"
#include "gui/preferences/palette_prefs.h"

#include "gui/windows/window_controls.h"
#include "gui/palettes/palette_activation.h"
#include "gui/palettes/palette_internal.h"
#include "gui/windows/window_layer.h"
#include "imaging/drawing_contexts.h"
#include "imaging/ui_font_set.h"

namespace zt::gui {

namespace {

// Set only after the platform window exists, so other code sees either no main window or a
// complete one.
ZTWindow *mainRecord = nullptr;
// True when the main window is the frame around the documents. A frame is not in
// ZTEnv->paletteList while any other main window is, so cleanup depends on this flag.
bool mainIsFrame = false;

// The platform window kind and style of a record's mode and flags.
void kindAndStyle(const ZTWindow *w, platform::WindowKind *kind, uint32_t *style, platform::Window **parent) {
    uint32_t f = w->flags;
    *style = 0;
    *parent = nullptr;
    if (f & (ZTPF_Resizable | ZTPF_ResizeWidth | ZTPF_ResizeHeight)) *style |= platform::WindowResizable;
    if (f & ZTPF_NoTitle) *style |= platform::WindowNoTitle;
    if (f & ZTPF_NoClose) *style |= platform::WindowNoClose;
    if (f & ZTPF_NoActivate) *style |= platform::WindowNoActivate;
    // Non-null only in frame mode. It decides whether documents become children of the frame or
    // main windows of their own.
    platform::Window *frame = mainIsFrame ? nativeOf(mainRecord) : nullptr;
    switch (w->mode) {
    case ZTModeDocument:
        // Scroll bars are given to documents only; the same flags on other modes have no effect
        // here.
        if (f & ZTPF_HScroll) *style |= platform::WindowHScroll;
        if (f & ZTPF_VScroll) *style |= platform::WindowVScroll;
        *kind = frame ? platform::WindowKind::Child : platform::WindowKind::Main;
        *parent = frame;
        return;
    case ZTModeApplication:
        *kind = platform::WindowKind::Main;
        return;
    case ZTModePopup:
        *kind = platform::WindowKind::Popup;
        *parent = nativeOf(mainRecord);
        return;
    case ZTModeFloater:
    case ZTModeFixed:
        // Floating and fixed palettes live inside the frame only when they ask for it; otherwise
        // they share the default case and become tool windows with the main window as parent.
        if (frame && (f & ZTPF_FrameChild)) {
            *kind = platform::WindowKind::Child;
            *parent = frame;
            return;
        }
        [[fallthrough]];
    default:
        *kind = platform::WindowKind::Tool;
        *parent = nativeOf(mainRecord);
        return;
    }
}

platform::Window *makeNative(ZTWindow *w) {
    platform::WindowDesc d;
    kindAndStyle(w, &d.kind, &d.style, &d.parent);
    if (d.kind == platform::WindowKind::Child && !d.parent) d.kind = platform::WindowKind::Tool;
    d.x = w->x;
    d.y = w->y;
    d.width = w->width;
    d.height = w->height;
    // The window's own title wins over that of the palette it shows; with neither, the title is
    // empty.
    d.title = w->title ? w->title : (w->shownPalette ? w->shownPalette->title : "");
    // This link back to the record is what recordOf reads when the platform hands over a window.
    d.user = w;
    return platform::createWindow(d);
}

// For x = 10 and a width of 5, the columns 10 to 14 are inside, and 15 as well when edges are
// included.
bool inside(const ZTRectT<long> &r, long x, long y, bool edgesIncluded) {
    if (edgesIncluded) return x >= r.x && y >= r.y && x <= r.x + r.width && y <= r.y + r.height;
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

// Children are tried from last to first, so the later one wins where two overlap. A hidden child
// is skipped with everything below it. When no child matches, the answer is the palette itself,
// without a test that the point lies in it.
ZTPalette *deepestAt(ZTPalette *p, long x, long y) {
    for (ZTPalette *c = last<ZTPalette>(p->children); c; c = previous(c)) {
        if (c->flags & ZTPF_Hidden) continue;
        if (inside(paletteArea(c), x, y, false)) return deepestAt(c, x, y);
    }
    return p;
}

}  // namespace

// The marker tells a window record from other user data, so a record must carry it before its
// platform window can be resolved here.
ZTWindow *recordOf(platform::Window *native) {
    auto *w = static_cast<ZTWindow *>(platform::windowUserData(native));
    return w && w->marker == ZTWindowMarker ? w : nullptr;
}

ZTWindow *mainWindowRecord() { return mainRecord; }
bool frameMode() { return mainRecord && mainIsFrame; }

namespace {
// While on, font, text and frame measurements come from fixed formulas instead of the loaded fonts
// and the window manager, which makes layouts repeatable.
bool metricsModelled = false;
}  // namespace

bool modelMetrics() { return metricsModelled; }
void setModelMetrics(bool on) { metricsModelled = on; }

// Adds to x and y instead of setting them, so callers start from zero. The host's own position is
// not added: a window at (10, 20) inside one at (5, 5) inside the host yields (15, 25). On a null
// result the offsets may already have changed.
ZTWindow *nativeHost(ZTWindow *window, long *x, long *y) {
    while (window && !window->nativeWindow && window->parent) {
        if (x) *x += window->x;
        if (y) *y += window->y;
        window = window->parent;
    }
    return window && window->nativeWindow ? window : nullptr;
}

// The origin is where the content starts, and the margins lie to the left of and above it: an
// origin of 12 with a margin of 4 puts the palette's edge at 8.
ZTRectT<long> paletteArea(const ZTPalette *p) {
    return {p->originX - p->leftMargin, p->originY - p->topMargin, p->width, p->height};
}

ZTRectT<long> groupArea(const ZTGroup *g) {
    const ZTPalette *p = g->palette;
    return {p->originX + g->rect.x, p->originY + g->rect.y, g->rect.width, g->rect.height};
}

// Item positions count from this inner rectangle, not from the outer one that groupArea returns
// and groupAt tests.
ZTRectT<long> groupContent(const ZTGroup *g) {
    const ZTPalette *p = g->palette;
    return {p->originX + g->content.x, p->originY + g->content.y, g->content.width, g->content.height};
}

// The item must be in a group and the group in a palette; neither link is checked here.
ZTRectT<long> itemArea(const ZTItem *i) {
    const ZTPalette *p = i->group->palette;
    return {p->originX + i->group->content.x + i->x, p->originY + i->group->content.y + i->y, i->width,
            i->height};
}

// Only the shown palette's hidden flag is tested at the top level, so a point outside it still
// returns that palette.
ZTPalette *paletteAt(ZTWindow *window, long x, long y) {
    if (!window || !window->shownPalette) return nullptr;
    ZTPalette *p = window->shownPalette;
    if (p->flags & ZTPF_Hidden) return nullptr;
    return deepestAt(p, x, y);
}

ZTGroup *groupAt(ZTPalette *p, long x, long y) {
    if (!p) return nullptr;
    for (ZTGroup *g = last<ZTGroup>(p->groups); g; g = previous(g)) {
        if (g->flags & ZTGF_Hidden) continue;
        // With edges included, groups that touch leave no gap between them. On a shared edge both
        // match and the later one in the list wins.
        if (inside(groupArea(g), x, y, true)) return g;
    }
    return nullptr;
}

ZTItem *itemAt(ZTGroup *g, long x, long y) {
    if (!g) return nullptr;
    for (ZTItem *i = last<ZTItem>(g->items); i; i = previous(i)) {
        if (i->flags & ZTIF_Hidden) continue;
        // Edges are left out on the right and at the bottom, so of two items side by side only one
        // can match.
        if (inside(itemArea(i), x, y, false)) return i;
    }
    return nullptr;
}

// A hidden flag on the item or its group settles the matter; otherwise the answer is that of the
// palette.
bool itemOnScreen(const ZTItem *item) {
    if (!item || !item->group || (item->flags & ZTIF_Hidden) || (item->group->flags & ZTGF_Hidden)) return false;
    return item->group->palette && isOnScreen(item->group->palette);
}

// An embedded window gets the host's client position plus the offsets on the way up. Without a
// host the result stays (0, 0), which callers cannot tell from a real position.
void clientOrigin(ZTWindow *window, long *x, long *y) {
    *x = *y = 0;
    long ox = 0, oy = 0;
    ZTWindow *host = nativeHost(window, &ox, &oy);
    if (!host) return;
    ZTRectT<long> client;
    platform::windowClientRect(nativeOf(host), &client);
    *x = client.x + ox;
    *y = client.y + oy;
}

// ---------------------------------------------------------------------------
// The main window

bool createMainWindow() {
    ZTEnvironment *env = ZTEnv;
    mainRecord = nullptr;
    mainIsFrame = false;
    // Flag A turns the frame off even for a multi-document application. Without a frame, flag B
    // means no main window at all, flag A alone a window that shows nothing, and neither flag a
    // window over the whole desktop.
    bool frame = env->multiDocument && !FindTagItem(ZTI_WindowFlagA, env->startupTags);
    if (!frame && FindTagItem(ZTI_WindowFlagB, env->startupTags)) return true;  // no main window asked for
    auto *w = static_cast<ZTWindow *>(AllocMemoryZT(sizeof(ZTWindow), ZTMEM_Clear));
    if (!w) {
        // Running out of memory for the record is the one case that reports failure.
        env->errorCode = ZTERR_General;
        return false;
    }
    NewList(&w->palettes);
    w->marker = ZTWindowMarker;
    TagItem *classTag = FindTagItem(ZTI_ClassName, env->startupTags);
    // Holds twelve characters and a terminator. The array starts zeroed and at most twelve bytes
    // are copied, so a longer class name is cut but still terminated.
    char title[13] = {};
    if (classTag && classTag->data) std::strncpy(title, reinterpret_cast<const char *>(classTag->data), 12);
    AddName(&w->node, title);
    w->title = nullptr;
    platform::WindowDesc d;
    d.kind = platform::WindowKind::Main;
    d.title = title;
    d.user = w;
    if (frame) {
        // The frame: a resizable application window whose client area holds the documents.
        const ZTRectT<long> &m = mainMonitor();
        w->mode = ZTModeApplication;
        w->x = int32_t(m.x + 20);
        w->y = int32_t(m.y + 30);
        w->width = 640;
        w->height = 480;
        d.style = platform::WindowResizable | platform::WindowMaximized;
        ZTRectT<long> outer;
        bool maximised = true;
        // The saved rectangle includes the window's border and title, while the record holds the
        // client area. The style is settled first because the insets depend on it. With insets of
        // 4 left, 4 right, 23 top and 4 bottom, 800 by 600 becomes 792 by 573; the lower bound of
        // 1 keeps a tiny saved size positive.
        if (savedAppWindow(&outer, &maximised)) {
            // Where the user left it, as the window preferences remember.
            d.style = platform::WindowResizable | (maximised ? uint32_t(platform::WindowMaximized) : 0u);
            platform::FrameInsets in = platform::frameInsets(platform::WindowKind::Main, d.style);
            w->x = int32_t(outer.x + in.left);
            w->y = int32_t(outer.y + in.top);
            w->width = int32_t(std::max(1L, outer.width - in.left - in.right));
            w->height = int32_t(std::max(1L, outer.height - in.top - in.bottom));
        }
        mainIsFrame = true;
    } else {
        ZTRectT<long> all;
        platform::desktopBounds(&all);
        w->mode = ZTModeApplication;
        if (FindTagItem(ZTI_WindowFlagA, env->startupTags)) {
            // A window that only anchors the palettes: nothing of it shows.
            w->x = int32_t(all.x - 1);
            w->y = int32_t(all.y - 1);
            w->width = w->height = 0;
            d.style = platform::WindowNoTitle | platform::WindowNoActivate;
        } else {
            w->x = int32_t(all.x);
            w->y = int32_t(all.y);
            w->width = int32_t(all.width);
            w->height = int32_t(all.height);
            d.style = platform::WindowResizable | platform::WindowMaximized;
        }
        AddTail(&env->paletteList, &w->node);
    }
    d.x = w->x;
    d.y = w->y;
    d.width = w->width;
    d.height = w->height;
    platform::Window *native = platform::createWindow(d);
    if (!native) {
        // Undoes the steps above: the record leaves the list before its memory goes, and the name
        // is freed first because only the record points to it.
        if (!mainIsFrame) Remove(&w->node);
        FreeMemoryZT(w->node.name);
        FreeMemoryZT(w);
        mainIsFrame = false;
        return true;  // the library runs on without a main window
    }
    w->nativeWindow = reinterpret_cast<ZTNativeWindow>(native);
    mainRecord = w;
    tablet::openContext(w);
    return true;
}

void showMainWindow() {
    if (mainRecord && mainRecord->width > 0) platform::showWindow(nativeOf(mainRecord), true);
}

void destroyMainWindow() {
    // The global pointer is cleared first, so code called during the teardown finds no main
    // window. mainIsFrame must keep its value until the list test below has used it.
    ZTWindow *w = mainRecord;
    mainRecord = nullptr;
    if (!w) return;
    tablet::closeContext(w);
    draw::forgetWindow(w);
    platform::destroyWindow(nativeOf(w));
    if (!mainIsFrame) Remove(&w->node);
    mainIsFrame = false;
    FreeMemoryZT(w->node.name);
    FreeMemoryZT(w);
}

}  // namespace zt::gui

// ---------------------------------------------------------------------------
// The window layer's window operations

namespace zt::wl {

using namespace zt::gui;

// Uses the loaded font when there is one and falls back to the model when modelling is on or the
// font is not available. In the model, a height of 13 gives a cell of 16 and a width of 6.
FontMetrics fontMetrics(UIFont font) {
    const uifonts::Tier tier = uifonts::tierFor(mainMonitorWidth());
    long height = font == UIFont::Small ? tier.small : tier.font;
    if (!modelMetrics()) {
        if (fonts::UIFont *f = uifonts::font(font == UIFont::Small ? uifonts::Small : uifonts::Standard)) {
            const fonts::FontMetrics &m = fonts::fontMetrics(f);
            return {int32_t(m.height), int32_t(m.averageWidth), int32_t(m.height)};
        }
    }
    // The fixed-pitch model: a cell a quarter taller than the characters, characters half as wide.
    int32_t cell = int32_t(height + height / 4);
    return {cell, int32_t(height / 2), cell};
}

// Makes the same choice between font and model as fontMetrics, so that widths and heights describe
// the same font.
int32_t textWidth(UIFont font, const char *text) {
    if (!text) return 0;
    if (!modelMetrics()) {
        if (fonts::UIFont *f = uifonts::font(font == UIFont::Small ? uifonts::Small : uifonts::Standard)) {
            long w = 0;
            fonts::measureText(f, text, -1, &w, nullptr);
            return int32_t(w);
        }
    }
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted.
    int32_t chars = 0;
    for (auto *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
        if ((*p & 0xC0) != 0x80) ++chars;
    return chars * fontMetrics(font).aveCharWidth;
}

int32_t tabStripHeight() { return int32_t(uifonts::tierFor(mainMonitorWidth()).tabStrip); }

FrameMetrics frameMetrics() {
    if (modelMetrics()) return {1, 4, 3, 19, 16, 16, 16};
    // Document windows get the layer's own frame; top-level windows the window manager's.
    platform::FrameInsets child = platform::frameInsets(platform::WindowKind::Child, platform::WindowResizable);
    platform::FrameInsets top = platform::frameInsets(platform::WindowKind::Tool, 0);
    // The top inset covers border and title together, so the border's thickness, taken from the
    // left side, is subtracted: 23 - 4 leaves a caption of 19.
    int32_t caption = int32_t(child.top - child.left);
    int32_t scroll = int32_t(platform::scrollBarSize());
    return {1, int32_t(child.left), int32_t(top.left), caption, caption, scroll, scroll};
}

void pointerPosition(long *x, long *y) { platform::pointerPosition(x, y); }

ZTWindow *mainWindow() { return mainWindowRecord(); }

// In frame mode documents share the frame's client area; otherwise they have the whole main
// monitor.
ZTRectT<long> documentArea() {
    if (frameMode()) {
        ZTRectT<long> r;
        platform::windowClientRect(nativeOf(mainWindowRecord()), &r);
        return r;
    }
    const ZTRectT<long> &m = mainMonitor();
    return {m.x, m.y, m.width, m.height};
}

bool createWindow(ZTWindow *window) {
    if (!window) return false;
    // Success without a native window: nativeWindow stays null, which is what sends nativeHost up
    // to the parent.
    if (window->flags & ZTPF_Embedded) return true;  // shown inside another window
    platform::Window *native = makeNative(window);
    if (!native) return false;
    window->nativeWindow = reinterpret_cast<ZTNativeWindow>(native);
    if (platform::Window *parent = platform::windowParent(native))
        window->nativeParent = reinterpret_cast<ZTNativeWindow>(parent);
    gui::tablet::openContext(window);
    return true;
}

// Whatever refers to the window (tablet context, drawing, input, controls) is let go while the
// native window still exists. An embedded window passes through the same steps and merely has
// nothing to destroy.
void destroyWindow(ZTWindow *window) {
    if (!window) return;
    gui::tablet::closeContext(window);
    draw::forgetWindow(window);
    forgetWindowInput(window);
    forgetWindowControls(window);
    if (platform::Window *native = nativeOf(window)) platform::destroyWindow(native);
    window->nativeWindow = nullptr;
    window->nativeParent = nullptr;
}

void placeWindow(ZTWindow *window) {
    platform::Window *native = nativeOf(window);
    if (!native) return;
    platform::WindowKind kind;
    uint32_t style = 0;
    platform::Window *parent = nullptr;
    kindAndStyle(window, &kind, &style, &parent);
    if (kind == platform::WindowKind::Child && !parent) kind = platform::WindowKind::Tool;
    // Must be read before the old window is destroyed, since a new one has to be shown again
    // explicitly.
    bool shown = platform::windowShown(native);
    // The exclusive or leaves the style bits that differ, and the mask keeps the two that need a
    // new window. A change of the resizable bit alone masks to zero, so the window is kept and
    // setWindowStyle applies the change.
    if (kind != platform::windowKind(native) ||
        ((style ^ platform::windowStyle(native)) & (platform::WindowNoTitle | platform::WindowNoActivate))) {
        // Another kind of window is needed: make it anew in the same place.
        draw::forgetWindow(window);
        forgetWindowInput(window);
        platform::destroyWindow(native);
        // Cleared before the new attempt, so that if createWindow fails the record reads as having
        // no native window instead of pointing at a destroyed one.
        window->nativeWindow = nullptr;
        if (!createWindow(window)) return;
        if (shown) platform::showWindow(nativeOf(window), true);
        return;
    }
    platform::setWindowStyle(native, style);
    platform::moveWindow(native, window->x, window->y);
    platform::resizeWindow(native, window->width, window->height);
    // The user may size the window down to what the palette needs.
    if (ZTPalette *p = window->shownPalette) {
        bool w = p->flags & (ZTPF_Resizable | ZTPF_ResizeWidth), h = p->flags & (ZTPF_Resizable | ZTPF_ResizeHeight);
        // The part of the window's height that is not the palette's is added to the minimum: a
        // window of 330 with a palette of 300 and a minimum of 200 may shrink to 230. A direction
        // that cannot be resized gets its present size as both limits, which pins it.
        long extra = window->height - p->height;
        platform::setWindowSizeLimits(native, w ? p->minWidth : window->width, h ? p->minHeight + extra : window->height,
                                      w ? 0 : window->width, h ? 0 : window->height);
    }
    platform::invalidateWindow(native, nullptr);
}

void setWindowTitle(ZTWindow *window, const char *title) {
    if (platform::Window *native = nativeOf(window)) platform::setWindowTitle(native, title);
}

void showWindow(ZTWindow *window, bool visible) {
    if (platform::Window *native = nativeOf(window)) platform::showWindow(native, visible);
}

// Embedded windows have no native window of their own, so nothing is raised and windowActivated is
// not called for them.
void activateWindow(ZTWindow *window) {
    platform::Window *native = nativeOf(window);
    if (!native) return;
    platform::raiseWindow(native);
    // The layer's activation message arrives later; the palettes hear of it now.
    windowActivated(window);
}

// The rectangle is in the window's own coordinates and is moved into the host's. Without one, a
// window that is its own host is repainted whole, but an embedded one only marks the area it
// covers, leaving the rest of the host alone.
void invalidate(ZTWindow *window, const ZTRectT<long> *rect) {
    long ox = 0, oy = 0;
    ZTWindow *host = nativeHost(window, &ox, &oy);
    if (!host) return;
    if (!rect) {
        if (host == window) {
            platform::invalidateWindow(nativeOf(host), nullptr);
            return;
        }
        ZTRectT<long> whole{ox, oy, window->width, window->height};
        platform::invalidateWindow(nativeOf(host), &whole);
        return;
    }
    ZTRectT<long> r{rect->x + ox, rect->y + oy, rect->width, rect->height};
    platform::invalidateWindow(nativeOf(host), &r);
}

// The strip runs across the full width at the top of the window. Going through invalidate makes
// this work for embedded windows too.
void refreshTabStrip(ZTWindow *window) {
    if (!window || !window->shownPalette) return;
    ZTRectT<long> strip{0, 0, window->width, tabStripHeight()};
    invalidate(window, &strip);
}

void drawPaletteFrame(ZTPalette *palette, uint32_t colour) {
    if (!palette || !isOnScreen(palette)) return;
    ZTDrawInfo *dc = DrawBeginZT(palette);
    if (!dc) return;
    SetPenZT(dc, colour);
    // One pixel inset from the palette's edge, in content coordinates.
    long left = -long(palette->leftMargin) + 1, top = -long(palette->topMargin) + 1;
    // With a left margin of 4 and a width of 200, the palette spans -4 to 195 in content
    // coordinates and the frame runs from -3 to 194, one pixel in on both sides.
    DrawRectZT(dc, left, top, left + palette->width - 3, top + palette->height - 3);
    DrawEndZT(dc);
}

}  // namespace zt::wl
