// Sample-rate conversion of interleaved signed 16-bit sound.
#ifndef ZT_PLATFORM_RESAMPLER_H
#define ZT_PLATFORM_RESAMPLER_H

#include <cstddef>
#include <cstdint>

namespace zt::platform {

// Resamples `inFrames` frames of `channels` interleaved samples at `inRate`
// into exactly `outFrames` frames at `outRate`: the resampler's own output,
// cut to length or continued with its last frame. False when the rates or
// channels are unusable or the resampler fails.
bool resampleS16(const int16_t *in, size_t inFrames, int inRate, int16_t *out, size_t outFrames,
                 int outRate, int channels);

}  // namespace zt::platform

#endif
