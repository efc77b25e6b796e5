// Finding palettes: by record, id and title, and the current palette.
#include <cstring>

#include "gui/palettes/palette_internal.h"

namespace zt::gui {

// Looks palettes up by pointer, id or title, and keeps the current palette in ZTEnv. The lookups
// hand a test to walkDisplayed or walkAll, and those that need the palette itself capture it from
// inside the test.
List &builtPalettes() {
    List &list = ZTEnv->builtPalettes;
    // A list without a head has not been set up yet, so it is initialised on first use.
    if (!list.head) NewList(&list);
    return list;
}

ZTPalette *outermost(ZTPalette *palette) {
    while (palette->parent) palette = palette->parent;
    return palette;
}

bool isDisplayed(ZTPalette *palette) {
    if (!palette || !ZTEnv) return false;
    return walkDisplayed([palette](ZTPalette *p) { return p == palette; });
}

// The pointer is compared but not dereferenced here, so callers can ask about a palette that may
// already have been closed.
bool isAlive(ZTPalette *palette) {
    if (!palette || !ZTEnv) return false;
    return walkAll([palette](ZTPalette *p) { return p == palette; });
}

ZTPalette *findAnyById(uint16_t id) {
    ZTPalette *found = nullptr;
    walkAll([&](ZTPalette *p) { return paletteId(p) == id ? (found = p, true) : false; });
    return found;
}

// The test starts with the palette itself and climbs through its parents; null gives false.
bool inFloater(ZTPalette *palette) {
    for (ZTPalette *p = palette; p; p = p->parent)
        if (p->mode == ZTModeFloater) return true;
    return false;
}

}  // namespace zt::gui

using namespace zt::gui;

ZTPalette *FindPaletteZT(ZTPalette *palette) { return isDisplayed(palette) ? palette : nullptr; }

ZTPalette *FindPaletteZT(unsigned short id) {
    if (!ZTEnv) return nullptr;
    ZTPalette *found = nullptr;
    walkDisplayed([&](ZTPalette *p) { return paletteId(p) == id ? (found = p, true) : false; });
    return found;
}

ZTPalette *FindPaletteZT(const char *name) {
    if (!ZTEnv || !name) return nullptr;
    ZTPalette *found = nullptr;
    walkDisplayed([&](ZTPalette *p) {
        return p->node.name && CompareNamesZT(p->node.name, name) == 0 ? (found = p, true) : false;
    });
    return found;
}

int SetCurrentPaletteZT(unsigned short id) {
    if (!ZTEnv) return 0;
    // An id that matches nothing clears the current palette and makes the call return 0.
    ZTEnv->currentPalette = findAnyById(id);
    return ZTEnv->currentPalette != nullptr;
}

int SetCurrentPaletteZT(ZTPalette *palette) {
    if (!ZTEnv) return 0;
    ZTEnv->currentPalette = palette;
    return palette != nullptr;
}

unsigned short GetCurrentPaletteZT(void) {
    // 0 stands for no environment or no current palette.
    return ZTEnv && ZTEnv->currentPalette ? paletteId(ZTEnv->currentPalette) : 0;
}
