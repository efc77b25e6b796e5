#include "gbuffer/column_shuffle.h"

#include <algorithm>

#include "gbuffer/element_ops.h"
#include "platform/processor_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zt::gbuf {

bool ColumnShuffle::vectorised() {
#if defined(__x86_64__)
    return zt::platform::processorFeatures().ssse3;
#else
    return false;
#endif
}

size_t ColumnShuffle::widestStep() {
#if defined(__x86_64__)
    const zt::platform::ProcessorFeatures &has = zt::platform::processorFeatures();
    if (has.avx512vbmi && has.avx512bw) return size_t(64);
    return vectorised() ? size_t(16) : size_t(0);
#else
    return 0;
#endif
}

ColumnShuffle::ColumnShuffle(const int32_t *columns, size_t count, int32_t sourceWidth, size_t elementSize,
                             size_t step)
    : columns_(columns), count_(count), size_(elementSize) {
    step_ = std::min(step ? step : widestStep(), widestStep());
    if (step_ != 64) step_ = step_ ? 16 : 0;
    if (!step_) return;
    const size_t window = step_;
    const size_t total = count * elementSize, sourceBytes = size_t(sourceWidth) * elementSize;
    auto sourceByte = [&](size_t o) { return size_t(columns[o / elementSize]) * elementSize + o % elementSize; };
    size_t o = 0;
    // A step stores `window` bytes and loads as many: both stay inside their rows.
    while (o + window <= total) {
        size_t lo = sourceByte(o), hi = lo, take = 0;
        uint8_t mask[64];
        size_t at[64];
        for (; take < window; ++take) {
            const size_t b = sourceByte(o + take);
            const size_t newLo = std::min(lo, b), newHi = std::max(hi, b);
            if (newHi - newLo >= window) break;
            lo = newLo, hi = newHi;
            at[take] = b;
        }
        if (lo + window > sourceBytes) break;
        for (size_t k = 0; k < window; ++k) mask[k] = k < take ? uint8_t(at[k] - lo) : 0x80;
        base_.push_back(uint32_t(lo));
        at_.push_back(uint32_t(o));
        masks_.insert(masks_.end(), mask, mask + window);
        o += take;
    }
    tailElement_ = o / elementSize;  // a partly done element is done again whole
}

#if defined(__x86_64__)
namespace {

__attribute__((target("ssse3"))) void shuffleSteps(uint8_t *to, const uint8_t *from, const uint32_t *base,
                                                    const uint32_t *at, const uint8_t *masks, size_t steps,
                                                    uintptr_t ahead) {
    for (size_t i = 0; i < steps; ++i) {
        // A step reads less than a line: every other one asks for the line of a row to come.
        if (ahead && (i & 1) == 0) _mm_prefetch(reinterpret_cast<const char *>(ahead + base[i]), _MM_HINT_T1);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + base[i]));
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i *>(masks + 16 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + at[i]), _mm_shuffle_epi8(v, m));
    }
}

// The same over 64 bytes with a whole-register byte permute; the bytes past a
// step's take are rewritten by the steps after it, whatever they hold.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void permuteSteps(uint8_t *to, const uint8_t *from,
                                                                         const uint32_t *base, const uint32_t *at,
                                                                         const uint8_t *masks, size_t steps,
                                                                         uintptr_t ahead) {
    for (size_t i = 0; i < steps; ++i) {
        // The loads move on by at most a line a step: asking for each one's
        // last byte in the row to come asks for every line of it.
        if (ahead) _mm_prefetch(reinterpret_cast<const char *>(ahead + base[i] + 63), _MM_HINT_T0);
        const __m512i v = _mm512_loadu_si512(from + base[i]);
        const __m512i m = _mm512_loadu_si512(masks + 64 * i);
        _mm512_storeu_si512(to + at[i], _mm512_maskz_permutexvar_epi8(~__mmask64(0), m, v));
    }
}

}  // namespace
#endif

void ColumnShuffle::gather(uint8_t *to, const uint8_t *from, const uint8_t *ahead) const {
    size_t first = 0;
#if defined(__x86_64__)
    if (!base_.empty()) {
        if (step_ == 64)
            permuteSteps(to, from, base_.data(), at_.data(), masks_.data(), base_.size(),
                         reinterpret_cast<uintptr_t>(ahead));
        else
            shuffleSteps(to, from, base_.data(), at_.data(), masks_.data(), base_.size(),
                         reinterpret_cast<uintptr_t>(ahead));
        first = tailElement_;
    }
#endif
    gatherElements(to + first * size_, from, columns_ + first, count_ - first, size_);
}

}  // namespace zt::gbuf
