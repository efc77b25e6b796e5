// What the audio playback needs of a sound output device: opened paused for
// one sample layout, written to in blocks that queue behind each other, asked
// how much written sound has not been heard yet, given a volume, resumed, closed.
#ifndef ZT_PLATFORM_AUDIO_OUTPUT_H
#define ZT_PLATFORM_AUDIO_OUTPUT_H

#include <cstddef>

namespace zt::platform {

struct AudioOutputFormat {
    int sampleRate;
    int channels;
    int bytesPerSample;  // 1 or 2
    bool unsigned8;      // 8-bit samples are unsigned
    bool bigEndian16;    // 16-bit samples are most significant byte first
};

struct AudioOutput;

// The default output device, paused; null when there is none.
AudioOutput *openAudioOutput(const AudioOutputFormat &format);
// Queues sound behind what was written before. False when the device refuses it.
bool writeAudioOutput(AudioOutput *output, const void *bytes, size_t size);
// Bytes written but not heard yet, including what the device itself holds.
size_t pendingAudioOutputBytes(AudioOutput *output);
// The device volume, 0.0 silent .. 1.0 full; heard at once, queued sound included.
void setAudioOutputVolume(AudioOutput *output, double volume);
// Starts the device playing what is queued.
void resumeAudioOutput(AudioOutput *output);
// Stops the device, drops what is queued and releases the device. Null is ignored.
void closeAudioOutput(AudioOutput *output);

// Called by a thread of the library that wrote to an output, as it ends.
void releaseAudioThreadState();

}  // namespace zt::platform

#endif
