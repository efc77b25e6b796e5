// AVX2 kernels: eight pixels per step. The scale gathers use permutes within a
// window of source pixels: hardware gathers are slower than plain loads on many
// processors.
// Compiled for AVX2 function by function (the pragmas below), and only chosen on
// processors that report AVX2. Results equal the per-pixel rules of blit_kernels.h.
#include <algorithm>

#include "imaging/blit_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace zt::blit {
namespace {

// Bytes ahead of the current pixels that the blend asks the caches for.
constexpr size_t PrefetchAhead = 512;

inline __m256i load(const uint8_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
inline void store(uint8_t *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }

inline __m256i bswap32(__m256i x) {
    const __m256i order = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,  //
                                           3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    return _mm256_shuffle_epi8(x, order);
}

// Each pixel's alpha (its low byte) in all four bytes.
inline __m256i spreadAlpha(__m256i s) {
    const __m256i order = _mm256_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12,  //
                                           0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12);
    return _mm256_shuffle_epi8(s, order);
}

inline __m256i withFourthOf(__m256i colour, __m256i d) {
    return _mm256_blendv_epi8(colour, d, _mm256_set1_epi32(int(FourthByte)));
}

// (s x a + under x (255 - a)) >> 8 on words.
inline __m256i mix(__m256i s, __m256i under, __m256i a) {
    __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(under, ia)), 8);
}

// blendChannel on every byte of eight pixels: native-order source, under, alpha.
inline __m256i mixBytes(__m256i sBgr, __m256i under, __m256i alpha) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo = mix(_mm256_unpacklo_epi8(sBgr, zero), _mm256_unpacklo_epi8(under, zero),
                     _mm256_unpacklo_epi8(alpha, zero));
    __m256i hi = mix(_mm256_unpackhi_epi8(sBgr, zero), _mm256_unpackhi_epi8(under, zero),
                     _mm256_unpackhi_epi8(alpha, zero));
    return _mm256_packus_epi16(lo, hi);
}

void softToNativeRow(const uint8_t *src, uint8_t *dst, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) store(dst + 4 * i, withFourthOf(bswap32(load(src + 4 * i)), load(dst + 4 * i)));
    for (; i < n; ++i) storePixel(dst + 4 * i, softToNative(loadPixel(src + 4 * i), loadPixel(dst + 4 * i)));
}

void nativeToSoftRow(const uint8_t *src, uint8_t *dst, size_t n) {
    size_t i = 0;
    const __m256i opaque = _mm256_set1_epi32(0xFF);
    for (; i + 8 <= n; i += 8) store(dst + 4 * i, _mm256_or_si256(bswap32(load(src + 4 * i)), opaque));
    for (; i < n; ++i) storePixel(dst + 4 * i, nativeToSoft(loadPixel(src + 4 * i)));
}

void keepFourthRow(const uint8_t *src, uint8_t *dst, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) store(dst + 4 * i, withFourthOf(load(src + 4 * i), load(dst + 4 * i)));
    for (; i < n; ++i) storePixel(dst + 4 * i, keepFourth(loadPixel(src + 4 * i), loadPixel(dst + 4 * i)));
}

// Each channel is blended in the low byte of a 16-bit lane beside the matching
// channel of the destination: lanes (blue, red) and (green, -) per pixel, so
// the source needs one byte shuffle per lane set instead of a reversal and
// widening. An alpha of 0 takes 256 as its complement, which gives the
// destination as it is: (0 x s + under x 256) >> 8.
inline __m256i blend8(__m256i s, __m256i d, __m256i &transparent) {
    const __m256i blueRed = _mm256_setr_epi8(3, -1, 1, -1, 7, -1, 5, -1, 11, -1, 9, -1, 15, -1, 13, -1,  //
                                             3, -1, 1, -1, 7, -1, 5, -1, 11, -1, 9, -1, 15, -1, 13, -1);
    const __m256i green = _mm256_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1,  //
                                           2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1);
    const __m256i alpha = _mm256_setr_epi8(0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1,  //
                                           0, -1, 0, -1, 4, -1, 4, -1, 8, -1, 8, -1, 12, -1, 12, -1);
    __m256i a = _mm256_shuffle_epi8(s, alpha);
    transparent = _mm256_cmpeq_epi16(a, _mm256_setzero_si256());
    __m256i ia = _mm256_sub_epi16(_mm256_sub_epi16(_mm256_set1_epi16(255), a), transparent);
    __m256i br = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_shuffle_epi8(s, blueRed), a),
                                  _mm256_mullo_epi16(_mm256_and_si256(d, _mm256_set1_epi32(0x00FF00FF)), ia));
    __m256i g = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_shuffle_epi8(s, green), a),
                                 _mm256_mullo_epi16(_mm256_srli_epi16(d, 8), ia));
    // Green from the second lane set, the fourth byte from the destination.
    __m256i gx = _mm256_and_si256(_mm256_blend_epi16(g, d, 0xAA), _mm256_set1_epi32(int(0xFF00FF00u)));
    return _mm256_or_si256(_mm256_srli_epi16(br, 8), gx);
}

void blendRow(const uint8_t *src, uint8_t *dst, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        _mm_prefetch(reinterpret_cast<const char *>(src + 4 * i + PrefetchAhead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(dst + 4 * i + PrefetchAhead), _MM_HINT_T0);
        __m256i t0, t1;
        __m256i r0 = blend8(load(src + 4 * i), load(dst + 4 * i), t0);
        __m256i r1 = blend8(load(src + 4 * i + 32), load(dst + 4 * i + 32), t1);
        // Runs of clear pixels are left unwritten (writing them would change nothing).
        if (_mm256_movemask_epi8(_mm256_and_si256(t0, t1)) == -1) continue;
        store(dst + 4 * i, r0);
        store(dst + 4 * i + 32, r1);
    }
    for (; i + 8 <= n; i += 8) {
        __m256i t;
        __m256i r = blend8(load(src + 4 * i), load(dst + 4 * i), t);
        if (_mm256_movemask_epi8(t) != -1) store(dst + 4 * i, r);
    }
    for (; i < n; ++i) storePixel(dst + 4 * i, blendOver(loadPixel(src + 4 * i), loadPixel(dst + 4 * i)));
}

void alphaCopyRow(const uint8_t *src, uint8_t *dst, size_t n, uint32_t bgr) {
    size_t i = 0;
    const __m256i bg = _mm256_set1_epi32(int(bgr & 0x00FFFFFF));
    for (; i + 8 <= n; i += 8) {
        __m256i s = load(src + 4 * i);
        __m256i r = mixBytes(bswap32(s), bg, spreadAlpha(s));
        store(dst + 4 * i, withFourthOf(r, load(dst + 4 * i)));
    }
    for (; i < n; ++i) storePixel(dst + 4 * i, alphaOver(loadPixel(src + 4 * i), bgr, loadPixel(dst + 4 * i)));
}

// Nearest-neighbour gathers. Eight destination columns whose source columns lie
// within one 16-pixel window take two loads and two permutes; scale factors
// above 2 (and tables that jump about) gather pixel by pixel. The window starts
// at the block's first column, or earlier near the row's end, and always lies
// between the table's first and last columns, so it never reads outside the
// pixels the table names.
inline __m256i gather8(const uint8_t *row, const int32_t *cols) {
    auto at = [&](int k) { return int(loadPixel(row + 4 * ptrdiff_t(cols[k]))); };
    return _mm256_setr_epi32(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
}

// Eight pixels from the window of Span (8 or 16) source pixels at or before
// cols[0]; false when a column lies outside it.
template <int Span>
inline bool fromWindow(const uint8_t *row, const int32_t *cols, int32_t lastBase, __m256i &v) {
    int32_t base = std::min(cols[0], lastBase);
    __m256i idx =
        _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(cols)), _mm256_set1_epi32(base));
    if (!_mm256_testz_si256(idx, _mm256_set1_epi32(~(Span - 1)))) return false;
    const uint8_t *window = row + 4 * ptrdiff_t(base);
    _mm_prefetch(reinterpret_cast<const char *>(window + PrefetchAhead), _MM_HINT_T0);
    v = _mm256_permutevar8x32_epi32(load(window), idx);
    if constexpr (Span == 16) {
        // Columns 8-15 of the window: the lane's bit 3, moved to its sign, picks them.
        __m256i w = _mm256_permutevar8x32_epi32(load(window + 32), idx);
        v = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(v), _mm256_castsi256_ps(w),
                                                 _mm256_castsi256_ps(_mm256_slli_epi32(idx, 28))));
    }
    return true;
}

// put(pixels, out) stores eight gathered pixels; rule(pixel, out) one of the rest.
// Tables that step by at most one column take 8-pixel windows, the others 16.
template <class Put, class Rule>
inline void gatherRows(const uint8_t *row, const int32_t *cols, uint8_t *dst, size_t n, Put put, Rule rule) {
    size_t i = 0;
    const int64_t span = n ? int64_t(cols[n - 1]) - cols[0] : 0;
    auto windows = [&]<int Span>() {
        const int32_t lastBase = cols[n - 1] - (Span - 1);
        for (; i + 8 <= n; i += 8) {
            __m256i v;
            if (!fromWindow<Span>(row, cols + i, lastBase, v)) v = gather8(row, cols + i);
            put(v, dst + 4 * i);
        }
    };
    if (n >= 8 && span >= 15 && span <= int64_t(n)) windows.template operator()<8>();
    else if (n >= 8 && span >= 15) windows.template operator()<16>();
    for (; i + 8 <= n; i += 8) put(gather8(row, cols + i), dst + 4 * i);
    for (; i < n; ++i) storePixel(dst + 4 * i, rule(loadPixel(row + 4 * ptrdiff_t(cols[i])), dst + 4 * i));
}

// The first column of an 8-pixel window holding block c, or -1. The window
// ends at or before the table's last column.
inline int32_t narrowBase(const int32_t *c, int32_t last) {
    int32_t base = std::min(c[0], last - 7);
    for (int k = 0; k < 8; ++k)
        if (c[k] < base || c[k] - base > 7) return -1;
    return base;
}

void prepareWindows(const int32_t *cols, size_t n, int32_t *windows) {
    if (n < 8) return;
    const int32_t first = cols[0], last = cols[n - 1];
    // Tables whose every block fits in 8 pixels take one load and one permute per block.
    bool narrow = last >= 7;
    for (size_t j = 0; j < n / 8 && narrow; ++j) narrow = narrowBase(cols + 8 * j, last) >= 0;
    windows[0] = narrow ? 8 : 16;
    int32_t *block = windows + 1;
    if (narrow) {
        for (size_t j = 0; j < n / 8; ++j, block += 9) {
            const int32_t *c = cols + 8 * j;
            block[0] = narrowBase(c, last);
            for (int k = 0; k < 8; ++k) block[1 + k] = c[k] - block[0];
        }
        return;
    }
    const bool fits = int64_t(last) - first >= 15;
    for (size_t j = 0; j < n / 8; ++j, block += 9) {
        const int32_t *c = cols + 8 * j;
        int32_t base = fits ? std::min(c[0], last - 15) : -1;
        for (int k = 0; k < 8 && base >= 0; ++k)
            if (c[k] < base || c[k] - base > 15) base = -1;
        block[0] = base;
        // Bit 3 of a place, copied to the sign, picks the window's second half.
        for (int k = 0; k < 8; ++k) {
            uint32_t place = base >= 0 ? uint32_t(c[k] - base) : 0;
            block[1 + k] = int32_t(place | (place & 8 ? 0x80000000u : 0));
        }
    }
}

template <int Span, class Put, class Rule>
inline void windowBlocks(const uint8_t *row, const int32_t *cols, const int32_t *block, uint8_t *dst, size_t n,
                         Put put, Rule rule) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8, block += 9) {
        __m256i v;
        if (block[0] < 0) {
            v = gather8(row, cols + i);
        } else {
            const uint8_t *window = row + 4 * ptrdiff_t(block[0]);
            __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block + 1));
            _mm_prefetch(reinterpret_cast<const char *>(window + PrefetchAhead), _MM_HINT_T0);
            v = _mm256_permutevar8x32_epi32(load(window), idx);
            if constexpr (Span == 16) {
                __m256i hi = _mm256_permutevar8x32_epi32(load(window + 32), idx);
                v = _mm256_castps_si256(
                    _mm256_blendv_ps(_mm256_castsi256_ps(v), _mm256_castsi256_ps(hi), _mm256_castsi256_ps(idx)));
            }
        }
        put(v, dst + 4 * i);
    }
    for (; i < n; ++i) storePixel(dst + 4 * i, rule(loadPixel(row + 4 * ptrdiff_t(cols[i])), dst + 4 * i));
}

template <class Put, class Rule>
inline void windowRows(const uint8_t *row, const int32_t *cols, const int32_t *windows, uint8_t *dst, size_t n,
                       Put put, Rule rule) {
    if (n >= 8 && windows[0] == 8) return windowBlocks<8>(row, cols, windows + 1, dst, n, put, rule);
    windowBlocks<16>(row, cols, windows + 1, dst, n, put, rule);
}

// The four conversions of the gathers: eight pixels at once and one at a time.
struct PlainPut {
    void operator()(__m256i v, uint8_t *out) const { store(out, v); }
    uint32_t operator()(uint32_t p, const uint8_t *) const { return p; }
};
struct SoftToNativePut {
    void operator()(__m256i v, uint8_t *out) const { store(out, withFourthOf(bswap32(v), load(out))); }
    uint32_t operator()(uint32_t p, const uint8_t *out) const { return softToNative(p, loadPixel(out)); }
};
struct NativeToSoftPut {
    void operator()(__m256i v, uint8_t *out) const { store(out, _mm256_or_si256(bswap32(v), _mm256_set1_epi32(0xFF))); }
    uint32_t operator()(uint32_t p, const uint8_t *) const { return nativeToSoft(p); }
};
struct KeepFourthPut {
    void operator()(__m256i v, uint8_t *out) const { store(out, withFourthOf(v, load(out))); }
    uint32_t operator()(uint32_t p, const uint8_t *out) const { return keepFourth(p, loadPixel(out)); }
};

template <class P>
void windowGatherRow(const uint8_t *row, const int32_t *cols, const int32_t *windows, uint8_t *dst, size_t n) {
    windowRows(row, cols, windows, dst, n, P{}, P{});
}

template <class P>
void gatherRow(const uint8_t *row, const int32_t *cols, uint8_t *dst, size_t n) {
    gatherRows(row, cols, dst, n, P{}, P{});
}

// Non-temporal stores need aligned destinations: plain stores up to the first
// 32-byte boundary (or all of a row that is not even 4-byte aligned).
void streamRow(const uint8_t *src, uint8_t *dst, size_t n) {
    size_t i = 0;
    if (reinterpret_cast<uintptr_t>(dst) % 4) return void(std::memcpy(dst, src, 4 * n));
    while (i < n && reinterpret_cast<uintptr_t>(dst + 4 * i) % 32) {
        storePixel(dst + 4 * i, loadPixel(src + 4 * i));
        ++i;
    }
    for (; i + 8 <= n; i += 8) _mm256_stream_si256(reinterpret_cast<__m256i *>(dst + 4 * i), load(src + 4 * i));
    for (; i < n; ++i) storePixel(dst + 4 * i, loadPixel(src + 4 * i));
    _mm_sfence();
}

}  // namespace
}  // namespace zt::blit

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace zt::blit {

const Kernels *avx2Kernels() {
    static const Kernels k{"avx2",    softToNativeRow,       nativeToSoftRow,       keepFourthRow,
                           blendRow,  alphaCopyRow,          gatherRow<PlainPut>,   gatherRow<SoftToNativePut>,
                           gatherRow<NativeToSoftPut>, gatherRow<KeepFourthPut>, streamRow,
                           prepareWindows,        windowGatherRow<PlainPut>, windowGatherRow<SoftToNativePut>,
                           windowGatherRow<NativeToSoftPut>, windowGatherRow<KeepFourthPut>};
    return &k;
}

}  // namespace zt::blit

#else

namespace zt::blit {
const Kernels *avx2Kernels() { return nullptr; }
}  // namespace zt::blit

#endif
