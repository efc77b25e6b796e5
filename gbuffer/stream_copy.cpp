#include "gbuffer/stream_copy.h"

#include <atomic>
#include <cstring>

#include "platform/processor_caches.h"
#include "platform/processor_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zt::gbuf {

namespace {

#if defined(__x86_64__)
std::atomic<uint64_t> threshold{0};

uint64_t lastLevelCache() {
    static const uint64_t bytes = platform::lastLevelCacheBytes();
    return bytes;
}

bool hasAvx2() { return zt::platform::processorFeatures().avx2; }

// Streamed stores leave only the loads to wait on memory: asking for the
// source a few lines ahead keeps them coming, across page boundaries too.
constexpr size_t PrefetchAhead = 2048;

// The target's whole 32-byte blocks are streamed, its ragged ends copied.
__attribute__((target("avx2"))) void streamAvx2(uint8_t *to, const uint8_t *from, size_t n) {
    const size_t head = (32 - (reinterpret_cast<uintptr_t>(to) & 31)) & 31;
    std::memcpy(to, from, head);
    size_t i = head;
    for (; i + 128 <= n; i += 128) {
        // Only a hint, so the address may lie past the block; it is formed as an integer.
        const uintptr_t ahead = reinterpret_cast<uintptr_t>(from) + i + PrefetchAhead;
        _mm_prefetch(reinterpret_cast<const char *>(ahead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(ahead + 64), _MM_HINT_T0);
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + i + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + i + 64));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + i + 96));
        _mm256_stream_si256(reinterpret_cast<__m256i *>(to + i), a);
        _mm256_stream_si256(reinterpret_cast<__m256i *>(to + i + 32), b);
        _mm256_stream_si256(reinterpret_cast<__m256i *>(to + i + 64), c);
        _mm256_stream_si256(reinterpret_cast<__m256i *>(to + i + 96), d);
    }
    for (; i + 32 <= n; i += 32)
        _mm256_stream_si256(reinterpret_cast<__m256i *>(to + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + i)));
    std::memcpy(to + i, from + i, n - i);
}
#endif

}  // namespace

bool streamingPays(uint64_t bytes) {
#if defined(__x86_64__)
    const uint64_t set = threshold.load(std::memory_order_relaxed);
    return hasAvx2() && bytes > (set ? set : lastLevelCache());
#else
    (void)bytes;
    return false;
#endif
}

void setStreamingThreshold(uint64_t bytes) {
#if defined(__x86_64__)
    threshold.store(bytes, std::memory_order_relaxed);
#else
    (void)bytes;
#endif
}

void copyBytes(uint8_t *to, const uint8_t *from, size_t n, bool stream) {
    if (n == 0) return;  // the blocks may then be null
#if defined(__x86_64__)
    if (stream && n >= 256) {
        streamAvx2(to, from, n);
        return;
    }
#endif
    (void)stream;
    std::memcpy(to, from, n);
}

StreamFence::~StreamFence() {
#if defined(__x86_64__)
    if (streamed) _mm_sfence();
#endif
}

}  // namespace zt::gbuf
