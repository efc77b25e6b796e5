#include "gbuffer/column_shuffle.h"

#include <algorithm>

#include "gbuffer/element_ops.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zt::gbuf {

bool ColumnShuffle::vectorised() {
#if defined(__x86_64__)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
#else
    return false;
#endif
}

ColumnShuffle::ColumnShuffle(const int32_t *columns, size_t count, int32_t sourceWidth, size_t elementSize)
    : columns_(columns), count_(count), size_(elementSize) {
    if (!vectorised()) return;
    const size_t total = count * elementSize, sourceBytes = size_t(sourceWidth) * elementSize;
    auto sourceByte = [&](size_t o) { return size_t(columns[o / elementSize]) * elementSize + o % elementSize; };
    size_t o = 0;
    // A step stores 16 bytes and loads 16: both stay inside their rows.
    while (o + 16 <= total) {
        size_t lo = sourceByte(o), hi = lo, take = 0;
        uint8_t mask[16];
        size_t at[16];
        for (; take < 16; ++take) {
            const size_t b = sourceByte(o + take);
            const size_t newLo = std::min(lo, b), newHi = std::max(hi, b);
            if (newHi - newLo >= 16) break;
            lo = newLo, hi = newHi;
            at[take] = b;
        }
        if (lo + 16 > sourceBytes) break;
        for (size_t k = 0; k < 16; ++k) mask[k] = k < take ? uint8_t(at[k] - lo) : 0x80;
        base_.push_back(uint32_t(lo));
        at_.push_back(uint32_t(o));
        masks_.insert(masks_.end(), mask, mask + 16);
        o += take;
    }
    tailElement_ = o / elementSize;  // a partly done element is done again whole
}

#if defined(__x86_64__)
namespace {

__attribute__((target("ssse3"))) void shuffleSteps(uint8_t *to, const uint8_t *from, const uint32_t *base,
                                                    const uint32_t *at, const uint8_t *masks, size_t steps) {
    for (size_t i = 0; i < steps; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + base[i]));
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i *>(masks + 16 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + at[i]), _mm_shuffle_epi8(v, m));
    }
}

}  // namespace
#endif

void ColumnShuffle::gather(uint8_t *to, const uint8_t *from) const {
    size_t first = 0;
#if defined(__x86_64__)
    if (!base_.empty()) {
        shuffleSteps(to, from, base_.data(), at_.data(), masks_.data(), base_.size());
        first = tailElement_;
    }
#endif
    gatherElements(to + first * size_, from, columns_ + first, count_ - first, size_);
}

}  // namespace zt::gbuf
