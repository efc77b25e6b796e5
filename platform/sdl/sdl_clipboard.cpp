// The desktop clipboard through SDL: UTF-8 text, reached while the video
// layer runs (before it starts and after it stops nothing is there).
#include <SDL.h>

#include "platform/controls.h"

namespace zt::controls {

namespace {

bool desktopGet(std::string *text) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return false;
    char *got = SDL_GetClipboardText();
    if (!got) return false;
    *text = got;
    SDL_free(got);
    return true;
}

void desktopSet(const std::string &text) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

const ClipboardFunctions desktopFunctions{desktopGet, desktopSet};

}  // namespace

const ClipboardFunctions *desktopClipboard() { return &desktopFunctions; }

}  // namespace zt::controls
