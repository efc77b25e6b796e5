#include "gbuffer/layer_counts.h"
#include "platform/processor_features.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zt::gbuf {
namespace {

LayerCounts countPlain(const uint16_t *lows, const uint16_t *highs, size_t n, uint16_t *entries, uint64_t *layered,
                       size_t from, uint64_t total) {
    bool decreasing = false;
    // A word of bits is built in a register and stored once, so no column
    // waits on the one before it through memory.
    for (size_t i = from; i < n;) {
        uint64_t bits = 0;
        const size_t end = std::min(n, i + 64);
        for (size_t bit = 0; i < end; ++i, ++bit) {
            const uint32_t lo = lows[i], hi = highs[i];
            decreasing |= hi < lo;
            bits |= uint64_t(hi > lo) << bit;
            total += hi - lo;  // wrong only where entries decrease, which the caller refuses
            entries[i + 1] = static_cast<uint16_t>(total);
        }
        layered[(end - 1) / 64] = bits;
    }
    return {total, decreasing};
}

#if defined(__x86_64__)
bool hasWideLanes() {
    const zt::platform::ProcessorFeatures &has = zt::platform::processorFeatures();
    return has.avx512f && has.avx512bw;
}

// The sum of sixteen unsigned 32-bit lanes.
__attribute__((target("avx512f"))) uint64_t wideSum(__m512i lanes) {
    alignas(64) uint32_t parts[16];
    _mm512_store_si512(parts, lanes);
    uint64_t sum = 0;
    for (uint32_t part : parts) sum += part;
    return sum;
}

// 32 pixels a register: counts, their running sums within the register in
// five shifted adds, plus the sum carried from the registers before.
__attribute__((target("avx512f,avx512bw"))) size_t countWide(const uint16_t *lows, const uint16_t *highs, size_t n,
                                                              uint16_t *entries, uint64_t *layered, uint64_t &total,
                                                              bool &decreasing) {
    __m512i shifts[5];
    __mmask32 keeps[5];
    alignas(64) uint16_t lanes[32];
    for (int s = 0; s < 5; ++s) {
        const int by = 1 << s;
        for (int j = 0; j < 32; ++j) lanes[j] = uint16_t(j >= by ? j - by : 0);
        shifts[s] = _mm512_load_si512(lanes);
        keeps[s] = __mmask32(~uint32_t(0) << by);
    }
    const __m512i last = _mm512_set1_epi16(31), low16 = _mm512_set1_epi32(0xFFFF);
    __m512i carry = _mm512_setzero_si512();
    // The exact total in 32-bit lanes, each taking four counts below 2^16 a
    // word: emptied into the 64-bit total long before a lane could overflow.
    __m512i sums = _mm512_setzero_si512();
    uint64_t sum = 0;
    __mmask32 down = 0;
    size_t i = 0, words = 0;
    for (; i + 64 <= n; i += 64) {
        uint64_t bits = 0;
        for (size_t half = 0; half < 2; ++half) {
            const size_t at = i + 32 * half;
            const __m512i lo = _mm512_loadu_si512(lows + at), hi = _mm512_loadu_si512(highs + at);
            down |= _mm512_cmplt_epu16_mask(hi, lo);
            bits |= uint64_t(_mm512_cmpgt_epu16_mask(hi, lo)) << (32 * half);
            __m512i x = _mm512_sub_epi16(hi, lo);
            sums = _mm512_add_epi32(sums, _mm512_add_epi32(_mm512_and_si512(x, low16), _mm512_maskz_srli_epi32(__mmask16(0xFFFF), x, 16)));
            for (int s = 0; s < 5; ++s) x = _mm512_add_epi16(x, _mm512_maskz_permutexvar_epi16(keeps[s], shifts[s], x));
            x = _mm512_add_epi16(x, carry);
            _mm512_storeu_si512(entries + at + 1, x);
            carry = _mm512_permutexvar_epi16(last, x);
        }
        layered[i / 64] = bits;
        if (++words == 4096) {
            sum += wideSum(sums);
            sums = _mm512_setzero_si512();
            words = 0;
        }
    }
    sum += wideSum(sums);
    total = sum;
    decreasing = down != 0;
    return i;
}
#endif

}  // namespace

LayerCounts countLayers(const uint16_t *lows, const uint16_t *highs, size_t n, uint16_t *entries, uint64_t *layered,
                        bool vector) {
    entries[0] = 0;
    size_t done = 0;
    uint64_t total = 0;
    bool decreasing = false;
#if defined(__x86_64__)
    if (vector && hasWideLanes()) done = countWide(lows, highs, n, entries, layered, total, decreasing);
#else
    (void)vector;
#endif
    const LayerCounts rest = countPlain(lows, highs, n, entries, layered, done, total);
    return {rest.total, decreasing || rest.decreasing};
}

}  // namespace zt::gbuf
