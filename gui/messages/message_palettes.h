// Message palettes: modal palettes built on the fly from a formatted text with
// one or two buttons, or with a scrolling text area.
#ifndef ZT_GUI_MESSAGES_MESSAGE_PALETTES_H
#define ZT_GUI_MESSAGES_MESSAGE_PALETTES_H

#include "zt_gui.h"

namespace zt::messages {

// Shows `text` with button 1 and, when button2 is not null, button 2; returns
// 1 for button 1 (Return, keypad Enter, "o"), 0 for button 2 (Escape, "c").
// Follows the error mode. Without a display and with no input waiting once
// the palette is shown, the text goes to standard error and the answer is 0
// for a question, 1 for a message; off the GUI thread likewise.
int ask(const char *button1, const char *button2, const char *text);
// A message with heading lines above a scrolling text area.
void scrollMessage(const char *heading, const char *text);

// Called with each message palette once it is on screen and its loop runs,
// before it waits for input (tests give their input here); null removes it.
using ShownHook = void (*)(ZTPalette *palette);
void setShownHook(ShownHook hook);

// Ids of the message palettes' items.
enum : unsigned short {
    FirstButtonId = 1,
    SecondButtonId = 2,
    SpacerId = 3,
    TextAreaId = 1000,
    TextScrollerId = 1001,
};
constexpr unsigned short MessagePaletteBase = 32600;

}  // namespace zt::messages

#endif
