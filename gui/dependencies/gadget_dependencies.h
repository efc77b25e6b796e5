// The dependency rules attached to gadgets: evaluated after a state change,
// cleared when the palette closes.
#ifndef ZT_GUI_GADGET_DEPENDENCIES_H
#define ZT_GUI_GADGET_DEPENDENCIES_H

#include "zt_gui.h"

namespace zt::gui {

void evaluateDependencies(ZTItem *item);
void clearDependencies(ZTItem *item);

}  // namespace zt::gui

#endif
