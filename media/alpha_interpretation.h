// Alpha interpretation on reading: stored frames turned into straight-alpha
// frames by the clip's alpha mode, inversion and premultiplication.
#ifndef ZT_MEDIA_ALPHA_INTERPRETATION_H
#define ZT_MEDIA_ALPHA_INTERPRETATION_H

#include "zt_media.h"

namespace zt::media {

// Interprets the alpha of the 32-bit bitmap's pixels inside `rect` (already
// clipped to the bitmap).
void interpretStoredAlpha(const ZTClip *clip, ZTBitmap *bitmap, const ZTRectT<long> &rect);

}  // namespace zt::media

#endif
