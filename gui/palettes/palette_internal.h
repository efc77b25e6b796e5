// Internal interface shared by the palette, gadget and layout modules.
#ifndef ZT_GUI_PALETTE_INTERNAL_H
#define ZT_GUI_PALETTE_INTERNAL_H

#include "zt_gui.h"

namespace zt::gui {

// Bits of ZTPalette::state.
enum : uint32_t {
    PS_Ended = 0x1,      // EndPaletteZT ran
    PS_Closing = 0x2,    // being freed: further closes are ignored
};

// Typed walking of library lists.
template <class T>
T *first(List &list) {
    Node *n = list.head;
    return n->succ ? reinterpret_cast<T *>(n) : nullptr;
}
template <class T>
T *next(T *record) {
    Node *n = reinterpret_cast<Node *>(record)->succ;
    return n && n->succ ? reinterpret_cast<T *>(n) : nullptr;
}
template <class T>
T *last(List &list) {
    Node *n = list.tailPred;
    return n->pred ? reinterpret_cast<T *>(n) : nullptr;
}
template <class T>
T *previous(T *record) {
    Node *n = reinterpret_cast<Node *>(record)->pred;
    return n && n->pred ? reinterpret_cast<T *>(n) : nullptr;
}

inline uint16_t paletteId(const ZTPalette *p) { return uint16_t(p->node.id); }
inline uint16_t itemId(const ZTItem *i) { return uint16_t(i->node.id); }
inline uint16_t groupId(const ZTGroup *g) { return uint16_t(g->node.id); }

// ---------------------------------------------------------------------------
// Monitors and metrics

// The monitor chosen at start-up (ZTI_MainMonitor) and its width; a sensible
// desktop when no monitor is known.
const ZTRectT<long> &mainMonitor();
long mainMonitorWidth();
inline int32_t styleMetric(int index) { return ZTEnv->style->metrics[index]; }

// ---------------------------------------------------------------------------
// Palette tree

// Ended outermost palettes that are not displayed yet.
List &builtPalettes();
ZTPalette *outermost(ZTPalette *palette);

// Calls fn for p and then depth-first for its nested palettes; stops and
// returns true as soon as fn does.
template <class F>
bool walkTree(ZTPalette *p, F &&fn) {
    if (fn(p)) return true;
    for (ZTPalette *c = first<ZTPalette>(p->children); c; c = next(c))
        if (walkTree(c, fn)) return true;
    return false;
}

// Every displayed palette: the windows in order, their palettes in list order,
// each followed by its nested palettes.
template <class F>
bool walkDisplayed(F &&fn) {
    for (ZTWindow *w = first<ZTWindow>(ZTEnv->paletteList); w; w = next(w))
        for (ZTPalette *p = first<ZTPalette>(w->palettes); p; p = next(p))
            if (walkTree(p, fn)) return true;
    return false;
}

// Every palette the library holds: displayed, being built, built.
template <class F>
bool walkAll(F &&fn) {
    if (walkDisplayed(fn)) return true;
    if (ZTEnv->buildPalette && walkTree(outermost(ZTEnv->buildPalette), fn)) return true;
    for (ZTPalette *p = first<ZTPalette>(builtPalettes()); p; p = next(p))
        if (walkTree(p, fn)) return true;
    return false;
}

// The palette is displayed (in a window, or nested in one that is).
bool isDisplayed(ZTPalette *palette);
// The palette is held anywhere (displayed, being built or built).
bool isAlive(ZTPalette *palette);
ZTPalette *findAnyById(uint16_t id);
// A floater, or nested inside one.
bool inFloater(ZTPalette *palette);

// ---------------------------------------------------------------------------
// Events

// Delivers an event to the palette's callback, or the application's.
void deliverToPalette(ZTPalette *palette, ZTEvent *event);
// Events 7-12, 26, 27: the palette, then its nested palettes while it lives.
void sendPaletteEvent(ZTPalette *palette, uint16_t kind);
// The same event to this palette only.
void sendOwnEvent(ZTPalette *palette, uint16_t kind);

// ---------------------------------------------------------------------------
// Windows and display

// Margins and gap from the style and the palette's layout tags (embedded
// palettes grow each margin by 1).
void readPaletteSpacing(ZTPalette *palette);
// The frame a window adds around a palette of this mode and flags.
void windowFrame(uint32_t mode, uint32_t flags, int32_t *left, int32_t *top, int32_t *width, int32_t *height);
// Puts a palette into a window (a new one when target is null).
bool putIntoWindow(ZTPalette *palette, ZTWindow *target, bool activate);
// Makes a hosted palette the shown palette of its window.
void showInWindow(ZTPalette *palette);
// Resizes the window to fit its shown palette.
void fitWindow(ZTWindow *window);
// The main window of a program without a frame, when it shows a palette of its own
// (ZTPA_ShareWindow): the palette lies below the menu bar, this many pixels down.
bool hostsInMainWindow(const ZTWindow *window);
long mainWindowTop(const ZTWindow *window);
void updateWindowTitle(ZTWindow *window);
// Destroys a window record and its native window.
void destroyWindowRecord(ZTWindow *window);
// Palette content origins: the palette's own from its position and margins,
// and its nested palettes' from it.
void updateOrigins(ZTPalette *palette);

// Creates or destroys the native controls of a palette and its visible nested palettes.
void createControls(ZTPalette *palette);
void destroyControls(ZTPalette *palette);
void createGroupControls(ZTGroup *group);
// Recreates the controls the last layout moved or resized.
void recreateMovedControls(ZTPalette *palette);
void destroyGroupControls(ZTGroup *group);
// The palette is displayed, not hidden, shown by its window, and so are its parents.
bool isOnScreen(ZTPalette *palette);

// Lays a palette out (requested width and height, -1 natural).
void layoutPalette(ZTPalette *palette, long width, long height);
// Lays out at the requested size, then again at the minimum when smaller.
void layoutAtRequest(ZTPalette *palette);

// Frees a palette and everything it owns (events 12 and 8 first).
void freePalette(ZTPalette *palette);

// The label text shown for a string id.
const char *text(unsigned long id);

}  // namespace zt::gui

#endif
