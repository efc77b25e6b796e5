// The QuickTime module's options: 42 bytes of picture settings (spatial,
// temporal and data rate settings one after the other, in the machine's byte
// order) and 4 bytes of sound settings.
#ifndef ZT_MEDIA_FORMATS_QUICKTIME_OPTIONS_H
#define ZT_MEDIA_FORMATS_QUICKTIME_OPTIONS_H

#include <cstdint>

#include "zt_media.h"

namespace zt::media::quicktime {

constexpr uint32_t PictureOptionsSize = 42;
constexpr uint32_t SoundOptionsSize = 4;

// Field offsets of the picture options.
enum : uint32_t {
    CodecTypeAt = 0,
    CodecComponentAt = 4,  // a run-time handle, never converted
    DepthAt = 8,           // 16-bit
    SpatialQualityAt = 10,
    TemporalQualityAt = 14,
    FrameRateAt = 18,      // 16.16 fixed point
    KeyFrameRateAt = 22,
    DataRateAt = 26,
    FrameDurationAt = 30,
    MinSpatialQualityAt = 34,
    MinTemporalQualityAt = 38,
};

constexpr uint32_t NormalQuality = 512, LosslessQuality = 1024;

uint32_t word(const ZTOptionsBlock *block, uint32_t at);
uint16_t half(const ZTOptionsBlock *block, uint32_t at);
void setWord(ZTOptionsBlock *block, uint32_t at, uint32_t value);
void setHalf(ZTOptionsBlock *block, uint32_t at, uint16_t value);

// A new picture block: codec type, depth, spatial quality and frame rate.
ZTOptionsBlock *makePictureOptions(uint32_t codecType, uint16_t depth, uint32_t spatialQuality, double frameRate);
// Byte-swaps the picture options (the codec component stays) and the sound options.
void swapPictureOptions(ZTOptionsBlock *block);
void swapSoundOptions(ZTOptionsBlock *block);

}  // namespace zt::media::quicktime

#endif
