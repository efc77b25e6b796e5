// Presenting: the changed rectangles of a top-level window are composed from
// its backing bitmap, its frame and its child windows (back to front) straight
// into SDL's window surface, and only those rectangles are updated on screen.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/sdl/sdl_state.h"

namespace zt::platform {

namespace {

// Brings changed areas to the screen: presentWindows visits the top-level windows, presentTopLevel
// works out one rectangle for each, and compose paints it with the help of composeChildren. All of
// them use the coordinates of the top-level surface, whose origin is the frame's outer corner, and
// rectangles have exclusive right and bottom edges. Pixels are composed directly in the SDL
// surface when its format matches, otherwise in a staging buffer that is converted afterwards.
// presentedPixel reads the result back from the same surface.
struct Rect {
    long left, top, right, bottom;
    bool empty() const { return right <= left || bottom <= top; }
};

// Rectangles that do not meet give reversed edges, such as left 20 and right 10, so callers must
// test empty() before using the result.
Rect intersect(const Rect &a, const Rect &b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool directFormat(const SDL_Surface *surface) {
    const SDL_PixelFormat *f = surface->format;
    return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000 && f->Gmask == 0x0000FF00 && f->Bmask == 0x000000FF;
}

// originX and originY are the host's client corner on the target, to which child positions are
// relative. Later children paint over earlier ones. Each level passes on a clip cut to its own
// client area, so a nested child cannot paint outside its host, and a hidden child hides its whole
// subtree.
void composeChildren(Window *host, raster::Target &t, long originX, long originY, const Rect &clip) {
    for (Window *child : host->children) {
        if (!child->shown) continue;
        FrameInsets in = insetsOf(child);
        long cx = originX + child->x, cy = originY + child->y;
        Rect outer{cx - in.left, cy - in.top, cx + child->width + in.right, cy + child->height + in.bottom};
        Rect area = intersect(clip, outer);
        if (area.empty()) continue;
        // A fresh copy of the target for each child keeps its clip from carrying over to its
        // siblings.
        raster::Target sub = t;
        raster::setClip(sub, area.left, area.top, area.right, area.bottom);
        drawFrame(child, sub, outer.left, outer.top);
        Rect client = intersect(area, Rect{cx, cy, cx + child->width, cy + child->height});
        if (client.empty()) continue;
        // The frame needed the whole outer area; the clip now shrinks to the client area so that
        // the bitmap and nested children leave the frame intact.
        raster::setClip(sub, client.left, client.top, client.right, client.bottom);
        raster::copyBitmap(sub, &child->surface, 0, 0, child->width, child->height, cx, cy, child->width,
                           child->height);
        composeChildren(child, sub, cx, cy, client);
    }
}

void compose(Window *top, raster::Target &t, const Rect &rect) {
    FrameInsets in = insetsOf(top);
    raster::Target sub = t;
    raster::setClip(sub, rect.left, rect.top, rect.right, rect.bottom);
    drawFrame(top, sub, 0, 0);
    Rect client = intersect(rect, Rect{in.left, in.top, in.left + top->width, in.top + top->height});
    if (client.empty()) return;
    raster::setClip(sub, client.left, client.top, client.right, client.bottom);
    raster::copyBitmap(sub, &top->surface, 0, 0, top->width, top->height, in.left, in.top, top->width, top->height);
    composeChildren(top, sub, in.left, in.top, client);
}

// Child frames are painted as part of their top-level window, so the flags of the whole tree are
// cleared together.
void clearFrameFlags(Window *w) {
    w->frameChanged = false;
    for (Window *child : w->children) clearFrameFlags(child);
}

}  // namespace

void presentTopLevel(Window *top) {
    if (!top->sdl) return;
    FrameInsets in = insetsOf(top);
    Rect rect{0, 0, 0, 0};
    long outerWidth = top->width + in.left + in.right, outerHeight = top->height + in.top + in.bottom;
    if (top->frameChanged) {
        rect = {0, 0, outerWidth, outerHeight};
    } else if (top->changed.width > 0 && top->changed.height > 0) {
        // The changed area is kept in client coordinates, so the insets move it onto the surface:
        // x 10 and width 20 with a left inset of 4 cover 14 to 34. A changed frame takes the full
        // outer rectangle instead.
        rect = {top->changed.x + in.left, top->changed.y + in.top,
                top->changed.x + in.left + top->changed.width, top->changed.y + in.top + top->changed.height};
    }
    // Leaving before the marks are cleared keeps the pending changes of a hidden or minimized
    // window.
    if (!top->shown || top->minimized) return;  // presented in full when shown again
    top->changed = {};
    clearFrameFlags(top);
    if (rect.empty()) return;

    SDL_Surface *surface = SDL_GetWindowSurface(top->sdl);
    if (!surface) return;
    // The surface can differ in size from the tracked window, and drawing past its end would write
    // outside its memory.
    rect = intersect(rect, Rect{0, 0, std::min<long>(outerWidth, surface->w), std::min<long>(outerHeight, surface->h)});
    if (rect.empty()) return;

    bool direct = directFormat(surface);
    std::vector<uint32_t> staging;
    ZTNativeBitmap view;
    bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    if (direct) {
        view = raster::describePixels32(static_cast<uint8_t *>(surface->pixels), surface->w, surface->h, surface->pitch);
    } else {
        // The staging buffer has the size of the whole surface, not of the rectangle, so compose
        // can use the same coordinates in both cases.
        staging.assign(size_t(surface->w) * size_t(surface->h), 0);
        view = raster::describePixels32(reinterpret_cast<uint8_t *>(staging.data()), surface->w, surface->h,
                                        long(surface->w) * 4);
    }
    raster::Target target = raster::targetFor(&view);
    compose(top, target, rect);
    // If the surface has an alpha channel, its bits are set over the composed rectangle to make
    // those pixels opaque.
    if (direct && surface->format->Amask) {
        for (long y = rect.top; y < rect.bottom; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(surface->pixels) + y * surface->pitch);
            for (long x = rect.left; x < rect.right; ++x) row[x] |= surface->format->Amask;
        }
    }
    if (!direct) {
        const uint8_t *from = reinterpret_cast<const uint8_t *>(staging.data()) + (rect.top * surface->w + rect.left) * 4;
        uint8_t *to = static_cast<uint8_t *>(surface->pixels) + rect.top * surface->pitch +
                      rect.left * surface->format->BytesPerPixel;
        // SDL's RGB888 is a 32-bit format with an unused top byte, hence the 4 bytes per pixel in
        // the source offset and pitch.
        SDL_ConvertPixels(int(rect.right - rect.left), int(rect.bottom - rect.top), SDL_PIXELFORMAT_RGB888, from,
                          surface->w * 4, surface->format->format, to, surface->pitch);
    }
    // The surface must be unlocked before SDL is asked to update the window from it.
    if (locked) SDL_UnlockSurface(surface);
    SDL_Rect update{int(rect.left), int(rect.top), int(rect.right - rect.left), int(rect.bottom - rect.top)};
    SDL_UpdateWindowSurfaceRects(top->sdl, &update, 1);
}

void presentWindows() {
    LayerState &s = layer();
    if (!s.running) return;
    // The loop runs over a copy of the list, so changes to the list while presenting do not
    // disturb it. Child windows have no SDL window and are skipped here.
    for (Window *w : std::vector<Window *>(s.windows))
        if (w->sdl && alive(w)) presentTopLevel(w);
}

// x and y are relative to the window's client area, and the colour is returned as 0xRRGGBB. It is
// what was last composed, not what the backing bitmap holds now. On failure the result is false
// and the colour 0.
bool presentedPixel(Window *window, long x, long y, uint32_t *colour) {
    *colour = 0;
    if (!alive(window)) return false;
    Window *top = topLevelOf(window);
    if (!top || !top->sdl) return false;
    long ox = 0, oy = 0;
    clientOriginInTop(window, &ox, &oy);
    SDL_Surface *surface = SDL_GetWindowSurface(top->sdl);
    if (!surface) return false;
    long sx = ox + x, sy = oy + y;
    if (sx < 0 || sy < 0 || sx >= surface->w || sy >= surface->h) return false;
    const uint8_t *at = static_cast<const uint8_t *>(surface->pixels) + sy * surface->pitch +
                        sx * surface->format->BytesPerPixel;
    uint32_t value = 0;
    // Pixels may be smaller than 4 bytes, so just the bytes of this one are copied; reading a full
    // 32-bit value could run past the end of the surface.
    std::memcpy(&value, at, surface->format->BytesPerPixel);
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    *colour = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    return true;
}

}  // namespace zt::platform
