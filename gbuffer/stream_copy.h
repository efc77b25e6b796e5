// Copies for results larger than the last-level cache: stores that bypass
// the cache, so a copy costs no read of the target's old bytes and evicts
// nothing the rest of the pass still reads. A pass chooses it as a whole
// (streamingPays) and holds a StreamFence while it copies.
#ifndef ZT_GBUFFER_STREAM_COPY_H
#define ZT_GBUFFER_STREAM_COPY_H

#include <cstddef>
#include <cstdint>

namespace zt::gbuf {

// True when `bytes` of results cannot stay in the last-level cache anyway.
bool streamingPays(uint64_t bytes);

// Results above `bytes` stream from now on; 0 returns to the cache's size.
// For tests, which compare both paths on small arrays.
void setStreamingThreshold(uint64_t bytes);

// memcpy of n bytes (the blocks do not overlap), streaming when `stream` is set.
void copyBytes(uint8_t *to, const uint8_t *from, size_t n, bool stream);

// Orders the streamed stores before whatever follows, on every way out of a pass.
struct StreamFence {
    bool streamed;
    ~StreamFence();
};

}  // namespace zt::gbuf

#endif
