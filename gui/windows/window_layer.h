// What palettes, groups and gadgets need of the window layer.
//
// The palette code keeps all records, tags, layout and bookkeeping; everything
// that touches the screen goes through these calls. Coordinates are pixels:
// window positions are client-area positions on the screen (or, for a window
// embedded in another, inside its parent's client area), item and group
// positions are those the layout stored in the records.
//
// The implementation runs over the platform window system, which uses its
// offscreen driver when there is no display, so palettes are built, shown,
// operated and painted the same way with or without one. Layout measures with
// the user-interface fonts in both cases, so a headless layout is the one a
// user sees (the fonts are the ones fontconfig finds, DejaVu Sans where Arial
// is missing).
//
// What the layer calls back into the palette code:
// - zt::windowActivated (palette_activation.h) when a palette window became active;
// - zt::gui::callCustom (item_internal.h) for the mouse, tick, draw and size
//   custom events of gadgets, keeping ZTIF_PointerInside and ZTIF_Hover up to date;
// - zt::gui::raiseEvent for gadget events of native controls (after it stored
//   the new state);
// - ResizePaletteZT when the user resized a window (client size, a floater's
//   height including its tab strip).
#ifndef ZT_GUI_WINDOW_LAYER_H
#define ZT_GUI_WINDOW_LAYER_H

#include "zt_gui.h"

namespace zt::wl {

// ---------------------------------------------------------------------------
// Metrics

enum class UIFont { Standard, Small };

struct FontMetrics {
    int32_t cellHeight;    // the font's line (cell) height
    int32_t aveCharWidth;
    int32_t aveCharHeight;
};

// Metrics of the UI fonts chosen for the main monitor's width.
FontMetrics fontMetrics(UIFont font);
// Width in pixels of one line of UTF-8 text in a UI font.
int32_t textWidth(UIFont font, const char *text);
// Height of a floater's tab strip (chosen with the font).
int32_t tabStripHeight();

struct FrameMetrics {
    int32_t thinBorder;    // modes below 4
    int32_t sizingBorder;  // windows with a sizing frame
    int32_t dialogBorder;  // modes 4 and above
    int32_t caption;       // title bar height
    int32_t smallCaption;  // tool window title bar height; 0 when the platform has none
    int32_t vScrollWidth;
    int32_t hScrollHeight;
};
FrameMetrics frameMetrics();

// The pointer's screen position.
void pointerPosition(long *x, long *y);
// The application's main window record, null when it has none.
ZTWindow *mainWindow();
// The frame's document area (client area) in screen coordinates.
ZTRectT<long> documentArea();

// ---------------------------------------------------------------------------
// Native windows of palette windows. The record carries mode, flags, client
// position and size; the layer keeps nativeWindow.

// Creates the native window for a new window record. False when it cannot.
bool createWindow(ZTWindow *window);
void destroyWindow(ZTWindow *window);
// Moves and sizes the native window to the record's client rectangle,
// recreating it when mode or flags need another window style.
void placeWindow(ZTWindow *window);
void setWindowTitle(ZTWindow *window, const char *title);
void showWindow(ZTWindow *window, bool visible);
// Raises and activates the window. The layer reports the activation back
// through zt::windowActivated (palette_activation.h) when it happened.
void activateWindow(ZTWindow *window);
// Marks a client rectangle (null: all of it) for repainting.
void invalidate(ZTWindow *window, const ZTRectT<long> *rect);
// Repaints a floater window's tab strip after its palettes changed.
void refreshTabStrip(ZTWindow *window);
// Draws the one-pixel highlight frame of a palette in a colour word.
void drawPaletteFrame(ZTPalette *palette, uint32_t colour);

// ---------------------------------------------------------------------------
// Native controls of shown palettes. Controls take their rectangle from the
// item (palette origin + group content + item position) and their look from
// the item's type, flags and state.

void createControl(ZTItem *item);
void destroyControl(ZTItem *item);
void enableControl(ZTItem *item, bool enabled);
// Brings a control without custom function in line with the state (check
// state, entry text, list contents and selection, popup menu).
void updateControl(ZTItem *item);
// Repaints an owner-drawn gadget (its custom function draws on request).
void repaintItem(ZTItem *item);
void createFrame(ZTGroup *group);
void destroyFrame(ZTGroup *group);

// ---------------------------------------------------------------------------
// Event state and loops

// Fills qualifiers, pointer position and movement, tick and pressure pointer.
void fillEvent(ZTEvent *event);
// The qualifier word; with refreshKeys the key state is read first (Caps Lock).
uint32_t qualifiers(bool refreshKeys);
void addQualifiers(uint32_t bits);
uint32_t tickCount();
// Sends a pending pointer-left notification (custom event 111) now.
void flushPendingLeave();
// Runs a nested event loop until endModalLoop is called for this level;
// `focused` (the window that had the keyboard focus before the modal palette
// was shown, or null) then takes the focus back.
void runModalLoop(ZTPalette *palette, ZTWindow *focused);
// The library's window that holds the keyboard focus, or null.
ZTWindow *focusedWindow();
// Ends the innermost modal loop (a modal palette is closing).
void endModalLoop();
// Drops every reference the layer holds to a palette that is being freed
// (hover, capture, focus, pending notifications).
void forgetPalette(ZTPalette *palette);

}  // namespace zt::wl

#endif
