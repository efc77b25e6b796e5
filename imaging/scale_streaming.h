// When a scale's 32-bit output streams past the caches: outputs that would
// take more than half of the last-level cache one processor reaches evict the
// source rows the scale still reads, so their rows are gathered into a buffer
// and written with non-temporal stores, which also spares reading the old
// destination lines.
#ifndef ZT_IMAGING_SCALE_STREAMING_H
#define ZT_IMAGING_SCALE_STREAMING_H

#include <cstdint>

namespace zt::blit {

// True when `bytes` of scaled output are streamed.
bool scaleStreams(uint64_t bytes);

// Outputs above `bytes` stream from now on; 0 returns to half the cache's size.
// For tests, which compare both paths on small bitmaps.
void setScaleStreamingThreshold(uint64_t bytes);

}  // namespace zt::blit

#endif
