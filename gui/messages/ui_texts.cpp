// Texts named by string id: the loaded string tables (an unknown id reads as
// the empty text).
#include "gui/palettes/palette_internal.h"

namespace zt::gui {

const char *text(unsigned long id) { return GetStringZT(id); }

}  // namespace zt::gui
