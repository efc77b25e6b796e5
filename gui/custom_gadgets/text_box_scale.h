// The text box's position bar: a pointer x turned into a value and back.
#ifndef ZT_GUI_TEXT_BOX_SCALE_H
#define ZT_GUI_TEXT_BOX_SCALE_H

#include "zt_gui.h"

namespace zt::gui {

// The value at pointer x of a box `width` pixels wide.
double textBoxValueAt(const ZTTextBoxData &box, long x, long width);
// The pixel column that shows a value.
long textBoxPositionOf(const ZTTextBoxData &box, double value, long width);

}  // namespace zt::gui

#endif
