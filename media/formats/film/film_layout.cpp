/*
 * Converts the strip's trailer to and from bytes, computes where a frame starts, and turns pixels
 * between the file's and the bitmap's byte order. The in-place and copying turns go through
 * rotateBest, which picks the widest vector level the processor has, while orderAt runs one named
 * level. A vector level handles whole blocks and passes the remaining pixels to the next simpler
 * one, ending in rotateScalar. Each block is loaded completely before it is stored, which is what
 * lets source and target be the same memory.
 */
#include "media/formats/film/film_layout.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "media/formats/big_endian.h"
#include "platform/processor_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zt::media::film {

using formats::getU16;
using formats::getU32;
using formats::putU16;
using formats::putU32;

// Reads the first 20 bytes of the trailer and ignores the two after the packing. Without the
// signature *t stays untouched; with another packing it is filled in although the result is false.
bool parseTrailer(const uint8_t *b, Trailer *t) {
    if (getU32(b) != Signature) return false;
    t->frames = getU32(b + 4);
    t->packing = getU16(b + 8);
    t->width = getU16(b + 12);
    t->height = getU16(b + 14);
    t->bandRows = getU16(b + 16);
    t->framesPerSecond = getU16(b + 18);
    return t->packing == 0;
}

void formatTrailer(const Trailer &t, uint8_t *b) {
    // Clearing first gives the two bytes at offset 10 and the 16 at the end their zeros, since no
    // line below writes them.
    std::memset(b, 0, TrailerSize);
    putU32(b, Signature);
    putU32(b + 4, t.frames);
    putU16(b + 8, t.packing);
    putU16(b + 12, t.width);
    putU16(b + 14, t.height);
    putU16(b + 16, t.bandRows);
    putU16(b + 18, t.framesPerSecond);
}

// A 640 x 480 strip with 16 band rows has 496 * 640 * 4 = 1269760 bytes per frame, so frame 2
// starts at 2539520. Given the frame count, the result is the end of the last band.
uint64_t frameOffset(const Trailer &t, uint64_t frame) {
    return (uint64_t(t.height) + t.bandRows) * t.width * 4u * frame;
}

namespace {

// Each pixel is one 32-bit word: loaded in memory order the two layouts differ
// by a rotation of one byte. This is the reference the vector levels equal.
template <bool ToBitmap>
void rotateScalar(const uint8_t *from, uint8_t *to, size_t count) {
    constexpr bool little = std::endian::native == std::endian::little;
    // File bytes 10 20 30 FF load on a little-endian machine as FF302010; rotated left by 8 that
    // is 302010FF, stored as FF 10 20 30. The way back, or the other endianness, needs 24 instead.
    constexpr int left = (ToBitmap == little) ? 8 : 24;
    for (size_t i = 0; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, from + 4 * i, 4);
        v = (v << left) | (v >> (32 - left));
        std::memcpy(to + 4 * i, &v, 4);
    }
}

#if defined(__x86_64__)
// x86 is little-endian: to the bitmap's order is a left rotation by 8 bits.
template <bool ToBitmap>
void rotateSse2(const uint8_t *from, uint8_t *to, size_t count) {
    constexpr int left = ToBitmap ? 8 : 24;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 4 * i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 4 * i + 16));
        // SSE2 has neither a rotate nor a byte shuffle, so two shifts are joined.
        a = _mm_or_si128(_mm_slli_epi32(a, left), _mm_srli_epi32(a, 32 - left));
        b = _mm_or_si128(_mm_slli_epi32(b, left), _mm_srli_epi32(b, 32 - left));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 4 * i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 4 * i + 16), b);
    }
    rotateScalar<ToBitmap>(from + 4 * i, to + 4 * i, count - i);
}

// The shuffle works within each 16-byte half, so the pattern is written twice; no pixel crosses
// the middle. The function contains AVX2 instructions and must run only after cpuHasAvx2 has said
// yes.
template <bool ToBitmap>
__attribute__((target("avx2"))) void rotateAvx2(const uint8_t *from, uint8_t *to, size_t count) {
    // One byte shuffle per 8 pixels: bitmap byte k of a pixel is file byte k - 1.
    const __m256i order = ToBitmap ? _mm256_setr_epi8(3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14, 3, 0, 1,
                                                      2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14)
                                   : _mm256_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12, 1, 2, 3,
                                                      0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + 4 * i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + 4 * i + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + 4 * i), _mm256_shuffle_epi8(a, order));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + 4 * i + 32), _mm256_shuffle_epi8(b, order));
    }
    // Up to 15 pixels remain: of 29, this loop turns 16, SSE2 turns 8 and the scalar loop 5.
    rotateSse2<ToBitmap>(from + 4 * i, to + 4 * i, count - i);
}

bool cpuHasAvx2() { return zt::platform::processorFeatures().avx2; }
#endif

template <bool ToBitmap>
bool rotateAt(OrderLevel level, const uint8_t *from, uint8_t *to, size_t count) {
    switch (level) {
    case OrderLevel::Scalar: rotateScalar<ToBitmap>(from, to, count); return true;
#if defined(__x86_64__)
    // SSE2 belongs to every x86-64 processor, so unlike AVX2 it needs no check.
    case OrderLevel::SSE2: rotateSse2<ToBitmap>(from, to, count); return true;
    case OrderLevel::AVX2:
        if (!cpuHasAvx2()) return false;
        rotateAvx2<ToBitmap>(from, to, count);
        return true;
#endif
    // On other processors the two vector levels end here, with the target left unwritten.
    default: return false;
    }
}

template <bool ToBitmap>
void rotateBest(const uint8_t *from, uint8_t *to, size_t count) {
#if defined(__x86_64__)
    if (cpuHasAvx2())
        rotateAvx2<ToBitmap>(from, to, count);
    else
        rotateSse2<ToBitmap>(from, to, count);
#else
    rotateScalar<ToBitmap>(from, to, count);
#endif
}

}  // namespace

void fileToBitmapOrder(uint8_t *pixels, size_t count) { rotateBest<true>(pixels, pixels, count); }

void bitmapToFileOrder(uint8_t *pixels, size_t count) { rotateBest<false>(pixels, pixels, count); }

void copyFileToBitmapOrder(const uint8_t *from, uint8_t *to, size_t count) { rotateBest<true>(from, to, count); }

bool orderAt(OrderLevel level, bool toBitmap, const uint8_t *from, uint8_t *to, size_t count) {
    return toBitmap ? rotateAt<true>(level, from, to, count) : rotateAt<false>(level, from, to, count);
}

}  // namespace zt::media::film
