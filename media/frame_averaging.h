// Frames averaged over a duration (clip flag 2), by frames or by fields.
#ifndef ZT_MEDIA_FRAME_AVERAGING_H
#define ZT_MEDIA_FRAME_AVERAGING_H

#include "media/frame_reader.h"

namespace zt::media {

// Averages the frames (or, with `byFields`, the fields) that the span from
// `time` over `duration` covers, weighted by how much of each it covers. 0 and
// the bitmap filled when the span is shorter than 0.05 frame.
int averageFrames(ZTClip *clip, ZTBitmap *bitmap, const ZTTimeValue &time, const ZTTimeValue &duration,
                  const FrameGeometry &geometry, bool byFields);

}  // namespace zt::media

#endif
