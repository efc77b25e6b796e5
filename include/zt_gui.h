// GUI: windows and the event loop, palettes, gadgets, layout, menus, messages, dialogs, style pens.
#ifndef ZT_GUI_H
#define ZT_GUI_H

#include "zt_foundation.h"

#endif
