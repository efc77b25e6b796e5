// Cursors, pointer visibility, mouse capture and pointer warping.
#include <algorithm>

#include "platform/sdl/sdl_state.h"

namespace zt::platform {

// Records the cursor choice, pointer visibility, mouse capture and pointer position in the layer
// state, and passes them on to SDL while the layer is running. System shapes are created on first
// use and cached by index; image cursors are owned by the layer's cursor list, which also serves
// to check the pointers callers hand in. Choosing one kind of cursor clears the choice of the
// other. stopCursors frees both kinds.
struct Cursor {
    SDL_Cursor *sdl = nullptr;
    SDL_Surface *image = nullptr;
};

namespace {

// The value of a CursorShape is the index into this table and into LayerState::systemCursors, so
// the order here must follow the enum.
constexpr SDL_SystemCursor SystemShapes[] = {
    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_WAIT,     SDL_SYSTEM_CURSOR_HAND,
    SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_SIZEWE,  SDL_SYSTEM_CURSOR_SIZENS,   SDL_SYSTEM_CURSOR_SIZENWSE,
    SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_NO,
};
static_assert(sizeof SystemShapes / sizeof SystemShapes[0] == sizeof(LayerState::systemCursors) / sizeof(SDL_Cursor *));

}  // namespace

void startCursors() {
    LayerState &s = layer();
    s.cursorShape = CursorShape::Arrow;
    s.cursor = nullptr;
}

// SDL is switched to its default cursor first, so that none of those freed below is still in use.
// The cached slots are reset to null, which lets setCursor create them afresh after a restart.
void stopCursors() {
    LayerState &s = layer();
    if (s.running) SDL_SetCursor(SDL_GetDefaultCursor());
    for (Cursor *c : s.cursors) {
        if (c->sdl) SDL_FreeCursor(c->sdl);
        if (c->image) SDL_FreeSurface(c->image);
        delete c;
    }
    s.cursors.clear();
    for (SDL_Cursor *&c : s.systemCursors) {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
    s.cursor = nullptr;
    if (!s.pointerShown) SDL_ShowCursor(SDL_ENABLE);
    s.pointerShown = true;
}

// pixels holds height rows of width ARGB values without padding. Null pixels, a side outside 1 to
// 256 or a stopped layer give nullptr.
Cursor *createCursor(const uint32_t *pixels, long width, long height, long hotX, long hotY) {
    LayerState &s = layer();
    if (!s.running || !pixels || width <= 0 || height <= 0 || width > 256 || height > 256) return nullptr;
    auto *c = new Cursor;
    c->image = SDL_CreateRGBSurfaceWithFormat(0, int(width), int(height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (c->image) {
        // Rows are copied one at a time because the surface's pitch may be larger than width * 4.
        for (long y = 0; y < height; ++y)
            std::copy(pixels + y * width, pixels + (y + 1) * width,
                      reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(c->image->pixels) + y * c->image->pitch));
        // SDL refuses a hot spot outside the image, so it is moved to the nearest pixel: -3
        // becomes 0, and 40 in a 32-pixel image becomes 31.
        c->sdl = SDL_CreateColorCursor(c->image, int(std::clamp(hotX, 0L, width - 1)),
                                       int(std::clamp(hotY, 0L, height - 1)));
    }
    // Drivers without cursors (offscreen) still get a record, so the choice is kept.
    s.cursors.push_back(c);
    return c;
}

// The pointer is looked up before it is used, so null or an already destroyed cursor does nothing.
// A cursor in use is replaced by the arrow before its SDL objects are freed.
void destroyCursor(Cursor *cursor) {
    LayerState &s = layer();
    auto at = std::find(s.cursors.begin(), s.cursors.end(), cursor);
    if (at == s.cursors.end()) return;
    if (s.cursor == cursor) setCursor(CursorShape::Arrow);
    s.cursors.erase(at);
    if (cursor->sdl) SDL_FreeCursor(cursor->sdl);
    if (cursor->image) SDL_FreeSurface(cursor->image);
    delete cursor;
}

void setCursor(CursorShape shape) {
    LayerState &s = layer();
    s.cursorShape = shape;
    s.cursor = nullptr;
    if (!s.running) return;
    size_t index = size_t(shape);
    // A shape beyond the table shows the arrow, while currentCursorShape still reports the value
    // that was asked for.
    if (index >= sizeof SystemShapes / sizeof SystemShapes[0]) index = 0;
    SDL_Cursor *&c = s.systemCursors[index];
    if (!c) c = SDL_CreateSystemCursor(SystemShapes[index]);
    if (c && SDL_GetCursor() != c) SDL_SetCursor(c);
}

void setCursor(Cursor *cursor) {
    LayerState &s = layer();
    if (!cursor || std::find(s.cursors.begin(), s.cursors.end(), cursor) == s.cursors.end()) {
        setCursor(CursorShape::Arrow);
        return;
    }
    s.cursorShape = CursorShape::Arrow;
    s.cursor = cursor;
    // A record without an SDL cursor still becomes the current one, but the cursor on screen stays
    // as it was.
    if (cursor->sdl && SDL_GetCursor() != cursor->sdl) SDL_SetCursor(cursor->sdl);
}

CursorShape currentCursorShape() { return layer().cursorShape; }
Cursor *currentCursor() { return layer().cursor; }

void showPointer(bool show) {
    LayerState &s = layer();
    if (s.pointerShown == show) return;
    s.pointerShown = show;
    if (s.running) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

bool pointerShown() { return layer().pointerShown; }

void captureMouse(Window *window) {
    LayerState &s = layer();
    if (!alive(window)) return;
    s.capture = window;
    if (s.running) SDL_CaptureMouse(SDL_TRUE);  // unsupported drivers keep the layer's own capture
}

void releaseMouse() {
    LayerState &s = layer();
    if (!s.capture) return;
    s.capture = nullptr;
    if (s.running) SDL_CaptureMouse(SDL_FALSE);
}

// The stored pointer is checked against the live windows, so a window destroyed during capture is
// not handed out.
Window *mouseCapture() {
    Window *w = layer().capture;
    return alive(w) ? w : nullptr;
}

void pointerPosition(long *x, long *y) {
    LayerState &s = layer();
    if (x) *x = s.pointerX;
    if (y) *y = s.pointerY;
}

// The position is stored before SDL is asked, so pointerPosition reports the new point even when
// no warp succeeds.
void warpPointer(long x, long y) {
    LayerState &s = layer();
    s.pointerX = x;
    s.pointerY = y;
    if (!s.running) return;
    if (SDL_WarpMouseGlobal(int(x), int(y)) == 0) return;
    // Drivers without a desktop pointer move it inside the window under the point.
    Window *w = windowAtPoint(x, y);
    Window *top = w ? topLevelOf(w) : nullptr;
    if (!top && alive(s.active)) top = s.active;
    if (!top || !top->sdl) return;
    FrameInsets in = insetsOf(top);
    // The window's x and y place its client area, but SDL counts from the outer corner, so the
    // insets are added: x 150 with the client at 100 and a left inset of 4 becomes 54.
    SDL_WarpMouseInWindow(top->sdl, int(x - top->x + in.left), int(y - top->y + in.top));
}

}  // namespace zt::platform
