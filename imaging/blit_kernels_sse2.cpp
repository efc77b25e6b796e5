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

inline __m128i loadAligned(const uint8_t *p) { return _mm_load_si128(reinterpret_cast<const __m128i *>(p)); }
inline void storeAligned(uint8_t *p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i *>(p), v); }

// The blend keeps every channel in the low byte of a 16-bit lane beside the
// matching channel of the destination, so it needs neither byte reversal nor
// widening of whole pixels: per pixel the lanes are (blue, red) and (green,
// fourth), and the results are put back in place with a shift and masks.
//   s  bytes alpha red green blue; rotated by 16 bits: green blue alpha red
//   d  bytes blue green red fourth
// An alpha of 0 takes 256 as its complement, which gives the destination as it
// is: (0 x s + under x 256) >> 8. The fourth byte rides in the green lanes with
// the factors 0 and 256, so it comes out as it went in.
inline __m128i blend4(__m128i s, __m128i d) {
    const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
    __m128i rot = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
    __m128i sGreen = _mm_and_si128(rot, lowBytes);  // (green, alpha)
    __m128i sBlueRed = _mm_srli_epi16(rot, 8);      // (blue, red)
    // (alpha, 0) and its complement (255 - alpha or 256, 256) for the green
    // lanes; both lanes of each for blue and red.
    __m128i aGreen = _mm_and_si128(s, _mm_set1_epi32(0xFF));
    __m128i iaGreen = _mm_sub_epi16(_mm_sub_epi16(_mm_set1_epi16(255), aGreen),
                                    _mm_cmpeq_epi16(aGreen, _mm_setzero_si128()));
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(aGreen, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 2, 0, 0));
    __m128i ia = _mm_shufflehi_epi16(_mm_shufflelo_epi16(iaGreen, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 2, 0, 0));
    __m128i blueRed = _mm_add_epi16(_mm_mullo_epi16(sBlueRed, a), _mm_mullo_epi16(_mm_and_si128(d, lowBytes), ia));
    __m128i green = _mm_add_epi16(_mm_mullo_epi16(sGreen, aGreen), _mm_mullo_epi16(_mm_srli_epi16(d, 8), iaGreen));
    return _mm_or_si128(_mm_srli_epi16(blueRed, 8), _mm_and_si128(green, _mm_set1_epi32(int(0xFF00FF00u))));
}

// Four opaque pixels: alpha 255 gives (s x 255) >> 8 per channel, which is the
// channel less one (0 stays 0), in native order beside the destination's fourth byte.
inline __m128i opaque4(__m128i s, __m128i d) {
    return withFourthOf(bswap32(_mm_subs_epu8(s, _mm_set1_epi8(1))), d);
}

inline __m128i alphaOf(__m128i s) { return _mm_and_si128(s, _mm_set1_epi32(0xFF)); }

enum class Run { Mixed, Clear, Opaque };

// Whether sixteen pixels are all clear or all opaque. The top bits of the
// alphas of eight of them come first (two moves of sign bits); only when those
// agree are all sixteen alphas compared, so pixels of mixed alpha pay little.
inline Run runOf(__m128i s0, __m128i s1, __m128i s2, __m128i s3) {
    const uint32_t top = uint32_t(_mm_movemask_epi8(s0)) | uint32_t(_mm_movemask_epi8(s2)) << 16;
    const uint32_t alphaTops = top & 0x11111111u;
    if (alphaTops != 0 && alphaTops != 0x11111111u) [[likely]]
        return Run::Mixed;
    __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(alphaOf(s0), alphaOf(s1)),
                                     _mm_packs_epi32(alphaOf(s2), alphaOf(s3)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())) == 0xFFFF) return Run::Clear;
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(-1))) == 0xFFFF) return Run::Opaque;
    return Run::Mixed;
}

template <bool Aligned>
inline __m128i under(const uint8_t *p) {
    return Aligned ? loadAligned(p) : load(p);
}
template <bool Aligned>
inline void put(uint8_t *p, __m128i v) {
    if (Aligned)
        storeAligned(p, v);
    else
        store(p, v);
}

// Sixteen pixels; Aligned when dst lies on a 16-byte boundary.
template <bool Aligned>
inline void blend16(const uint8_t *src, uint8_t *dst) {
    const __m128i s0 = load(src), s1 = load(src + 16), s2 = load(src + 32), s3 = load(src + 48);
    switch (runOf(s0, s1, s2, s3)) {
    case Run::Mixed:
        put<Aligned>(dst, blend4(s0, under<Aligned>(dst)));
        put<Aligned>(dst + 16, blend4(s1, under<Aligned>(dst + 16)));
        put<Aligned>(dst + 32, blend4(s2, under<Aligned>(dst + 32)));
        put<Aligned>(dst + 48, blend4(s3, under<Aligned>(dst + 48)));
        break;
    case Run::Opaque:
        put<Aligned>(dst, opaque4(s0, under<Aligned>(dst)));
        put<Aligned>(dst + 16, opaque4(s1, under<Aligned>(dst + 16)));
        put<Aligned>(dst + 32, opaque4(s2, under<Aligned>(dst + 32)));
        put<Aligned>(dst + 48, opaque4(s3, under<Aligned>(dst + 48)));
        break;
    case Run::Clear:  // left unwritten: writing them would change nothing
        break;
    }
}

// A head of single pixels brings the destination to a 16-byte boundary, so its
// loads and stores never split a cache line (rows not even 4-byte aligned go
// unaligned throughout).
void blendRow(const uint8_t *src, uint8_t *dst, size_t n) {
    size_t i = 0;
    const bool wordAligned = reinterpret_cast<uintptr_t>(dst) % 4 == 0;
    if (wordAligned)
        for (; i < n && reinterpret_cast<uintptr_t>(dst + 4 * i) % 16; ++i)
            storePixel(dst + 4 * i, blendOver(loadPixel(src + 4 * i), loadPixel(dst + 4 * i)));
    if (wordAligned)
        for (; i + 16 <= n; i += 16) blend16<true>(src + 4 * i, dst + 4 * i);
    else
        for (; i + 16 <= n; i += 16) blend16<false>(src + 4 * i, dst + 4 * i);
    for (; i + 4 <= n; i += 4) {
        __m128i s = load(src + 4 * i);
        store(dst + 4 * i, blend4(s, load(dst + 4 * i)));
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
