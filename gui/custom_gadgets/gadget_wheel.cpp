// The wheel over the library's own gadgets.
#include "gui/custom_gadgets/custom_gadgets.h"
#include "gui/gadgets/item_internal.h"
#include "gui/value_entry/value_entry.h"

namespace zt::gui {

bool wheelGadget(ZTItem *item, long notches) {
    if (!item || !item->customFunc) return false;
    return cycleWheel(item, notches) || textViewWheel(item, notches);
}

}  // namespace zt::gui
