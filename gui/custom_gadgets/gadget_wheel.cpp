// The wheel and keys over the library's own gadgets: these gadgets take no
// keyboard focus, so the one under the pointer hears the keys that move it.
#include "gui/custom_gadgets/custom_gadgets.h"
#include "gui/gadgets/item_internal.h"
#include "gui/value_entry/value_entry.h"

namespace zt::gui {

bool wheelGadget(ZTItem *item, long notches) {
    if (!item || !item->customFunc) return false;
    return cycleWheel(item, notches) || textViewWheel(item, notches);
}

bool keyGadget(ZTItem *item, uint32_t code, uint32_t qualifiers) {
    if (!item || !item->customFunc || (item->flags & ZTIF_Disabled)) return false;
    if (item->customFunc == cycleFunction) {
        if (code == ZTKEY_Up || code == ZTKEY_Down) return cycleWheel(item, code == ZTKEY_Up ? 1 : -1);
        if (code == ZTKEY_Return || code == ZTKEY_Space) return openCycleChoices(item);
        return false;
    }
    if (item->customFunc == textBoxFunction) return textBoxKey(item, code, qualifiers);
    if (item->customFunc == textViewFunction) return textViewKey(item, code, qualifiers);
    if (item->customFunc == splitterFunction) return splitterKey(item, code, qualifiers);
    if (item->customFunc == tabStripFunction) return tabStripKey(item, code, qualifiers);
    return false;
}

}  // namespace zt::gui
