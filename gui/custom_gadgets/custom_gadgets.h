// Internal interface of the library's custom gadgets: label, text box, text
// view, splitter and the floater's tab strip.
#ifndef ZT_GUI_CUSTOM_GADGETS_H
#define ZT_GUI_CUSTOM_GADGETS_H

#include "zt_gui.h"

namespace zt::gui {

int textBoxFunction(ZTCustomEvent *event);
int textViewFunction(ZTCustomEvent *event);
int splitterFunction(ZTCustomEvent *event);

// The wheel over a text view scrolls it; false for other gadgets.
bool textViewWheel(ZTItem *item, long notches);

}  // namespace zt::gui

#endif
