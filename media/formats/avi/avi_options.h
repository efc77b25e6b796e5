// The AVI module's options block: five words of compressor settings as the
// block's data, and behind them, outside the block's counted size, two
// marker words and the compressor settings record the module works with.
#ifndef ZT_MEDIA_FORMATS_AVI_OPTIONS_H
#define ZT_MEDIA_FORMATS_AVI_OPTIONS_H

#include <cstdint>

#include "zt_media.h"

namespace zt::media::avi {

// The five words of the block's data.
struct AviOptions {
    uint32_t compressorType;     // normally "vidc"
    uint32_t compressorHandler;  // "DIB " means uncompressed
    uint32_t keyFrameEvery;
    uint32_t dataRate;           // kilobytes per second
    uint32_t quality;            // 0..10000
};
static_assert(sizeof(AviOptions) == 20);

// The compressor settings record (64 bytes).
struct CompressorSettings {
    uint32_t size;               // 64
    uint32_t flags;              // SettingsValid when filled
    uint32_t type;
    uint32_t handler;
    int32_t keyFrameRate;
    int32_t dataRate;
    int32_t quality;
    uint32_t compressor;         // the open compressor: its codec table entry + 1; 0 none
    uint32_t reserved[8];
};
static_assert(sizeof(CompressorSettings) == 64);

constexpr uint32_t SettingsValid = 1;
constexpr uint32_t MarkerA = 0xCAFEFADE, MarkerB = 0x1234BEEF;
constexpr uint32_t DataSize = sizeof(AviOptions);
constexpr uint32_t PrivateSize = 8 + sizeof(CompressorSettings);

// A new block holding `options` (defaults when null) with its private area;
// null when out of memory.
ZTOptionsBlock *makeAviOptionsBlock(const AviOptions *options);
// The settings record of the clip's block: a block without the markers is
// replaced by a new one with the same five words (settings filled from them).
// Null without a usable block or when out of memory.
CompressorSettings *settingsOf(ZTClip *clip);
AviOptions optionsOf(const ZTOptionsBlock *block);
void storeOptions(ZTOptionsBlock *block, const AviOptions &options);

}  // namespace zt::media::avi

#endif
