// Time values: seconds, frame and field indexes, and the rounding rules the
// media code shares.
#include <cmath>

#include "media/time_conversions.h"

namespace zt::media {

namespace {

// Only NaN differs from itself, and it becomes 0. The limits are tested before the cast, because
// converting a double outside the integer's range is undefined.
int32_t saturate(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return int32_t(value);
}

// At 25 frames per second, a time 2 seconds after the clip's start gives frame 50, or field 100
// with `perFrame` 2.
int32_t indexAt(const ZTTimeValue *time, const ZTClip *clip, double perFrame) {
    if (!clip) return 0;
    double d = (TimeToSeconds(time) - TimeToSeconds(&clip->startTime)) * clip->frameRate * perFrame;
    return truncateTolerant(d);
}

}  // namespace

double TimeToSeconds(const ZTTimeValue *time) {
    if (!time || time->rate == 0.0) return 0.0;
    return time->value / time->rate;
}

int32_t TimeToFrameIndex(const ZTTimeValue *time, const ZTClip *clip) { return indexAt(time, clip, 1.0); }

int32_t TimeToFieldIndex(const ZTTimeValue *time, const ZTClip *clip) { return indexAt(time, clip, 2.0); }

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t roundNearest(double value) { return saturate(value >= 0 ? value + 0.5 : value - 0.5); }

// Absorbs division error, so 2.99999999 counts as 3 while 2.9 stays 2.
int32_t truncateTolerant(double value) { return saturate(value >= 0 ? value + 1e-7 : value - 1e-7); }

bool isDropFrameRate(double rate) { return roundNearest(rate) == 30 && std::fabs(rate - 29.97) < 0.0001; }

}  // namespace zt::media
