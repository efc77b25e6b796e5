#include "media/formats/film/film_layout.h"

#include <bit>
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

// Each pixel is one 32-bit word: loaded in memory order the two layouts differ
// by a rotation of one byte, which compilers turn into vector shuffles.
void fileToBitmapOrder(uint8_t *pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, pixels + 4 * i, 4);
        if constexpr (std::endian::native == std::endian::little)
            v = std::rotl(v, 8);
        else
            v = std::rotr(v, 8);
        std::memcpy(pixels + 4 * i, &v, 4);
    }
}

void bitmapToFileOrder(uint8_t *pixels, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint32_t v;
        std::memcpy(&v, pixels + 4 * i, 4);
        if constexpr (std::endian::native == std::endian::little)
            v = std::rotr(v, 8);
        else
            v = std::rotl(v, 8);
        std::memcpy(pixels + 4 * i, &v, 4);
    }
}

}  // namespace zt::media::film
