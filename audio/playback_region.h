// The region rule of playback: where a timeline position lands inside the
// playback region, stopping at its end or looping.
#ifndef ZT_AUDIO_PLAYBACK_REGION_H
#define ZT_AUDIO_PLAYBACK_REGION_H

#include <cstdint>

namespace zt::audio {

inline int64_t regionRule(int64_t x, int64_t start, int64_t end, bool loop) {
    int64_t length = end - start;
    if (length < 1) return 0;
    if (!loop) return x >= end ? end - 1 : x < start ? start : x;
    // Whole lengths off at once: the same as stepping a length at a time.
    if (x >= end) x -= ((x - end) / length + 1) * length;
    if (x < start) x += ((start - x - 1) / length + 1) * length;
    return x;
}

}  // namespace zt::audio

#endif
