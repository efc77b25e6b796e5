// Windows: creation, geometry, state and their backing bitmaps.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/sdl/sdl_state.h"

namespace zt::platform {

namespace {

// Keeps the tree of windows with their geometry, stacking and 32-bit bitmaps. Top-level windows
// and children share one list in LayerState, where later top-level entries lie in front; each
// parent also lists its children, front last. Only top-level windows have an SDL window, and
// children are placed relative to their parent's client area. Stored positions and sizes describe
// client areas, around which insetsOf adds the frame. Changes to frames and pixels collect in the
// top-level window's changed rectangle, while invalidateWindow collects a separate one in each
// window.
constexpr long ChildSizingBorder = 3;
constexpr long ChildThinBorder = 1;
constexpr long ChildCaption = 18;
constexpr long ScrollBarSize = 16;

bool topLevel(const Window *w) { return w->kind != WindowKind::Child; }

// Borders the window manager draws around decorated top-level windows, as last measured.
void measureWmBorders(Window *w) {
    // Windows without a decorated frame are left out, since their measurements would replace the
    // borders remembered for decorated ones.
    if (!w->sdl || (w->style & WindowNoTitle) || w->kind == WindowKind::Popup) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(w->sdl, &top, &left, &bottom, &right) == 0) {
        LayerState &s = layer();
        s.wmBorderLeft = left;
        s.wmBorderTop = top;
        s.wmBorderRight = right;
        s.wmBorderBottom = bottom;
    }
}

// Counts the frame and scroll bars of insetsOf but not the window manager's borders. An untitled
// 400 by 300 top-level window with a vertical scroll bar has insets of 1 left and 17 right, so it
// measures 418 by 302.
void outerSize(const Window *w, long *width, long *height) {
    FrameInsets in = insetsOf(w);
    *width = w->width + in.left + in.right;
    *height = w->height + in.top + in.bottom;
}

// The outer rectangle of a child in its top-level window's surface.
ZTRectT<long> childOuterInTop(const Window *w) {
    long cx = 0, cy = 0;
    clientOriginInTop(w, &cx, &cy);
    FrameInsets in = insetsOf(w);
    return {cx - in.left, cy - in.top, w->width + in.left + in.right, w->height + in.top + in.bottom};
}

// Switches the active child of the direct host only; hosts further up keep theirs. Both children
// get a new frame because the active look changes.
void activateChild(Window *child) {
    Window *host = child->parent;
    if (!host || host->activeChild == child) return;
    Window *old = host->activeChild;
    host->activeChild = child;
    if (old && alive(old)) {
        old->looksActive = false;
        old->frameChanged = true;
        markOuterChanged(old);
    }
    child->looksActive = true;
    child->frameChanged = true;
    markOuterChanged(child);
    postActivation(old && alive(old) ? old : nullptr, child);
}

// A child moves only among its siblings and keeps its place in the layer-wide list. Its area is
// marked because the siblings share one surface, whereas top-level windows are separate SDL
// windows.
void bringToFront(Window *w) {
    LayerState &s = layer();
    if (w->kind == WindowKind::Child) {
        auto &siblings = w->parent->children;
        auto at = std::find(siblings.begin(), siblings.end(), w);
        if (at != siblings.end() && at + 1 != siblings.end()) {
            siblings.erase(at);
            // The erase has just left room, so this push_back does not allocate.
            siblings.push_back(w);
            markOuterChanged(w);
        }
        return;
    }
    auto at = std::find(s.windows.begin(), s.windows.end(), w);
    if (at != s.windows.end()) {
        s.windows.erase(at);
        s.windows.push_back(w);
    }
}

// A null window means that nothing is active any more. The state is updated before the activation
// is posted, and an old window that is gone is reported as null.
void setActiveTop(Window *w) {
    LayerState &s = layer();
    if (s.active == w) return;
    Window *old = s.active;
    s.active = w;
    postActivation(old && alive(old) ? old : nullptr, w);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers

void markOuterChanged(Window *w) {
    // Both paths pass markTopChanged a rectangle in outer coordinates, where 0, 0 is the corner of
    // the top-level window's own frame, not of its client area.
    Window *top = topLevelOf(w);
    if (w == top) {
        long ow = 0, oh = 0;
        outerSize(w, &ow, &oh);
        markTopChanged(top, {0, 0, ow, oh});
        return;
    }
    markTopChanged(top, childOuterInTop(w));
}

// Compares addresses without reading through the pointer, so it can be asked about a window that
// has already been deleted.
bool alive(const Window *window) {
    if (!window) return false;
    const auto &list = layer().windows;
    return std::find(list.begin(), list.end(), window) != list.end();
}

Window *windowFromSdlId(uint32_t id) {
    for (Window *w : layer().windows)
        if (w->sdl && w->sdlId == id) return w;
    return nullptr;
}

// An owned top-level window ends the walk even though it has a parent. Null gives null.
Window *topLevelOf(Window *window) {
    while (window && window->kind == WindowKind::Child) window = window->parent;
    return window;
}

// The walk ends at the top-level window, so a hidden owner does not hide the windows it owns. A
// null window yields true because the loop never runs.
bool visibleChain(const Window *window) {
    for (; window; window = window->kind == WindowKind::Child ? window->parent : nullptr)
        if (!window->shown || window->minimized) return false;
    return true;
}

// Unlike windowEnabled, this also looks at the hosts: an enabled child inside a disabled window
// gives false.
bool enabledChain(const Window *window) {
    for (; window; window = window->kind == WindowKind::Child ? window->parent : nullptr)
        if (!window->enabled) return false;
    return true;
}

// Reads nothing but kind and style, so blank probe windows can be passed in. A resizable, titled
// child with a vertical scroll bar gets left 3, top 3 + 18 = 21, right 3 + 16 = 19 and bottom 3. A
// decorated top-level window gets only its scroll bars, as the window manager draws the rest.
FrameInsets insetsOf(const Window *w) {
    FrameInsets in;
    if (w->kind == WindowKind::Child) {
        long border = (w->style & WindowResizable) ? ChildSizingBorder : ChildThinBorder;
        in.left = in.right = in.bottom = border;
        in.top = border + ((w->style & WindowNoTitle) ? 0 : ChildCaption);
    } else if ((w->style & WindowNoTitle) || w->kind == WindowKind::Popup) {
        in.left = in.top = in.right = in.bottom = 1;  // the thin border, drawn by the layer
    }
    if (w->style & WindowVScroll) in.right += ScrollBarSize;
    if (w->style & WindowHScroll) in.bottom += ScrollBarSize;
    return in;
}

FrameInsets frameInsets(WindowKind kind, uint32_t style) {
    Window probe;
    probe.kind = kind;
    probe.style = style;
    FrameInsets in = insetsOf(&probe);
    LayerState &s = layer();
    // For a window that need not exist yet, the borders last measured on a decorated window stand
    // in for its own.
    if (kind != WindowKind::Child && kind != WindowKind::Popup && !(style & WindowNoTitle)) {
        in.left += s.wmBorderLeft;
        in.top += s.wmBorderTop;
        in.right += s.wmBorderRight;
        in.bottom += s.wmBorderBottom;
    }
    return in;
}

long scrollBarSize() { return ScrollBarSize; }

// Insets of the children on the way are not added, because a child's position already locates its
// client area within the parent's client area. With a top-level inset of 1, a child at 10, 20 and
// its own child at 5, 5, the result for the innermost is 16, 26.
void clientOriginInTop(const Window *w, long *x, long *y) {
    long ox = 0, oy = 0;
    while (w->kind == WindowKind::Child) {
        ox += w->x;
        oy += w->y;
        w = w->parent;
    }
    FrameInsets in = insetsOf(w);
    *x = ox + in.left;
    *y = oy + in.top;
}

// The new bitmap is complete before the old one is replaced, so a failed allocation returns false
// and leaves the surface as it was. A size with no pixels succeeds with a null pixel pointer.
bool resizeSurface(Window *w) {
    long width = std::max(0L, w->width), height = std::max(0L, w->height);
    long stride = width * 4;
    size_t bytes = size_t(stride) * size_t(height);
    std::unique_ptr<uint8_t[]> pixels;
    if (bytes) {
        pixels.reset(new (std::nothrow) uint8_t[bytes + 4]);
        if (!pixels) return false;
        std::memset(pixels.get(), 0, bytes + 4);
    }
    ZTNativeBitmap &old = w->surface;
    if (pixels && old.pixels) {
        // The overlapping part keeps its place relative to the top left corner; newly gained area
        // stays zero.
        long rows = std::min<long>(height, old.height), cols = std::min<long>(width, old.width);
        for (long y = 0; y < rows; ++y)
            std::memcpy(pixels.get() + (height - 1 - y) * stride, raster::pixelAddress(&old, 0, y), size_t(cols) * 4);
    }
    ZTNativeBitmap b{};
    b.width = int32_t(width);
    b.height = int32_t(height);
    b.depth = 32;
    // Rows are stored bottom up, so the step is negative and the first row lies last in memory. At
    // 100 by 50 the stride is 400, the size 20000 and the first row starts at 19600; row 49 then
    // starts at 0.
    b.rowStep = int32_t(-stride);
    b.bytesPerPixel = 4;
    b.pixels = pixels.get();
    b.firstRowOffset = int32_t(bytes ? bytes - size_t(stride) : 0);
    b.byteSize = uint32_t(bytes);
    b.kind = 1;
    b.flags = ZTNB_Foreign;
    b.header.size = 40;
    b.header.width = int32_t(width);
    b.header.height = int32_t(height);
    b.header.planes = 1;
    b.header.bitCount = 32;
    b.header.imageSize = uint32_t(bytes);
    w->surface = b;
    // This frees the previous buffer, so a pixel address taken before a resize must not be used
    // afterwards.
    w->pixels = std::move(pixels);
    return true;
}

void markTopChanged(Window *top, const ZTRectT<long> &rect) {
    if (!top || !top->sdl) return;
    // Top-level changes are kept in outer coordinates in `changed` of the top window
    // only when they lie outside its client area; client changes are stored as client
    // rectangles. Both meet in presentTopLevel, which works in outer coordinates.
    FrameInsets in = insetsOf(top);
    // Subtracting the insets gives client coordinates, in which the frame has negative positions.
    // With insets of 1, an outer rectangle of 402 by 302 at 0, 0 becomes -1, -1 to 401, 301.
    raster::unionRect(top->changed, rect.x - in.left, rect.y - in.top, rect.x - in.left + rect.width,
                      rect.y - in.top + rect.height);
}

// ---------------------------------------------------------------------------
// Creation and destruction

Window *createWindow(const WindowDesc &desc) {
    LayerState &s = layer();
    if (!s.running) return nullptr;
    // A child cannot do without a live parent, since the walks up the tree read through it. Other
    // kinds merely lose their owner.
    if (desc.kind == WindowKind::Child && !alive(desc.parent)) return nullptr;
    // Out of memory is a failed creation: everything that can run out is taken
    // before the window exists anywhere.
    std::unique_ptr<Window> made(new (std::nothrow) Window);
    if (!made) return nullptr;
    Window *w = made.get();
    w->kind = desc.kind;
    w->style = desc.style;
    w->parent = alive(desc.parent) ? desc.parent : nullptr;
    w->user = desc.user;
    try {
        w->title = desc.title ? desc.title : "";
        // Reserving here keeps the push_back calls further down from throwing once an SDL window
        // exists.
        s.windows.reserve(s.windows.size() + 1);
        if (desc.kind == WindowKind::Child) w->parent->children.reserve(w->parent->children.size() + 1);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    w->x = desc.x;
    w->y = desc.y;
    w->width = std::max(0L, desc.width);
    w->height = std::max(0L, desc.height);
    w->topMost = (desc.style & WindowTopMost) || desc.kind == WindowKind::Popup;
    if (!resizeSurface(w)) return nullptr;
    if (desc.kind != WindowKind::Child) {
        // The window starts hidden; showWindow makes it visible.
        uint32_t flags = SDL_WINDOW_HIDDEN;
        if (desc.style & WindowResizable) flags |= SDL_WINDOW_RESIZABLE;
        if ((desc.style & WindowNoTitle) || desc.kind == WindowKind::Popup) flags |= SDL_WINDOW_BORDERLESS;
        if (desc.kind == WindowKind::Tool) flags |= SDL_WINDOW_UTILITY;
        if (desc.kind == WindowKind::Popup) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
        if (w->topMost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        if (desc.style & WindowMaximized) flags |= SDL_WINDOW_MAXIMIZED;
        FrameInsets in = insetsOf(w);
        long ow = 0, oh = 0;
        outerSize(w, &ow, &oh);
        // The description gives the client origin, so the insets are taken off to place the outer
        // corner. An empty client area still gets an SDL window of at least one pixel each way.
        w->sdl = SDL_CreateWindow(w->title.c_str(), int(desc.x - in.left), int(desc.y - in.top),
                                  int(std::max(1L, ow)), int(std::max(1L, oh)), flags);
        // The unique_ptr still owns the window here and frees it together with its bitmap.
        if (!w->sdl) return nullptr;
        w->sdlId = SDL_GetWindowID(w->sdl);
        // A parent that is itself a child has no SDL window to attach to, and a main window is not
        // tied to its parent.
        if (w->parent && w->parent->sdl && desc.kind != WindowKind::Main) SDL_SetWindowModalFor(w->sdl, w->parent->sdl);
        // From here the list holds the window, and destroyWindow deletes it.
        s.windows.push_back(made.release());
    } else {
        s.windows.push_back(made.release());
        w->parent->children.push_back(w);
    }
    invalidateWindow(w, nullptr);
    return w;
}

// Works from the leaves up. Each nested call removes its window from this children list, which
// ends the loop, and the window leaves the shared state and the layer-wide list before it is
// deleted.
void destroyWindow(Window *window) {
    LayerState &s = layer();
    if (!alive(window)) return;
    while (!window->children.empty()) destroyWindow(window->children.back());
    if (window->kind == WindowKind::Child) {
        // This has to come while the parent link and the geometry are intact, because the area is
        // found by walking up to the top-level window.
        if (window->shown) markOuterChanged(window);
        auto &siblings = window->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
        if (window->parent->activeChild == window) window->parent->activeChild = nullptr;
    }
    if (s.capture == window) releaseMouse();
    if (s.hover == window) s.hover = nullptr;
    if (s.pressed == window) s.pressed = nullptr;
    if (s.active == window) s.active = nullptr;
    if (s.dragWindow == window) s.dragWindow = nullptr;
    // Owned top-level windows outlive their owner and only lose the link to it. Children are
    // already gone by now.
    for (Window *other : s.windows)
        if (other->parent == window && other->kind != WindowKind::Child) other->parent = nullptr;
    dropMessagesFor(window);
    s.windows.erase(std::remove(s.windows.begin(), s.windows.end(), window), s.windows.end());
    if (window->sdl) SDL_DestroyWindow(window->sdl);
    if (layer().driver == "x11") keepX11ErrorsNonFatal();
    delete window;
}

void *windowUserData(const Window *window) { return alive(window) ? window->user : nullptr; }
void setWindowUserData(Window *window, void *user) {
    if (alive(window)) window->user = user;
}
WindowKind windowKind(const Window *window) { return window->kind; }
uint32_t windowStyle(const Window *window) { return alive(window) ? window->style : 0; }
Window *windowParent(const Window *window) { return alive(window) ? window->parent : nullptr; }

void setWindowStyle(Window *window, uint32_t style) {
    if (!alive(window) || window->style == style) return;
    uint32_t old = window->style;
    window->style = style;
    if (window->sdl) {
        SDL_SetWindowResizable(window->sdl, (style & WindowResizable) ? SDL_TRUE : SDL_FALSE);
        // The exclusive or picks out bits that differ, so the border is touched only when the
        // title bit flips.
        if ((old ^ style) & WindowNoTitle)
            SDL_SetWindowBordered(window->sdl, (style & WindowNoTitle) ? SDL_FALSE : SDL_TRUE);
        if ((old ^ style) & WindowTopMost) setWindowTopMost(window, (style & WindowTopMost) != 0);
        // Keep the client area where it is, growing or shrinking the outer window.
        Window before = {};
        // Kind and old style are enough for insetsOf to work out the previous frame.
        before.kind = window->kind;
        before.style = old;
        FrameInsets was = insetsOf(&before), now = insetsOf(window);
        // Only the outer window changes. A decorated window 400 wide at x 100 that gains a
        // vertical scroll bar goes from an SDL width of 400 to 416 and stays at 100.
        if (was.left != now.left || was.top != now.top || was.right != now.right || was.bottom != now.bottom) {
            long ow = 0, oh = 0;
            outerSize(window, &ow, &oh);
            SDL_SetWindowSize(window->sdl, int(std::max(1L, ow)), int(std::max(1L, oh)));
            SDL_SetWindowPosition(window->sdl, int(window->x - now.left), int(window->y - now.top));
        }
    }
    window->frameChanged = true;
    markOuterChanged(window);
}

// ---------------------------------------------------------------------------
// Visibility, title, geometry

void showWindow(Window *window, bool show) {
    LayerState &s = layer();
    if (!alive(window) || window->shown == show) return;
    window->shown = show;
    if (window->sdl) {
        if (show) {
            SDL_ShowWindow(window->sdl);
            // Measured after showing, because the window manager supplies its frame when the
            // window appears.
            measureWmBorders(window);
            markOuterChanged(window);
            if (!(window->style & WindowNoActivate)) raiseWindow(window);
        } else {
            SDL_HideWindow(window->sdl);
            // Hiding the active window leaves none active; no other window is promoted.
            if (s.active == window) setActiveTop(nullptr);
        }
        return;
    }
    // Needed in both directions: a hidden child uncovers whatever lies beneath it.
    markOuterChanged(window);
    if (show && !(window->style & WindowNoActivate)) {
        bringToFront(window);
        activateChild(window);
    } else if (!show && window->parent->activeChild == window) {
        // The host is left without an active child, and no sibling takes over.
        window->parent->activeChild = nullptr;
        window->looksActive = false;
        postActivation(window, nullptr);
    }
}

bool windowShown(const Window *window) { return alive(window) && window->shown; }

void setWindowTitle(Window *window, const char *title) {
    if (!alive(window)) return;
    window->title = title ? title : "";
    if (window->sdl) SDL_SetWindowTitle(window->sdl, window->title.c_str());
    window->frameChanged = true;
    // Only a child's caption is part of the layer's surface; the window manager draws that of a
    // top-level window.
    if (window->kind == WindowKind::Child) markOuterChanged(window);
}

// The text belongs to the window and is valid only until the title changes or the window is
// destroyed.
const char *windowTitle(const Window *window) { return alive(window) ? window->title.c_str() : ""; }

void moveWindow(Window *window, long x, long y) {
    if (!alive(window) || (window->x == x && window->y == y)) return;
    if (window->sdl) {
        FrameInsets in = insetsOf(window);
        window->x = x;
        window->y = y;
        // The stored position is the client origin, while SDL places the outer corner, frame
        // included.
        SDL_SetWindowPosition(window->sdl, int(x - in.left), int(y - in.top));
        return;
    }
    // A child leaves one place and covers another within the same surface, so the area is marked
    // before and after the move.
    if (window->shown) markOuterChanged(window);
    window->x = x;
    window->y = y;
    if (window->shown) markOuterChanged(window);
}

void resizeWindow(Window *window, long width, long height) {
    if (!alive(window)) return;
    width = std::max(0L, width);
    height = std::max(0L, height);
    if (window->width == width && window->height == height) return;
    // Marked at the old size first, or a shrinking child would leave its former edge on the
    // surface.
    if (window->kind == WindowKind::Child && window->shown) markOuterChanged(window);
    window->width = width;
    window->height = height;
    // Reads the size from the window, so the new width and height must already be stored.
    resizeSurface(window);
    if (window->sdl) {
        long ow = 0, oh = 0;
        outerSize(window, &ow, &oh);
        SDL_SetWindowSize(window->sdl, int(std::max(1L, ow)), int(std::max(1L, oh)));
    }
    window->frameChanged = true;
    markOuterChanged(window);
    invalidateWindow(window, nullptr);
}

// Gives screen coordinates: a child at 10, 20 in a top-level window at 200, 100 starts at 210,
// 120. A window that is not alive gives an empty rectangle.
void windowClientRect(const Window *window, ZTRectT<long> *rect) {
    if (!rect) return;
    *rect = {0, 0, 0, 0};
    if (!alive(window)) return;
    long x = 0, y = 0;
    const Window *w = window;
    while (w->kind == WindowKind::Child) {
        x += w->x;
        y += w->y;
        w = w->parent;
    }
    // Child positions are relative to the host's client area, whose origin is the host's x, y.
    x += w->x;
    y += w->y;
    *rect = {x, y, window->width, window->height};
}

void windowFrameRect(const Window *window, ZTRectT<long> *rect) {
    if (!rect) return;
    windowClientRect(window, rect);
    if (!alive(window)) return;
    FrameInsets in = insetsOf(window);
    if (window->sdl && !(window->style & WindowNoTitle) && window->kind != WindowKind::Popup) {
        int top = 0, left = 0, bottom = 0, right = 0;
        // The borders are asked for afresh instead of using the remembered ones. If SDL cannot
        // tell, the result covers only the layer's own frame.
        if (SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right) == 0) {
            in.left += left;
            in.top += top;
            in.right += right;
            in.bottom += bottom;
        }
    }
    *rect = {rect->x - in.left, rect->y - in.top, rect->width + in.left + in.right,
             rect->height + in.top + in.bottom};
}

// Limits are client sizes and 0 means none; negative values become 0. A child only stores them,
// and resizeWindow does not apply them.
void setWindowSizeLimits(Window *window, long minWidth, long minHeight, long maxWidth, long maxHeight) {
    if (!alive(window)) return;
    window->minWidth = std::max(0L, minWidth);
    window->minHeight = std::max(0L, minHeight);
    window->maxWidth = std::max(0L, maxWidth);
    window->maxHeight = std::max(0L, maxHeight);
    if (!window->sdl) return;
    FrameInsets in = insetsOf(window);
    long ex = in.left + in.right, ey = in.top + in.bottom;
    // SDL limits the outer window, so the insets are added to the client limits.
    SDL_SetWindowMinimumSize(window->sdl, int(std::max(1L, window->minWidth + ex)),
                             int(std::max(1L, window->minHeight + ey)));
    // SDL takes 0 as "no limit" only for both at once; a missing limit becomes a large one.
    long mw = window->maxWidth ? window->maxWidth + ex : 16384, mh = window->maxHeight ? window->maxHeight + ey : 16384;
    SDL_SetWindowMaximumSize(window->sdl, int(mw), int(mh));
}

// ---------------------------------------------------------------------------
// Window state

void raiseWindow(Window *window) {
    LayerState &s = layer();
    if (!alive(window)) return;
    if (window->kind == WindowKind::Child) {
        // Only this child and its top-level window come forward; hosts in between keep their place
        // among their siblings.
        bringToFront(window);
        activateChild(window);
        raiseWindow(topLevelOf(window));
        return;
    }
    bringToFront(window);
    // A minimized window is restored first, which also clears its maximized flag.
    if (window->minimized) restoreWindow(window);
    SDL_RaiseWindow(window->sdl);
    if (!s.headless && window->shown) SDL_SetWindowInputFocus(window->sdl);
    // A hidden window moves forward in the stacking order but does not become active.
    if (window->shown) setActiveTop(window);
}

// The flag is set at once, so visibleChain and windowAtPoint treat the window as out of sight from
// this call on. Children are ignored because they have no SDL window.
void minimizeWindow(Window *window) {
    if (!alive(window) || !window->sdl) return;
    SDL_MinimizeWindow(window->sdl);
    window->minimized = true;
}

void restoreWindow(Window *window) {
    if (!alive(window) || !window->sdl) return;
    SDL_RestoreWindow(window->sdl);
    window->minimized = false;
    window->maximized = false;
}

void maximizeWindow(Window *window) {
    if (!alive(window) || !window->sdl) return;
    SDL_MaximizeWindow(window->sdl);
    window->maximized = true;
    window->minimized = false;
}

bool windowMinimized(const Window *window) { return alive(window) && window->minimized; }

void enableWindow(Window *window, bool enable) {
    if (!alive(window)) return;
    window->enabled = enable;
    // The capture may belong to a window nested inside this one, so its whole chain is checked and
    // not just this window.
    if (!enable && layer().capture && !enabledChain(layer().capture)) releaseMouse();
}

bool windowEnabled(const Window *window) { return alive(window) && window->enabled; }

// The style bit is kept in step with the flag, so windowStyle reports the current state.
void setWindowTopMost(Window *window, bool on) {
    if (!alive(window)) return;
    window->topMost = on;
    if (on)
        window->style |= WindowTopMost;
    else
        window->style &= ~WindowTopMost;
    if (window->sdl) SDL_SetWindowAlwaysOnTop(window->sdl, on ? SDL_TRUE : SDL_FALSE);
}

// Follows the active children down to the innermost one. A hidden active child stops the descent
// at its host.
Window *activeWindow() {
    Window *w = layer().active;
    if (!alive(w)) return nullptr;
    while (w->activeChild && alive(w->activeChild) && w->activeChild->shown) w = w->activeChild;
    return w;
}

// Looks one level down only and, unlike activeWindow, also returns a child that is hidden.
Window *activeChild(const Window *parent) {
    if (!alive(parent) || !alive(parent->activeChild)) return nullptr;
    return parent->activeChild;
}

// Changes the appearance alone: the host's active child stays the same and no activation is
// posted.
void setChildLooksActive(Window *child, bool active) {
    if (!alive(child) || child->kind != WindowKind::Child || child->looksActive == active) return;
    child->looksActive = active;
    child->frameChanged = true;
    markOuterChanged(child);
}

// Takes screen coordinates. The frontmost visible top-level window whose outer rectangle holds the
// point decides the result, so a point on its frame gives null even if another window lies behind
// it. Disabled windows are found as well.
Window *windowAtPoint(long x, long y) {
    auto &list = layer().windows;
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Window *w = *it;
        if (!topLevel(w) || !w->shown || w->minimized) continue;
        long ow = 0, oh = 0;
        outerSize(w, &ow, &oh);
        FrameInsets in = insetsOf(w);
        long ox = w->x - in.left, oy = w->y - in.top;
        if (x < ox || y < oy || x >= ox + ow || y >= oy + oh) continue;
        // Descend into the children under the point, front first.
        Window *found = w;
        long cx = w->x, cy = w->y;
        for (bool descended = true; descended;) {
            descended = false;
            for (auto c = found->children.rbegin(); c != found->children.rend(); ++c) {
                Window *child = *c;
                if (!child->shown) continue;
                // Only the child's client area counts; a point on its frame falls through to a
                // sibling behind it or to the host. With a top-level window at 100, 100 and a
                // child at 10, 10, the point 130, 120 is 20, 10 in the child.
                long lx = x - (cx + child->x), ly = y - (cy + child->y);
                if (lx >= 0 && ly >= 0 && lx < child->width && ly < child->height) {
                    // The origin moves along with the found window, so the next round can test
                    // that window's children in the same way.
                    cx += child->x;
                    cy += child->y;
                    found = child;
                    descended = true;
                    break;
                }
            }
        }
        long lx = x - cx, ly = y - cy;
        // Matters when no child was hit, as the point may then lie on the top-level window's frame
        // or scroll bars.
        if (lx >= 0 && ly >= 0 && lx < found->width && ly < found->height) return found;
        return nullptr;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Surfaces

ZTNativeBitmap *windowSurface(Window *window) {
    if (!alive(window)) return nullptr;
    // The address stays the same across resizes, but the contents are replaced, so size and pixel
    // pointer must be read again.
    return &window->surface;
}

// Takes client coordinates and clips them to the window: an x of -5 with width 20 becomes 0 to 15.
// Nothing is recorded if no area remains.
void markChanged(Window *window, const ZTRectT<long> &rect) {
    if (!alive(window)) return;
    long l = std::max(0L, rect.x), t = std::max(0L, rect.y);
    long r = std::min(window->width, rect.x + rect.width), b = std::min(window->height, rect.y + rect.height);
    if (l >= r || t >= b) return;
    if (window->kind == WindowKind::Child) {
        long cx = 0, cy = 0;
        // markTopChanged expects outer coordinates, which this origin provides. A top-level
        // window's own rectangle is already in client coordinates and is merged directly below.
        clientOriginInTop(window, &cx, &cy);
        markTopChanged(topLevelOf(window), {cx + l, cy + t, r - l, b - t});
        return;
    }
    raster::unionRect(window->changed, l, t, r, b);
}

// A null rectangle stands for the whole client area. The clipped result stays with the window
// itself, whereas markChanged passes a child's area on to its top-level window.
void invalidateWindow(Window *window, const ZTRectT<long> *rect) {
    if (!alive(window)) return;
    ZTRectT<long> whole{0, 0, window->width, window->height};
    const ZTRectT<long> &r = rect ? *rect : whole;
    long l = std::max(0L, r.x), t = std::max(0L, r.y);
    long rr = std::min(window->width, r.x + r.width), b = std::min(window->height, r.y + r.height);
    if (l >= rr || t >= b) return;
    raster::unionRect(window->invalid, l, t, rr, b);
}

}  // namespace zt::platform

namespace zt::platform {

// Children are in the same list, so no walk down the tree is needed. Hidden windows are included
// and so are up to date for when they are shown.
void invalidateAllWindows() {
    for (Window *w : layer().windows) {
        invalidateWindow(w, nullptr);
        w->frameChanged = true;
        markOuterChanged(w);
    }
}

}  // namespace zt::platform
