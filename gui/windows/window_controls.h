// The control set inside palette windows: one control host per native
// window, painted with the UI fonts over the window's backing bitmap; the
// popup window of an opened drop-down list; the window system's input handed
// to the controls before the library's own gadget handling.
#ifndef ZT_GUI_WINDOW_CONTROLS_H
#define ZT_GUI_WINDOW_CONTROLS_H

#include "platform/platform.h"
#include "zt_gui.h"

namespace zt::gui {

// The host of the native window an item is shown in, or null; `create`
// makes it on first use.
controls::ControlHost *controlHostOf(const ZTItem *item, bool create);
// The host of a window record (null when it has none yet).
controls::ControlHost *controlHostOf(ZTWindow *window);
// The native window is going away: its controls and their popup go too.
void forgetWindowControls(ZTWindow *window);
void forgetAllWindowControls();

// The item's control rectangle in its native window's client coordinates.
controls::Rect controlRectOf(const ZTItem *item);
// True when a control of the control set paints the item (owner-drawn
// buttons paint their own face; their control draws only the focus).
bool itemHasWindowControl(const ZTItem *item);

// The keyboard focus as a palette's controls appear: the gadget flagged to
// take it, else (modal and popup palettes with automatic focus) the first
// entry that is not disabled. Nothing changes when a control has the focus.
void focusOnOpen(ZTPalette *palette);
// Gives the keyboard focus to the item's control; false when it has none
// (the window's controls then have no focus).
bool focusItem(ZTItem *item);
// The item of a palette whose control has the keyboard focus, or null.
ZTItem *focusedItem(ZTPalette *palette);

// Input. Each returns true when a control took the message; a key taken by a
// control is not passed on as a key event unless the palette is modal.
bool controlsTakeButtonDown(const platform::Message &m);
bool controlsTakeMouseMove(const platform::Message &m);
bool controlsTakeButtonUp(const platform::Message &m);
bool controlsTakeWheel(const platform::Message &m);
bool controlsTakeKey(const platform::Message &m, bool released);
bool controlsTakeCharacter(const platform::Message &m);
void controlsTick(uint32_t now);
void controlsWindowActive(platform::Window *native, bool active);

// Paints the controls of a native window inside rect (client coordinates)
// into the drawing context opened on it; true when the window is an opened
// drop-down list's popup, which this paints whole.
void paintWindowControls(ZTWindow *window, ZTDrawInfo *dc, const ZTRectT<long> &rect);
bool paintControlPopup(platform::Window *native, const ZTRectT<long> &rect);

}  // namespace zt::gui

#endif
