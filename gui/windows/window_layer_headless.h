// Inspection and control of the window layer, for tests and tools that run
// palettes without a display.
#ifndef ZT_GUI_WINDOW_LAYER_HEADLESS_H
#define ZT_GUI_WINDOW_LAYER_HEADLESS_H

#include "zt_gui.h"

namespace zt::headless {

// Puts the pointer at a screen position (chooses the monitor palettes open on).
void setPointer(long x, long y);
void setQualifiers(uint32_t bits);
// Native windows and controls that exist now.
long nativeWindowCount();
long nativeControlCount();
bool windowVisible(ZTWindow *window);
bool windowActive(ZTWindow *window);
const char *windowTitle(ZTWindow *window);
// The native window's client rectangle as last placed.
ZTRectT<long> windowRect(ZTWindow *window);
// Ticks a modal loop hands out before it gives up waiting for the palette to close.
void setMaxModalTicks(uint32_t ticks);

}  // namespace zt::headless

#endif
