// Starting and stopping SDL's video layer, and the display layout.
#include <algorithm>
#include <cstdlib>

#include "platform/fonts.h"
#include "platform/sdl/sdl_state.h"

namespace zt::platform {

// Starts and stops SDL's video subsystem and describes the displays. The functions share the one
// LayerState returned here, a local static built on the first call. startWindowSystem tries the
// display named in the environment, falls back to the offscreen driver, and then fills in driver,
// pointer and event state. stopWindowSystem destroys the windows before it shuts down what they
// rely on. The display queries choose between a configured headless layout, SDL's answer and fixed
// defaults, so they also work before the start.
LayerState &layer() {
    static LayerState state;
    return state;
}

namespace {

// A variable that is set but empty counts as absent, so DISPLAY="" alone gives false.
bool haveDisplay() {
    const char *x11 = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

bool startWindowSystem() {
    LayerState &s = layer();
    // Starts are not counted: a repeated call succeeds without effect, and a single
    // stopWindowSystem ends them all.
    if (s.running) return true;
    // The hints come before SDL_InitSubSystem because SDL reads some of them only while it
    // initialises.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A desktop application leaves the screen saver to the user.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    bool headless = !haveDisplay();
    // A display named in the environment that cannot be opened falls back to running headless.
    if (!headless) {
        keepX11ErrorsNonFatal();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) headless = true;
    }
    if (headless) {
        // Override priority is needed to win over an SDL_VIDEODRIVER environment variable. The
        // hint is reset whether or not the start succeeds, so it does not pin a later start to
        // this driver.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        int failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (failed != 0) return false;
    }
    s.running = true;
    const char *driver = SDL_GetCurrentVideoDriver();
    s.driver = driver ? driver : "";
    // A driver chosen through SDL_VIDEODRIVER may show nothing although a display is named.
    s.headless = headless || s.driver == "offscreen" || s.driver == "dummy";
    if (s.driver == "x11") keepX11ErrorsNonFatal();
    s.wakeEvent = SDL_RegisterEvents(1);
    s.pointerShown = true;
    s.buttons = 0;
    s.modifiers = 0;
    if (!s.headless) {
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        s.pointerX = x;
        s.pointerY = y;
    } else {
        s.pointerX = s.pointerY = 0;
    }
    SDL_StartTextInput();
    startCursors();
    startMessageQueue();
    return true;
}

void stopWindowSystem() {
    LayerState &s = layer();
    if (!s.running) return;
    // Top-level windows take their children with them.
    while (!s.windows.empty()) {
        // The last entry may be a child, so its top-level window is destroyed instead. Each pass
        // removes at least that window, which ends the loop.
        Window *w = s.windows.back();
        destroyWindow(topLevelOf(w));
    }
    stopMessageQueue();
    stopCursors();
    if (s.frameFont) {
        fonts::closeUIFont(s.frameFont);
        s.frameFont = nullptr;
        fonts::releaseFontLibrary();
    }
    SDL_StopTextInput();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.running = false;
    s.active = s.hover = s.capture = s.pressed = s.dragWindow = nullptr;
    // Border sizes measured in this session must not leak into frameInsets after a restart.
    s.wmBorderLeft = s.wmBorderTop = s.wmBorderRight = s.wmBorderBottom = 0;
}

bool windowSystemRunning() { return layer().running; }
bool windowSystemHeadless() { return layer().headless; }
const char *windowSystemDriver() { return layer().driver.c_str(); }

// ---------------------------------------------------------------------------
// Displays

void setHeadlessDisplays(const ZTRectT<long> *bounds, int count, int bitsPerPixel) {
    LayerState &s = layer();
    s.headlessDisplays.clear();
    // The rectangles are copied. A null pointer or a count of zero or less leaves the list empty,
    // which switches the layout off.
    if (bounds && count > 0) s.headlessDisplays.assign(bounds, bounds + count);
    s.headlessDepth = bitsPerPixel;
}

namespace {

// The configured layout also answers before the start, but is ignored while a real display is in
// use.
bool useHeadlessLayout() {
    LayerState &s = layer();
    return (s.headless || !s.running) && !s.headlessDisplays.empty();
}

}  // namespace

int displayCount() {
    if (useHeadlessLayout()) return int(layer().headlessDisplays.size());
    if (!layer().running) return 1;
    // SDL returns a negative number on failure, so callers are still told of one display, which
    // displayBounds can describe.
    return std::max(1, SDL_GetNumVideoDisplays());
}

bool displayBounds(int index, ZTRectT<long> *bounds) {
    if (!bounds) return false;
    if (useHeadlessLayout()) {
        const auto &list = layer().headlessDisplays;
        if (index < 0 || size_t(index) >= list.size()) return false;
        *bounds = list[size_t(index)];
        return true;
    }
    SDL_Rect r;
    if (!layer().running || SDL_GetDisplayBounds(index, &r) != 0) {
        // Only display 0 has a fallback size. Any other index fails and leaves the caller's
        // rectangle untouched.
        if (index != 0) return false;
        *bounds = {0, 0, 1024, 768};
        return true;
    }
    *bounds = {r.x, r.y, r.w, r.h};
    return true;
}

bool displayUsableBounds(int index, ZTRectT<long> *bounds) {
    // The full bounds are stored first and remain the answer when no usable area can be had.
    if (!displayBounds(index, bounds)) return false;
    SDL_Rect r;
    if (useHeadlessLayout() || !layer().running || SDL_GetDisplayUsableBounds(index, &r) != 0 || r.w <= 0 ||
        r.h <= 0)
        return true;
    *bounds = {r.x, r.y, r.w, r.h};
    return true;
}

void desktopBounds(ZTRectT<long> *bounds) {
    long left = 0, top = 0, right = 0, bottom = 0;
    int n = displayCount();
    for (int i = 0; i < n; ++i) {
        ZTRectT<long> r;
        if (!displayBounds(i, &r)) continue;
        // The first display sets the edges outright; merging it with the initial zeros would
        // stretch a layout that does not touch the origin. Displays {0, 0, 1920, 1080} and {-1280,
        // 0, 1280, 1024} give {-1280, 0, 3200, 1080}.
        if (i == 0) {
            left = r.x, top = r.y, right = r.x + r.width, bottom = r.y + r.height;
            continue;
        }
        left = std::min(left, r.x);
        top = std::min(top, r.y);
        right = std::max(right, r.x + r.width);
        bottom = std::max(bottom, r.y + r.height);
    }
    *bounds = {left, top, right - left, bottom - top};
}

int displayBitsPerPixel() {
    if (useHeadlessLayout() && layer().headlessDepth > 0) return layer().headlessDepth;
    SDL_DisplayMode mode;
    if (!layer().running || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
    // Whole storage bytes are counted, so a format with 24 colour bits in 4 bytes reports 32.
    int bytes = SDL_BYTESPERPIXEL(mode.format);
    return bytes > 0 ? bytes * 8 : 32;
}

}  // namespace zt::platform
