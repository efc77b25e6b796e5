#include "foundation/lane_maxima.h"

#include <algorithm>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zt {

namespace {

constexpr size_t Lanes = 16;

inline size_t lowest(unsigned bits) { return size_t(__builtin_ctz(bits)); }

#if defined(__SSE2__)
inline __m128i load(const uint16_t *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); }

// Bit i is set when lanes[i] >= key.
inline unsigned atLeast(const uint16_t *lanes, uint16_t key) {
    __m128i k = _mm_set1_epi16(int16_t(key)), zero = _mm_setzero_si128();
    // key - lane saturates to 0 exactly where lane >= key
    __m128i lo = _mm_cmpeq_epi16(_mm_subs_epu16(k, load(lanes)), zero);
    __m128i hi = _mm_cmpeq_epi16(_mm_subs_epu16(k, load(lanes + 8)), zero);
    return unsigned(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)));
}

inline __m128i maxU16(__m128i a, __m128i b) { return _mm_adds_epu16(a, _mm_subs_epu16(b, a)); }

inline uint16_t maxOf(const uint16_t *lanes) {
    __m128i m = maxU16(load(lanes), load(lanes + 8));
    m = maxU16(m, _mm_srli_si128(m, 8));
    m = maxU16(m, _mm_srli_si128(m, 4));
    m = maxU16(m, _mm_srli_si128(m, 2));
    return uint16_t(_mm_cvtsi128_si32(m));
}
#else
inline unsigned atLeast(const uint16_t *lanes, uint16_t key) {
    unsigned bits = 0;
    for (size_t i = 0; i < Lanes; ++i) bits |= unsigned(lanes[i] >= key) << i;
    return bits;
}

inline uint16_t maxOf(const uint16_t *lanes) { return *std::max_element(lanes, lanes + Lanes); }
#endif

}  // namespace

bool LaneMaxima::reset(size_t count) {
    size_t sizes[MaxLevels], levels = 0, total = 0;
    do {
        if (levels == MaxLevels) return false;
        count = (count + Lanes - 1) / Lanes * Lanes;
        sizes[levels++] = count;
        total += count;
        count /= Lanes;
    } while (sizes[levels - 1] > Lanes);
    storage_.reset(new (std::nothrow) uint16_t[total]());
    if (!storage_) return false;
    uint16_t *at = storage_.get();
    for (size_t l = 0; l < levels; ++l) {
        level_[l] = at;
        at += sizes[l];
    }
    levels_ = levels;
    top_ = 0;
    return true;
}

void LaneMaxima::set(size_t i, uint16_t value) {
    uint16_t *lane = level_[0] + i;
    uint16_t was = *lane;
    if (was == value) return;
    *lane = value;
    carry(1, i / Lanes, was, value);
}

void LaneMaxima::replace(size_t cleared, size_t i, uint16_t value) {
    size_t parent = i / Lanes;
    if (cleared / Lanes != parent || levels_ == 1) {
        set(cleared, 0);
        set(i, value);
        return;
    }
    // Both lanes share one run: its maximum is found once.
    uint16_t *values = level_[0];
    uint16_t was = values[cleared];
    values[cleared] = 0;
    values[i] = value;
    uint16_t *up = level_[1] + parent;
    uint16_t upWas = *up;
    uint16_t upNow = value >= upWas ? value : was == upWas ? maxOf(values + parent * Lanes) : upWas;
    if (upNow == upWas) return;
    *up = upNow;
    carry(2, parent / Lanes, upWas, upNow);
}

// A lane of level - 1 in run `run` went from `was` to `now`: bring the maxima above it up to date.
void LaneMaxima::carry(size_t level, size_t run, uint16_t was, uint16_t now) {
    for (; level < levels_; ++level, run /= Lanes) {
        uint16_t *up = level_[level] + run;
        uint16_t upWas = *up;
        uint16_t upNow = now >= upWas ? now : was == upWas ? maxOf(level_[level - 1] + run * Lanes) : upWas;
        if (upNow == upWas) return;
        *up = upNow;
        was = upWas;
        now = upNow;
    }
    top_ = now >= top_ ? now : was == top_ ? maxOf(level_[levels_ - 1]) : top_;
}

size_t LaneMaxima::firstAtLeast(uint16_t key) const {
    if (top_ < key) return NoLane;
    size_t i = 0;
    for (size_t l = levels_; l-- > 0;) i = i * Lanes + lowest(atLeast(level_[l] + i * Lanes, key));
    return i;
}

}  // namespace zt
