// Which pixels of a row have something selected, as bits and bytes worked
// out in whole registers: the first step of both products of extraction.
#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gbuffer/layer_extract.h"

namespace zt::gbuf {

// Turns a row of identifiers or of index entries into one bit per pixel, bit x % 64 of word x /
// 64. Both functions clear the words, take sixteen pixels per step where SSE2 is compiled in, and
// finish the rest singly. The two loops share x and must give the same answer for a pixel,
// whichever of them reaches it.
void markFronts(const uint8_t *front, size_t width, size_t size, const Selector &select, uint8_t *keep,
                uint64_t *bits) {
    std::fill(bits, bits + (width + 63) / 64, uint64_t(0));
    size_t x = 0;
    const bool narrow = select.idSize == 1 && size == 1, wide = select.idSize != 1 && size == 2;
#if defined(__SSE2__)
    // XOR with all ones turns "equal" into "differs", so one loop serves both modes.
    const __m128i flip = select.equal ? _mm_setzero_si128() : _mm_set1_epi8(-1);
    if (narrow) {
        const __m128i mask = _mm_set1_epi8(char(select.mask)), value = _mm_set1_epi8(char(select.value));
        // A value wider than the identifiers never matches.
        const __m128i reach = 
            select.value > 0xFF ? _mm_set1_epi8(-1) : _mm_setzero_si128();
        for (; x + 16 <= width; x += 16) {
            const __m128i ids = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(front + x)), mask);
            // The cast cut the value to a byte: 0x105 would match 0x05. For such a value the
            // andnot drops those matches before the flip, as the selector's full comparison does.
            const __m128i set = _mm_xor_si128(_mm_andnot_si128(reach, _mm_cmpeq_epi8(ids, value)), flip);
            if (keep) _mm_storeu_si128(reinterpret_cast<__m128i *>(keep + x), set);
            // x is a multiple of 16, so the sixteen bits never straddle two words.
            bits[x / 64] |= uint64_t(uint32_t(_mm_movemask_epi8(set))) << (x % 64);
        }
    } else if (wide) {
        const __m128i mask = _mm_set1_epi16(short(select.mask)), value = _mm_set1_epi16(short(select.value));
        const __m128i reach = 
            select.value > 0xFFFF ? _mm_set1_epi8(-1) : _mm_setzero_si128();
        for (; x + 16 <= width; x += 16) {
            const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(front + 2 * x)), mask);
            const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(front + 2 * x + 16)), mask);
            // Signed packing keeps -1 as 0xFF and 0 as 0, with a's eight pixels first, so pixel
            // order holds.
            const __m128i set = _mm_xor_si128(
                _mm_andnot_si128(reach, _mm_packs_epi16(_mm_cmpeq_epi16(a, value), _mm_cmpeq_epi16(b, value))), flip);
            if (keep) _mm_storeu_si128(reinterpret_cast<__m128i *>(keep + x), set);
            bits[x / 64] |= uint64_t(uint32_t(_mm_movemask_epi8(set))) << (x % 64);
        }
    }
#endif
    (void)narrow;
    (void)wide;
    // Also takes the whole row when the element size does not fit the identifier size.
    for (; x < width; ++x) {
        const bool set = select(front + x * size);
        if (keep) keep[x] = uint8_t(0) - uint8_t(set);
        bits[x / 64] |= uint64_t(set) << (x % 64);
    }
}

void markLayers(const uint16_t *entries, size_t width, uint64_t *bits) {
    std::fill(bits, bits + (width + 63) / 64, uint64_t(0));
    size_t x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= width; x += 16) {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(entries + x));
        // The last step reads entries[width], so a row needs width + 1 entries.
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(entries + x + 1));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(entries + x + 8));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(entries + x + 9));
        const __m128i same = _mm_packs_epi16(_mm_cmpeq_epi16(a0, b0), _mm_cmpeq_epi16(a1, b1));
        // The inversion also sets the upper sixteen bits; unmasked, they would mark later pixels.
        bits[x / 64] |= uint64_t(uint32_t(~_mm_movemask_epi8(same)) & 0xFFFFu) << (x % 64);
    }
#endif
    for (; x < width; ++x) bits[x / 64] |= uint64_t(entries[x + 1] != entries[x]) << (x % 64);
}

}  // namespace zt::gbuf
