// What palette display needs of the window preferences: a palette's saved
// window, position and size, and recording the windows before one closes.
#ifndef ZT_GUI_PALETTE_PREFS_H
#define ZT_GUI_PALETTE_PREFS_H

#include "gui/preferences/window_prefs.h"
#include "zt_gui.h"

namespace zt::gui {

struct SavedPalette {
    bool hasSize = false;
    long width = -1, height = -1;
    bool hasPosition = false;
    long x = 0, y = 0;          // client position
    bool namesWindow = false;   // the entry names a window the palette was embedded in
    uint16_t windowId = 0;
};

// The saved entry for a palette's preferences name (or title); false when none.
bool lookupSavedPalette(const ZTPalette *palette, SavedPalette *saved);
// Records every window's position into the in-memory preferences.
void recordWindowPositions();
// Marks the entries that no open palette is named by as hidden, the others as not.
void markClosedPalettes();

// The entry of a palette name (ignoring case) and the window entry holding it.
prefs::PaletteEntry *findEntry(const char *name, prefs::WindowEntry **holder);
// Where a window entry's palette comes back: the saved client position and the
// entry's size, moved onto the monitors there are now. Pseudo window entries
// keep their position (it is inside the main window).
ZTRectT<long> restoredPosition(const prefs::WindowEntry *holder, const prefs::PaletteEntry *entry);
// The window holding an open palette named in the entry, or the pseudo window of its id.
ZTWindow *windowOfEntry(const prefs::WindowEntry *holder);
// The union of the monitors the library works with.
ZTRectT<long> screenOfMonitors();
bool mainWindowMaximised();
// The application window's saved outer rectangle, moved onto the monitors there
// are now, and whether it was maximised; false when none was saved.
bool savedAppWindow(ZTRectT<long> *outer, bool *maximised);

}  // namespace zt::gui

#endif
