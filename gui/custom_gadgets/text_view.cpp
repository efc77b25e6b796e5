// placeholder, filled below
#include "gui/custom_gadgets/custom_gadgets.h"
namespace zt::gui {
bool textViewWheel(ZTItem *, long) { return false; }
}
