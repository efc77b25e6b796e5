#include "media/formats/film/film_layout.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "media/formats/big_endian.h"

namespace zt::media::film {

using formats::getU16;
using formats::getU32;
using formats::putU16;
using formats::putU32;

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
    std::memset(b, 0, TrailerSize);
    putU32(b, Signature);
    putU32(b + 4, t.frames);
    putU16(b + 8, t.packing);
    putU16(b + 12, t.width);
    putU16(b + 14, t.height);
    putU16(b + 16, t.bandRows);
    putU16(b + 18, t.framesPerSecond);
}

uint64_t frameOffset(const Trailer &t, uint64_t frame) {
    return (uint64_t(t.height) + t.bandRows) * t.width * 4u * frame;
}

namespace {

// Each pixel is one 32-bit word: loaded in memory order the two layouts differ
// by a rotation of one byte. Blocks of a fixed 16 pixels let compilers turn
// the rotations into vector shifts.
template <bool ToBitmap>
void rotatePixels(uint8_t *pixels, size_t count) {
    constexpr bool little = std::endian::native == std::endian::little;
    constexpr int left = (ToBitmap == little) ? 8 : 24;
    auto turn = [](uint32_t v) { return (v << left) | (v >> (32 - left)); };
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        uint32_t block[16];
        std::memcpy(block, pixels + 4 * i, sizeof block);
        for (uint32_t &v : block) v = turn(v);
        std::memcpy(pixels + 4 * i, block, sizeof block);
    }
    for (; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, pixels + 4 * i, 4);
        v = turn(v);
        std::memcpy(pixels + 4 * i, &v, 4);
    }
}

}  // namespace

void fileToBitmapOrder(uint8_t *pixels, size_t count) { rotatePixels<true>(pixels, count); }

void bitmapToFileOrder(uint8_t *pixels, size_t count) { rotatePixels<false>(pixels, count); }

}  // namespace zt::media::film
