// Activation bookkeeping the window layer calls when a palette window became
// the active window.
#ifndef ZT_GUI_PALETTE_ACTIVATION_H
#define ZT_GUI_PALETTE_ACTIVATION_H

#include "zt_gui.h"

namespace zt {

// Sends the activation events for the window's shown palette.
void windowActivated(ZTWindow *window);

}  // namespace zt

#endif
