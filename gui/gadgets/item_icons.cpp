// Icons of image items and icon gadgets, by id. The icon cache is not
// available yet: every id is unknown, so items fall back to their text sizes.
#include "gui/gadgets/item_internal.h"

namespace zt::gui {

ZTBitmap *findIcon(uint16_t) { return nullptr; }

}  // namespace zt::gui
