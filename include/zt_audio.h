// Audio: audio formats and buffers, audio playback.
#ifndef ZT_AUDIO_H
#define ZT_AUDIO_H

#include "zt_foundation.h"

// Sample layout of a sound: four 32-bit words in this order.
struct ZTAudioFormat {
    uint32_t sampleRate;      // sample frames per second
    uint32_t bytesPerSample;  // 1 or 2
    uint32_t channels;        // samples per sample frame
    uint32_t formatFlags;     // 1: 8-bit samples are unsigned; 2: 16-bit samples are big-endian
};

#endif
