// Texts named by string id. Until the string tables are loaded every id reads
// as the empty text, which is what an unknown id reads as.
#include "gui/palette_internal.h"

namespace zt::gui {

const char *text(unsigned long) { return ""; }

}  // namespace zt::gui
