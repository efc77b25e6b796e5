// What clip opening asks of the footage presets.
#ifndef ZT_MEDIA_FOOTAGE_PRESETS_H
#define ZT_MEDIA_FOOTAGE_PRESETS_H

namespace zt::media {

// The preset for a frame size: true with its rate and pixel aspect when one matches.
bool footagePresetFor(long width, long height, double *frameRate, double *pixelAspect);

}  // namespace zt::media

#endif
