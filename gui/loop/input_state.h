// The event loop's view of the user's input: the qualifier word, the pointer
// and its movement, the tick count, the gadgets that hold the pointer, a key
// waiting for its character; and the dispatch of one window-system message.
#ifndef ZT_GUI_INPUT_STATE_H
#define ZT_GUI_INPUT_STATE_H

#include <cstdint>

#include "platform/platform.h"
#include "zt_gui.h"

namespace zt::gui {

struct InputState {
    uint32_t qualifiers = 0;
    uint32_t ticks = 0;
    long pointerX = 0, pointerY = 0;  // desktop; the virtual position while moving without limit
    long dx = 0, dy = 0;              // movement of the last mouse move
    long movedSum = 0;                // absolute movement since the last press
    uint16_t pressure = 65535;        // no pen in proximity
    ZTItem *hover = nullptr;          // custom gadget the pointer is over (no capture)
    ZTItem *captured = nullptr;       // gadget holding the mouse since its press
    ZTItem *pendingLeave = nullptr;   // gadget owed its pointer-left notification
    uint16_t cursorId = 0;            // cursor chosen by the last move
    // A character key waits for the character it types.
    bool keyPending = false;
    uint32_t pendingCode = 0;
    bool pendingRepeat = false;
    uint32_t pendingModifiers = 0;
    uint32_t keyInControls = 0;       // key code a native control is taking right now, else 0
    bool controlTookKey = false;      // the last key went to a control (modal palettes hear it too)
    uint32_t maxModalTicks = UINT32_MAX;  // ticks a modal loop waits before it gives up (tests)
};

InputState &input();
void resetInput();

// Bits that live for one event only (0x8, 0x10, 0x20, 0x2000, 0x4000).
constexpr uint32_t OneEventQualifiers = 0x8 | 0x10 | 0x20 | 0x2000 | 0x4000;

// Translates and routes one message of the window system.
void dispatch(const platform::Message &message);
// Delivers the moves held in the mouse queue.
void deliverMouseQueue();
// A window record is going away: forget the input that refers to it.
void forgetWindowInput(ZTWindow *window);
// Shows the cursor of a cursor id (the hourglass while busy).
void applyCursor(uint16_t id);
void releaseCursors();
// Paints a window's invalid rectangle: background, palettes, groups, items.
void paintWindow(platform::Window *native, const ZTRectT<long> &rect);
// Shows the main window once the start-up made it.
void showMainWindow();
// Disables every window but the one of the palette (null: enables all) and
// restores their look, for modal palettes opening and closing.
void setModalWindow(ZTPalette *modal);

}  // namespace zt::gui

#endif
