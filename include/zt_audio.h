// Audio: audio formats and buffers, audio playback.
#ifndef ZT_AUDIO_H
#define ZT_AUDIO_H

#include <concepts>

#include "zt_foundation.h"

struct ZTClip;
struct ZTTimeValue;

// Sample layout of a sound: four 32-bit words in this order.
struct ZTAudioFormat {
    uint32_t sampleRate;      // sample frames per second
    uint32_t bytesPerSample;  // 1 or 2
    uint32_t channels;        // samples per sample frame
    uint32_t formatFlags;     // 1: 8-bit samples are unsigned; 2: 16-bit samples are big-endian
};

enum : uint32_t {
    ZTAF_Unsigned8 = 1,   // 8-bit samples are unsigned, 128 is silence
    ZTAF_BigEndian16 = 2, // 16-bit samples are stored most significant byte first
};

// Interleaved sample frames with their format. Owned by the caller.
struct ZTAudioBuffer {
    ZTAudioFormat format;
    uint8_t *samples;       // sampleCount x channels x bytesPerSample bytes
    uint32_t sampleCount;   // sample frames
};

// ---------------------------------------------------------------------------
// Audio buffers. Any thread.

// Room for `duration` at the format's rate, cleared; null when it cannot be had.
ZT_API ZTAudioBuffer *AllocAudioBufferZT(const ZTAudioFormat *format, const ZTTimeValue *duration);
// The same for `sampleCount` sample frames.
ZT_API ZTAudioBuffer *AllocAudioBufferZT(const ZTAudioFormat *format, unsigned long sampleCount);
template <std::integral N>
inline ZTAudioBuffer *AllocAudioBufferZT(const ZTAudioFormat *format, N sampleCount) {
    if constexpr (std::signed_integral<N>)
        if (sampleCount < 0) return nullptr;
    return AllocAudioBufferZT(format, (unsigned long)sampleCount);
}
// Frees the samples and the record; null is ignored.
ZT_API void FreeAudioBufferZT(ZTAudioBuffer *buffer);

// Fills the buffer with the clip's sound from the start of the frame holding
// `time` (or frame `frame`), converting from the clip's format when the
// formats differ. The clip must be inside BeginClipIOZT/EndClipIOZT. 1 or 0.
ZT_API int GetAudioZT(ZTClip *clip, ZTAudioBuffer *buffer, const ZTTimeValue *time);
ZT_API int GetAudioZT(ZTClip *clip, ZTAudioBuffer *buffer, unsigned long frame);
// Any whole number (a literal 0 included) is a frame, never a time.
template <std::integral N>
inline int GetAudioZT(ZTClip *clip, ZTAudioBuffer *buffer, N frame) {
    if constexpr (std::signed_integral<N>)
        if (frame < 0) return 0;
    return GetAudioZT(clip, buffer, (unsigned long)frame);
}
// Appends the buffer's sound to the clip, converted to the clip's format. 1 or 0.
ZT_API int AddAudioZT(ZTClip *clip, const ZTAudioBuffer *buffer);
// Converts the whole source into the whole destination: sample width, sign,
// byte order, channels and rate (the source spread over the destination's
// sample frames). 1, or 0 for a width other than 1 or 2 bytes.
ZT_API int ConvertAudioZT(const ZTAudioBuffer *source, ZTAudioBuffer *destination);

// ---------------------------------------------------------------------------
// Playback of one 16-bit stereo buffer at a time; one engine per process.
// Positions are sample frames of the buffer's timeline. Any thread.

// Sets the buffer to play (stops playback when it changes); 0 for null.
ZT_API int SetAudioPlaybackBufferZT(ZTAudioBuffer *buffer);
ZT_API ZTAudioBuffer *GetAudioPlaybackBufferZT(void);
// Starts playing the region, looping when `loop` is nonzero. 1 when playing.
ZT_API int StartAudioPlaybackZT(int loop);
ZT_API void StopAudioPlaybackZT(void);
ZT_API int AudioIsPlayingZT(void);
// The position being heard; setting it passes it through the region.
ZT_API void SetAudioPositionZT(long position);
ZT_API long GetAudioPositionZT(void);
// Playback stays in [min(a, b), max(a, b)).
ZT_API void SetAudioPlaybackRegionZT(long a, long b);
ZT_API void GetAudioPlaybackRegionZT(long *start, long *end);
// The timeline position of the buffer's first sample frame.
ZT_API void SetAudioBufferTimeOffsetZT(long offset);
ZT_API long GetAudioBufferTimeOffsetZT(void);
// Varispeed: source frames per output frame, 16.16 fixed point inside.
ZT_API void SetAudioFrequencyZT(double rate);
ZT_API double GetAudioFrequencyZT(void);
// 0.0 silent .. 1.0 full; reaches the device at once while playing.
ZT_API void SetAudioVolumeZT(double volume);
ZT_API double GetAudioVolumeZT(void);
ZT_API void MuteAudioZT(int muted);
ZT_API int GetAudioMuteStateZT(void);

#endif
