// Time values turned into seconds, frame indexes and field indexes of a clip.
#ifndef ZT_MEDIA_TIME_CONVERSIONS_H
#define ZT_MEDIA_TIME_CONVERSIONS_H

#include <cstdint>

#include "zt_media.h"

namespace zt::media {

// value / rate, or 0 for a rate of exactly 0 (and for a null time).
double TimeToSeconds(const ZTTimeValue *time);
// The clip's frame that holds `time` (counted from the clip's start time),
// with a 1e-7 tolerance toward the next whole number; clamped to 32 bits.
int32_t TimeToFrameIndex(const ZTTimeValue *time, const ZTClip *clip);
// The same for video fields, two per frame.
int32_t TimeToFieldIndex(const ZTTimeValue *time, const ZTClip *clip);

// Rounding of the time and timecode code: add 0.5 (or 1e-7), away from zero,
// then truncate; results saturate at the 32-bit range.
int32_t roundNearest(double value);
int32_t truncateTolerant(double value);
// Whether the rate is the 29.97 drop-frame rate.
bool isDropFrameRate(double rate);

}  // namespace zt::media

#endif
