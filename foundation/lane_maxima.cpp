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

// The largest of the lanes whose bits are clear in `excluded`.
inline uint16_t maxExcept(const uint16_t *lanes, unsigned excluded) {
    const __m128i bitsLo = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
    const __m128i bitsHi = _mm_setr_epi16(256, 512, 1024, 2048, 4096, 8192, 16384, int16_t(0x8000));
    __m128i ex = _mm_set1_epi16(int16_t(excluded)), zero = _mm_setzero_si128();
    __m128i keepLo = _mm_cmpeq_epi16(_mm_and_si128(ex, bitsLo), zero);
    __m128i keepHi = _mm_cmpeq_epi16(_mm_and_si128(ex, bitsHi), zero);
    __m128i m = maxU16(_mm_and_si128(load(lanes), keepLo), _mm_and_si128(load(lanes + 8), keepHi));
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

inline uint16_t maxExcept(const uint16_t *lanes, unsigned excluded) {
    uint16_t m = 0;
    for (size_t i = 0; i < Lanes; ++i)
        if (!(excluded >> i & 1)) m = std::max(m, lanes[i]);
    return m;
}
#endif

inline unsigned bit(size_t lane) { return 1u << (lane % Lanes); }

// A maximum after lanes below it changed: `was` and `now` are the largest
// changed lane before and after; the rest of the run is read from memory.
inline uint16_t newMax(uint16_t max, bool maxLeft, uint16_t now, const uint16_t *run, unsigned changed) {
    if (now >= max) return now;
    return maxLeft ? std::max(now, maxExcept(run, changed)) : max;
}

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

// Every maximum is computed from lanes read before they are written: a load
// of a run that overlaps a fresh store would wait for the store to reach the
// cache, and with it for every older store, some of them to headers that are
// not in the cache yet.

void LaneMaxima::set(size_t i, uint16_t value) {
    uint16_t was = level_[0][i];
    if (was != value) update(0, i, was, value);
}

void LaneMaxima::replace(size_t cleared, size_t i, uint16_t value) {
    size_t run = i / Lanes;
    if (cleared == i || cleared / Lanes != run) {
        set(cleared, 0);
        set(i, value);
        return;
    }
    // Both lanes share one run: its maximum is found once.
    uint16_t *values = level_[0];
    uint16_t wasCleared = values[cleared], wasSet = values[i];
    unsigned changed = bit(cleared) | bit(i);
    uint16_t *up = levels_ > 1 ? level_[1] + run : &top_;
    uint16_t upWas = *up;
    uint16_t upNow = newMax(upWas, wasCleared == upWas || wasSet == upWas, value, values + run * Lanes, changed);
    values[cleared] = 0;
    values[i] = value;
    if (upNow == upWas || levels_ == 1) {
        *up = upNow;
        return;
    }
    update(1, run, upWas, upNow);
}

// Lane i of `level` goes from `was` (still in memory) to `now`: store it and
// bring the maxima above it up to date.
void LaneMaxima::update(size_t level, size_t i, uint16_t was, uint16_t now) {
    for (; level + 1 < levels_; ++level) {
        size_t run = i / Lanes;
        uint16_t *up = level_[level + 1] + run;
        uint16_t upWas = *up;
        uint16_t upNow = newMax(upWas, was == upWas, now, level_[level] + run * Lanes, bit(i));
        level_[level][i] = now;
        if (upNow == upWas) return;
        was = upWas;
        now = upNow;
        i = run;
    }
    uint16_t topNow = newMax(top_, was == top_, now, level_[levels_ - 1], bit(i));
    level_[levels_ - 1][i] = now;
    top_ = topNow;
}

size_t LaneMaxima::firstAtLeast(uint16_t key) const {
    if (top_ < key) return NoLane;
    size_t i = 0;
    for (size_t l = levels_; l-- > 0;) i = i * Lanes + lowest(atLeast(level_[l] + i * Lanes, key));
    return i;
}

}  // namespace zt
