// Input injected through SDL's event queue, the way the platform delivers it,
// at client coordinates of a window of the layer.
#ifndef ZT_TESTS_PLATFORM_SDL_INJECT_H
#define ZT_TESTS_PLATFORM_SDL_INJECT_H

#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_state.h"

namespace zt::test {

// Surface coordinates of a client point of a (possibly child) window.
inline void surfacePoint(platform::Window *w, long x, long y, int *sx, int *sy, uint32_t *id) {
    long ox = 0, oy = 0;
    platform::clientOriginInTop(w, &ox, &oy);
    *sx = int(ox + x);
    *sy = int(oy + y);
    *id = platform::topLevelOf(w)->sdlId;
}

inline void pushMotion(platform::Window *w, long x, long y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    surfacePoint(w, x, y, &e.motion.x, &e.motion.y, &e.motion.windowID);
    SDL_PushEvent(&e);
}

inline void pushButton(platform::Window *w, long x, long y, bool down, int button = SDL_BUTTON_LEFT, int clicks = 1) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = uint8_t(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = uint8_t(clicks);
    surfacePoint(w, x, y, &e.button.x, &e.button.y, &e.button.windowID);
    SDL_PushEvent(&e);
}

inline void pushClick(platform::Window *w, long x, long y, int button = SDL_BUTTON_LEFT) {
    pushMotion(w, x, y);
    pushButton(w, x, y, true, button);
    pushButton(w, x, y, false, button);
}

// Wheel notches (up positive) at the pointer's last position.
inline void pushWheel(platform::Window *w, int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = w ? platform::topLevelOf(w)->sdlId : 0;
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

inline void pushKey(platform::Window *w, SDL_Keycode sym, uint16_t mod, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = w ? platform::topLevelOf(w)->sdlId : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

inline void pushText(platform::Window *w, const char *text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = w ? platform::topLevelOf(w)->sdlId : 0;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

// Runs headless whatever the environment says.
inline void forgetDisplay() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}

}  // namespace zt::test

#endif
