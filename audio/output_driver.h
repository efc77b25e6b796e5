// The two sound output drivers behind playback: SDL audio when a device opens,
// otherwise a null output that consumes sound in real time. Both queue blocks
// filled by the feeding function from a feeding thread of their own.
#ifndef ZT_AUDIO_OUTPUT_DRIVER_H
#define ZT_AUDIO_OUTPUT_DRIVER_H

#include <cstddef>
#include <cstdint>

#include "platform/audio_output.h"

namespace zt::audio {

// Fills `size` bytes of output sound.
using FeedFunction = void (*)(uint8_t *block, size_t size);

struct OutputDriver {
    const char *name;
    // Acquires the device for the format.
    bool (*open)(const platform::AudioOutputFormat &format, FeedFunction feed);
    // Fills the whole device queue before sound starts.
    bool (*prefill)();
    // Starts the device and the feeding thread.
    bool (*start)();
    // Stops the thread and the device and releases what open acquired.
    bool (*stop)();
    void (*setVolume)(double volume);
    // Output frames fed so far and those of them the listener has heard;
    // both counted from the open.
    void (*progress)(int64_t *fed, int64_t *heard);
};

// Bytes of one fed block and the blocks the queue holds ahead of the listener.
constexpr size_t kBlockBytes = 4096;
constexpr size_t kQueueBlocks = 8;

const OutputDriver &sdlOutputDriver();
const OutputDriver &nullOutputDriver();

// The driver of this process: chosen at the first call (SDL when its default
// device opens for `format`), kept afterwards.
const OutputDriver &processOutputDriver(const platform::AudioOutputFormat &format);
// Forgets the choice so that the next call chooses again (tests, benchmarks).
void forgetOutputDriverChoice();

}  // namespace zt::audio

#endif
