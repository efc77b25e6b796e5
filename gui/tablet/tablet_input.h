// Pen pressure and the eraser bit: a tablet context for each document and
// application window, and the queued pen packets read just before events are
// delivered in such a window.
#ifndef ZT_GUI_TABLET_INPUT_H
#define ZT_GUI_TABLET_INPUT_H

#include "zt_gui.h"

namespace zt::gui::tablet {

// Opens the window's context when it is a document or application window.
void openContext(ZTWindow *window);
void closeContext(ZTWindow *window);
// Reads the packets of the context of the window (or of the window holding
// it) into the pressure word and qualifier bit 0x8000.
void readPackets(ZTWindow *window);
// The pen entered (nonzero) or left (0) a context.
void proximity(unsigned lowWord);
// Releases the tablet interface and forgets what was learnt of it.
void unload();

}  // namespace zt::gui::tablet

#endif
