/*
 * Gives the QuickTime module access to its settings, which live as packed bytes in an options
 * block. The word and half accessors check the block's size through holds before they touch it,
 * and the functions that build or byte-swap whole blocks go through these accessors.
 */
#include "media/formats/quicktime/quicktime_options.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/options_blocks.h"

namespace zt::media::quicktime {

namespace {

// Accepts a null block or null data and answers false. A word at offset 38 needs a size of at
// least 42.
bool holds(const ZTOptionsBlock *block, uint32_t at, uint32_t bytes) {
    return block && block->data && block->size >= at + bytes;
}

uint32_t swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24); }

}  // namespace

// Copies bytes because offsets such as 10 are not aligned for a 32-bit read. A missing field gives
// 0, which callers cannot tell from a stored 0.
uint32_t word(const ZTOptionsBlock *block, uint32_t at) {
    uint32_t v = 0;
    if (holds(block, at, 4)) std::memcpy(&v, static_cast<const uint8_t *>(block->data) + at, 4);
    return v;
}

uint16_t half(const ZTOptionsBlock *block, uint32_t at) {
    uint16_t v = 0;
    if (holds(block, at, 2)) std::memcpy(&v, static_cast<const uint8_t *>(block->data) + at, 2);
    return v;
}

// Does nothing when the field lies outside the block.
void setWord(ZTOptionsBlock *block, uint32_t at, uint32_t value) {
    if (holds(block, at, 4)) std::memcpy(static_cast<uint8_t *>(block->data) + at, &value, 4);
}

void setHalf(ZTOptionsBlock *block, uint32_t at, uint16_t value) {
    if (holds(block, at, 2)) std::memcpy(static_cast<uint8_t *>(block->data) + at, &value, 2);
}

ZTOptionsBlock *makePictureOptions(uint32_t codecType, uint16_t depth, uint32_t spatialQuality, double frameRate) {
    ZTOptionsBlock *block = makeOptionsBlock(nullptr, PictureOptionsSize);
    if (!block) return nullptr;
    setWord(block, CodecTypeAt, codecType);
    setHalf(block, DepthAt, depth);
    setWord(block, SpatialQualityAt, spatialQuality);
    // Infinite or undefined rates become 0, because converting them to an integer would be
    // undefined. 25 frames a second are stored as 1638400.
    const double fixed = std::isfinite(frameRate) ? std::clamp(frameRate * 65536.0, 0.0, 4294967295.0) : 0.0;
    setWord(block, FrameRateAt, uint32_t(fixed));
    return block;
}

void swapPictureOptions(ZTOptionsBlock *block) {
    // A short block is left alone as a whole, so it never ends up half converted.
    if (!holds(block, 0, PictureOptionsSize)) return;
    setWord(block, CodecTypeAt, swap32(word(block, CodecTypeAt)));
    const uint16_t depth = half(block, DepthAt);
    setHalf(block, DepthAt, uint16_t((depth >> 8) | (depth << 8)));
    // The depth is two bytes wide, so the remaining words start at offset 10 and run to 38.
    // Swapping a second time restores the block.
    for (uint32_t at = SpatialQualityAt; at + 4 <= PictureOptionsSize; at += 4) setWord(block, at, swap32(word(block, at)));
}

void swapSoundOptions(ZTOptionsBlock *block) {
    if (holds(block, 0, SoundOptionsSize)) setWord(block, 0, swap32(word(block, 0)));
}

}  // namespace zt::media::quicktime
