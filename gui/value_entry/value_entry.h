// Internal interface of the value-entry gadgets (cycle lists and the calculator).
#ifndef ZT_GUI_VALUE_ENTRY_H
#define ZT_GUI_VALUE_ENTRY_H

#include "zt_gui.h"

namespace zt::gui {

// The wheel over a cycle gadget or its open choice list; false for other gadgets.
bool cycleWheel(ZTItem *item, long notches);
// Opens the choice palette of a cycle gadget (as a click does); false for other gadgets.
bool openCycleChoices(ZTItem *item);
// A palette is closing: an open choice palette of it (or the choice palette itself) is let go.
void forgetCycleList(ZTPalette *closing);

}  // namespace zt::gui

#endif
