// 3:2 pulldown: the clip's rates and frame count under a cadence phase, and
// film frames read from, written to and replaced in the stored video frames.
#ifndef ZT_MEDIA_PULLDOWN_H
#define ZT_MEDIA_PULLDOWN_H

#include <cstdint>

#include "zt_media.h"

namespace zt::media {

// Recomputes frameRate, fileRate and frameCount after `pulldown` changed;
// `rateGiven` says whether the caller set frameRate along with it.
void applyPulldownRates(ZTClip *clip, bool rateGiven);

// The stored frames of film frame f: for cadence step k < 3 one frame s, for
// k = 3 the fields of s and s + 1.
struct FilmFramePlace {
    int32_t step;   // k
    int32_t first;  // s
};
FilmFramePlace filmFramePlace(const ZTClip *clip, int32_t filmFrame);

// Reads film frame `filmFrame` through the cadence with the frame reader's
// mode and geometry. Result as the frame reader's.
int readFilmFrame(ZTClip *clip, int32_t filmFrame, ZTBitmap *bitmap, int mode, int32_t x, int32_t y,
                  int32_t width, int32_t height);

// Writes a film frame through the cadence (AddFrameZT with pulldown set).
int writeFilmFrame(ZTClip *clip, ZTBitmap *bitmap, ZTTimeValue *time, TagItem *tags);

// Replaces a film frame by scratch frames of the stored frames it occupies.
int modifyFilmFrame(ZTClip *clip, ZTBitmap *bitmap, int32_t filmFrame);

}  // namespace zt::media

#endif
