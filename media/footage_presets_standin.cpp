// Footage presets while the preset table is not built: no frame size matches.
// The preset table replaces this file.
#include "media/footage_presets.h"

namespace zt::media {

bool footagePresetFor(long, long, double *, double *) { return false; }

}  // namespace zt::media
