/*
 * Builds, checks and reads the options block that carries a clip's compressor settings.
 * makeAviOptionsBlock lays out one allocation: block header, five words, two markers, settings
 * record. Only the five words are counted in the block's size, so a copy made by that size loses
 * the rest. settingsOf notices this by the markers and rebuilds the block from the words, while
 * storeOptions carries changes of the record back into them.
 */
#include "media/formats/avi/avi_options.h"

#include <cstring>

#include "media/options_blocks.h"

namespace zt::media::avi {

namespace {

// Puts the first character in the highest byte: "vidc" gives 0x76696463.
constexpr uint32_t code(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 |
           uint32_t(uint8_t(c[3]));
}

uint8_t *privateArea(ZTOptionsBlock *block) { return static_cast<uint8_t *>(block->data) + DataSize; }

// The size and position tests must come before the markers are read: a block whose data lies
// elsewhere or has another size may have no memory behind the words.
bool hasMarkers(ZTOptionsBlock *block) {
    if (!block || !block->data || block->size != DataSize || block->data != block + 1) return false;
    uint32_t markers[2];
    std::memcpy(markers, privateArea(block), sizeof markers);
    return markers[0] == MarkerA && markers[1] == MarkerB;
}

CompressorSettings *settingsIn(ZTOptionsBlock *block) {
    // The record starts 8 bytes on, behind the two marker words.
    return reinterpret_cast<CompressorSettings *>(privateArea(block) + 8);
}

}  // namespace

ZTOptionsBlock *makeAviOptionsBlock(const AviOptions *options) {
    auto *block = static_cast<ZTOptionsBlock *>(
        AllocMemoryZT(sizeof(ZTOptionsBlock) + DataSize + PrivateSize, ZTMEM_Clear));
    if (!block) return nullptr;
    block->data = block + 1;
    block->size = DataSize;
    AviOptions words = options ? *options : AviOptions{code("vidc"), code("DIB "), 0, 0, 7500};
    std::memcpy(block->data, &words, sizeof words);
    const uint32_t markers[2] = {MarkerA, MarkerB};
    std::memcpy(privateArea(block), markers, sizeof markers);
    CompressorSettings *s = settingsIn(block);
    s->size = sizeof(CompressorSettings);
    s->flags = SettingsValid;
    s->type = words.compressorType;
    s->handler = words.compressorHandler;
    s->keyFrameRate = int32_t(words.keyFrameEvery);
    s->dataRate = int32_t(words.dataRate);
    s->quality = int32_t(words.quality);
    return block;
}

AviOptions optionsOf(const ZTOptionsBlock *block) {
    AviOptions words{};
    if (block && block->data && block->size >= DataSize) std::memcpy(&words, block->data, sizeof words);
    return words;
}

void storeOptions(ZTOptionsBlock *block, const AviOptions &options) {
    if (block && block->data && block->size >= DataSize) std::memcpy(block->data, &options, sizeof options);
}

// May replace clip->options, so pointers into the earlier block must not be used after this call.
CompressorSettings *settingsOf(ZTClip *clip) {
    ZTOptionsBlock *block = clip->options;
    if (!block || !block->data || block->size < DataSize) return nullptr;
    if (!hasMarkers(block)) {
        // A copied or restored block carries only the five words.
        AviOptions words = optionsOf(block);
        ZTOptionsBlock *fresh = makeAviOptionsBlock(&words);
        if (!fresh) return nullptr;
        // The old block is dropped only after its words are copied and the new one exists, so
        // running out of memory leaves the clip's options intact.
        dropOptionsBlock(&clip->options);
        clip->options = fresh;
        block = fresh;
    }
    return settingsIn(block);
}

}  // namespace zt::media::avi
