// SSE2 kernels: four pixels per step, channels widened to 16 bits where they
// are multiplied. Results equal the per-pixel rules of blit_kernels.h.
#include "imaging/blit_kernels.h"

#if defined(__x86_64__) || defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>

namespace zt::blit {
namespace {

inline __m128i load(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
inline void store(uint8_t *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }

inline __m128i bswap32(__m128i x) {
    x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
    x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
    return _mm_shufflehi_epi16(x, _MM_SHUFFLE(2, 3, 0, 1));
}

inline __m128i colourMask() { return _mm_set1_epi32(0x00FFFFFF); }

// (colour & 0x00FFFFFF) | (d & 0xFF000000)
inline __m128i withFourthOf(__m128i colour, __m128i d) {
    __m128i m = colourMask();
    return _mm_or_si128(_mm_and_si128(colour, m), _mm_andnot_si128(m, d));
}

// Two software pixels widened to words, reordered to native order (blue, green,
// red, alpha), and their alpha repeated in every word.
inline void widenSource(__m128i s16, __m128i &bgra, __m128i &alpha) {
    bgra = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(0, 1, 2, 3)), _MM_SHUFFLE(0, 1, 2, 3));
    alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0), 0);
}

// (s x a + under x (255 - a)) >> 8 on words.
inline __m128i mix(__m128i s, __m128i under, __m128i a) {
    __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(under, ia)), 8);
}

void softToNativeRow(const uint8_t *src, uint8_t *dst, size_t n) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) store(dst + 4 * i, withFourthOf(bswap32(load(src + 4 * i)), load(dst + 4 * i)));
    for (; i < n; ++i) storePixel(dst + 4 * i, softToNative(loadPixel(src + 4 * i), loadPixel(dst + 4 * i)));
}

void nativeToSoftRow(const uint8_t *src, uint8_t *dst, size_t n) {
    size_t i = 0;
    const __m128i opaque = _mm_set1_epi32(0xFF);
    for (; i + 4 <= n; i += 4) store(dst + 4 * i, _mm_or_si128(bswap32(load(src + 4 * i)), opaque));
    for (; i < n; ++i) storePixel(dst + 4 * i, nativeToSoft(loadPixel(src + 4 * i)));
}

void keepFourthRow(const uint8_t *src, uint8_t *dst, size_t n) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) store(dst + 4 * i, withFourthOf(load(src + 4 * i), load(dst + 4 * i)));
    for (; i < n; ++i) storePixel(dst + 4 * i, keepFourth(loadPixel(src + 4 * i), loadPixel(dst + 4 * i)));
}

// The blend keeps every channel in the low byte of a 16-bit lane beside the
// matching channel of the destination, so it needs neither byte reversal nor
// widening of whole pixels: per pixel the lanes are (blue, red) and (green, -),
// and the results are put back in place with shifts and masks.
//   s  bytes alpha red green blue; rotated by 16 bits: green blue alpha red
//   d  bytes blue green red fourth
// An alpha of 0 takes 256 as its complement, which gives the destination as it
// is: (0 x s + under x 256) >> 8.
inline __m128i blend4(__m128i s, __m128i d, __m128i &transparent) {
    const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
    __m128i rot = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
    __m128i sGreen = _mm_and_si128(rot, lowBytes);  // (green, alpha)
    __m128i sBlueRed = _mm_srli_epi16(rot, 8);      // (blue, red)
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sGreen, _MM_SHUFFLE(3, 3, 1, 1)), _MM_SHUFFLE(3, 3, 1, 1));
    transparent = _mm_cmpeq_epi16(a, _mm_setzero_si128());
    __m128i ia = _mm_sub_epi16(_mm_sub_epi16(_mm_set1_epi16(255), a), transparent);
    __m128i blueRed = _mm_add_epi16(_mm_mullo_epi16(sBlueRed, a), _mm_mullo_epi16(_mm_and_si128(d, lowBytes), ia));
    __m128i green = _mm_add_epi16(_mm_mullo_epi16(sGreen, a), _mm_mullo_epi16(_mm_srli_epi16(d, 8), ia));
    __m128i r = _mm_or_si128(_mm_srli_epi16(blueRed, 8), _mm_and_si128(green, _mm_set1_epi32(0x0000FF00)));
    return _mm_or_si128(r, _mm_and_si128(d, _mm_set1_epi32(int(FourthByte))));
}

// Bytes ahead of the current pixels that the blend asks the caches for.
constexpr size_t PrefetchAhead = 512;

void blendRow(const uint8_t *src, uint8_t *dst, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        _mm_prefetch(reinterpret_cast<const char *>(src + 4 * i + PrefetchAhead), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(dst + 4 * i + PrefetchAhead), _MM_HINT_T0);
        __m128i t0, t1, t2, t3;
        __m128i r0 = blend4(load(src + 4 * i), load(dst + 4 * i), t0);
        __m128i r1 = blend4(load(src + 4 * i + 16), load(dst + 4 * i + 16), t1);
        __m128i r2 = blend4(load(src + 4 * i + 32), load(dst + 4 * i + 32), t2);
        __m128i r3 = blend4(load(src + 4 * i + 48), load(dst + 4 * i + 48), t3);
        // Runs of clear pixels are left unwritten (writing them would change nothing).
        if (_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(t0, t1), _mm_and_si128(t2, t3))) == 0xFFFF) continue;
        store(dst + 4 * i, r0);
        store(dst + 4 * i + 16, r1);
        store(dst + 4 * i + 32, r2);
        store(dst + 4 * i + 48, r3);
    }
    for (; i + 4 <= n; i += 4) {
        __m128i t;
        __m128i r = blend4(load(src + 4 * i), load(dst + 4 * i), t);
        if (_mm_movemask_epi8(t) != 0xFFFF) store(dst + 4 * i, r);
    }
    for (; i < n; ++i) storePixel(dst + 4 * i, blendOver(loadPixel(src + 4 * i), loadPixel(dst + 4 * i)));
}

void alphaCopyRow(const uint8_t *src, uint8_t *dst, size_t n, uint32_t bgr) {
    size_t i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i bg = _mm_unpacklo_epi8(_mm_set1_epi32(int(bgr & 0x00FFFFFF)), zero);
    for (; i + 4 <= n; i += 4) {
        __m128i s = load(src + 4 * i);
        __m128i sLo, aLo, sHi, aHi;
        widenSource(_mm_unpacklo_epi8(s, zero), sLo, aLo);
        widenSource(_mm_unpackhi_epi8(s, zero), sHi, aHi);
        __m128i r = _mm_packus_epi16(mix(sLo, bg, aLo), mix(sHi, bg, aHi));
        store(dst + 4 * i, withFourthOf(r, load(dst + 4 * i)));
    }
    for (; i < n; ++i) storePixel(dst + 4 * i, alphaOver(loadPixel(src + 4 * i), bgr, loadPixel(dst + 4 * i)));
}

inline __m128i gather4(const uint8_t *row, const int32_t *cols) {
    return _mm_set_epi32(int(loadPixel(row + 4 * ptrdiff_t(cols[3]))), int(loadPixel(row + 4 * ptrdiff_t(cols[2]))),
                         int(loadPixel(row + 4 * ptrdiff_t(cols[1]))), int(loadPixel(row + 4 * ptrdiff_t(cols[0]))));
}

void gatherRow(const uint8_t *row, const int32_t *cols, uint8_t *dst, size_t n) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) store(dst + 4 * i, gather4(row, cols + i));
    for (; i < n; ++i) storePixel(dst + 4 * i, loadPixel(row + 4 * ptrdiff_t(cols[i])));
}

void gatherSoftToNativeRow(const uint8_t *row, const int32_t *cols, uint8_t *dst, size_t n) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) store(dst + 4 * i, withFourthOf(bswap32(gather4(row, cols + i)), load(dst + 4 * i)));
    for (; i < n; ++i)
        storePixel(dst + 4 * i, softToNative(loadPixel(row + 4 * ptrdiff_t(cols[i])), loadPixel(dst + 4 * i)));
}

void gatherNativeToSoftRow(const uint8_t *row, const int32_t *cols, uint8_t *dst, size_t n) {
    size_t i = 0;
    const __m128i opaque = _mm_set1_epi32(0xFF);
    for (; i + 4 <= n; i += 4) store(dst + 4 * i, _mm_or_si128(bswap32(gather4(row, cols + i)), opaque));
    for (; i < n; ++i) storePixel(dst + 4 * i, nativeToSoft(loadPixel(row + 4 * ptrdiff_t(cols[i]))));
}

void gatherKeepFourthRow(const uint8_t *row, const int32_t *cols, uint8_t *dst, size_t n) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) store(dst + 4 * i, withFourthOf(gather4(row, cols + i), load(dst + 4 * i)));
    for (; i < n; ++i)
        storePixel(dst + 4 * i, keepFourth(loadPixel(row + 4 * ptrdiff_t(cols[i])), loadPixel(dst + 4 * i)));
}

// Non-temporal stores need aligned destinations: plain stores up to the first
// 16-byte boundary (or all of a row that is not even 4-byte aligned).
void streamRow(const uint8_t *src, uint8_t *dst, size_t n) {
    size_t i = 0;
    if (reinterpret_cast<uintptr_t>(dst) % 4) return void(std::memcpy(dst, src, 4 * n));
    while (i < n && reinterpret_cast<uintptr_t>(dst + 4 * i) % 16) {
        storePixel(dst + 4 * i, loadPixel(src + 4 * i));
        ++i;
    }
    for (; i + 4 <= n; i += 4) _mm_stream_si128(reinterpret_cast<__m128i *>(dst + 4 * i), load(src + 4 * i));
    for (; i < n; ++i) storePixel(dst + 4 * i, loadPixel(src + 4 * i));
    _mm_sfence();
}

}  // namespace

const Kernels *sse2Kernels() {
    static const Kernels k{"sse2",   softToNativeRow, nativeToSoftRow,       keepFourthRow,
                           blendRow, alphaCopyRow,    gatherRow,             gatherSoftToNativeRow,
                           gatherNativeToSoftRow, gatherKeepFourthRow, streamRow,
                           nullptr, nullptr, nullptr, nullptr, nullptr};
    return &k;
}

}  // namespace zt::blit

#else

namespace zt::blit {
const Kernels *sse2Kernels() { return nullptr; }
}  // namespace zt::blit

#endif
