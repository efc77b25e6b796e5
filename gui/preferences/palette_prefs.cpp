// Palette entries of the window preferences. The preferences file is read and
// written by its own module; until it keeps entries, no palette has one and
// recording has nothing to keep.
#include "gui/preferences/palette_prefs.h"

namespace zt::gui {

bool lookupSavedPalette(const ZTPalette *, SavedPalette *) { return false; }

void recordWindowPositions() {}

}  // namespace zt::gui
