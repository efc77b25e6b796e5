// How the window layer ties the library's window records to the platform's
// windows, and where palettes, groups and items lie inside them.
#ifndef ZT_GUI_NATIVE_WINDOWS_H
#define ZT_GUI_NATIVE_WINDOWS_H

#include "platform/platform.h"
#include "zt_gui.h"

namespace zt::gui {

// The platform window of a record (null when it has none) and back.
inline platform::Window *nativeOf(const ZTWindow *window) {
    return window ? reinterpret_cast<platform::Window *>(window->nativeWindow) : nullptr;
}
ZTWindow *recordOf(platform::Window *native);

// The main window: the frame in multi-document mode, else the mode-5 window; null when none.
ZTWindow *mainWindowRecord();
// True while the main window is the multi-document frame.
bool frameMode();
// Makes and shows the main window as the start-up tags ask; false when its record cannot be had.
bool createMainWindow();
void destroyMainWindow();

// Layout measures with the user-interface fonts, with or without a display.
// Tests of the layout arithmetic may ask for a fixed-pitch model of the fonts
// instead (cells a quarter taller than the characters, characters half as
// wide, fixed frame sizes), whose numbers can be worked by hand.
bool modelMetrics();
void setModelMetrics(bool on);

// A window's outermost record: the one that owns a native window (pseudo windows
// inside it add their offsets to *x, *y).
ZTWindow *nativeHost(ZTWindow *window, long *x, long *y);

// Rectangles in the client coordinates of the palette's window.
ZTRectT<long> paletteArea(const ZTPalette *palette);
ZTRectT<long> groupArea(const ZTGroup *group);      // with margins
ZTRectT<long> groupContent(const ZTGroup *group);   // inside the margins
ZTRectT<long> itemArea(const ZTItem *item);

// What lies under a client point of a window: the deepest visible palette,
// its visible group (edges included) and the visible item in it.
ZTPalette *paletteAt(ZTWindow *window, long x, long y);
ZTGroup *groupAt(ZTPalette *palette, long x, long y);
ZTItem *itemAt(ZTGroup *group, long x, long y);

// The item is shown on screen (palette on screen, group and item not hidden).
bool itemOnScreen(const ZTItem *item);

// Desktop position of a window's client area.
void clientOrigin(ZTWindow *window, long *x, long *y);

}  // namespace zt::gui

#endif
