// What palette display needs of the window preferences: a palette's saved
// window, position and size, and recording the windows before one closes.
#ifndef ZT_GUI_PALETTE_PREFS_H
#define ZT_GUI_PALETTE_PREFS_H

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

}  // namespace zt::gui

#endif
