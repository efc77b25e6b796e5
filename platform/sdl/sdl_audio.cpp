// Sound output through SDL audio. Written blocks wait in a queue of our own
// that SDL's audio thread drains; the volume is applied as the device takes
// the sound, so a change is heard within one device period.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "platform/audio_output.h"

namespace zt::platform {

struct AudioOutput {
    SDL_AudioDeviceID device = 0;
    AudioOutputFormat format{};
    size_t deviceBytes = 0;  // one period the device holds beyond the queue
    std::mutex lock;
    std::vector<uint8_t> queue;  // ring
    size_t head = 0, filled = 0;
    std::atomic<uint32_t> gain{65535};
    std::atomic<bool> playing{false};
};

namespace {

constexpr size_t kQueueBytes = 1 << 16;

// Scales the samples by gain / 65535 (65535 leaves them as they are).
void scale(uint8_t *bytes, size_t size, const AudioOutputFormat &format, uint32_t gain) {
    if (gain >= 65535) return;
    const int32_t g = int32_t(gain);
    if (format.bytesPerSample == 2) {
        for (size_t i = 0; i + 1 < size; i += 2) {
            uint8_t *p = bytes + i;
            int32_t v = format.bigEndian16 ? int16_t(p[0] << 8 | p[1]) : int16_t(p[1] << 8 | p[0]);
            uint16_t w = uint16_t(int16_t(v * g / 65535));
            if (format.bigEndian16)
                p[0] = uint8_t(w >> 8), p[1] = uint8_t(w);
            else
                p[0] = uint8_t(w), p[1] = uint8_t(w >> 8);
        }
        return;
    }
    for (size_t i = 0; i < size; ++i) {
        int32_t v = format.unsigned8 ? int32_t(bytes[i]) - 128 : int32_t(int8_t(bytes[i]));
        int32_t s = v * g / 65535;
        bytes[i] = format.unsigned8 ? uint8_t(s + 128) : uint8_t(int8_t(s));
    }
}

void SDLCALL drain(void *userdata, Uint8 *stream, int length) {
    auto *output = static_cast<AudioOutput *>(userdata);
    size_t want = size_t(length), taken = 0;
    {
        std::lock_guard guard(output->lock);
        while (taken < want && output->filled > 0) {
            size_t run = std::min({want - taken, output->filled, output->queue.size() - output->head});
            std::memcpy(stream + taken, output->queue.data() + output->head, run);
            output->head = (output->head + run) % output->queue.size();
            output->filled -= run;
            taken += run;
        }
    }
    scale(stream, taken, output->format, output->gain.load());
    // A queue that ran dry plays silence.
    uint8_t silence = output->format.bytesPerSample == 1 && output->format.unsigned8 ? 0x80 : 0;
    std::memset(stream + taken, silence, want - taken);
}

// SDL keeps per-thread records (the error text among them) that only its own
// threads release. Device opens and closes may come from any application
// thread, so they run on a short thread of ours that releases them.
template <class Work>
void onReleasingThread(Work work) {
    try {
        std::thread([&] {
            work();
            SDL_TLSCleanup();
        }).join();
    } catch (...) {
        work();  // no thread to be had: the records stay with the caller's thread
    }
}

AudioOutput *openOnThisThread(const AudioOutputFormat &format) {
    if (format.sampleRate <= 0 || format.channels < 1 || format.channels > 8) return nullptr;
    if (format.bytesPerSample != 1 && format.bytesPerSample != 2) return nullptr;
    auto *output = new (std::nothrow) AudioOutput;
    if (!output) return nullptr;
    try {
        output->queue.resize(kQueueBytes);
    } catch (...) {
        delete output;
        return nullptr;
    }
    output->format = format;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        delete output;
        return nullptr;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = format.sampleRate;
    want.channels = Uint8(format.channels);
    if (format.bytesPerSample == 1)
        want.format = format.unsigned8 ? AUDIO_U8 : AUDIO_S8;
    else
        want.format = format.bigEndian16 ? AUDIO_S16MSB : AUDIO_S16LSB;
    want.samples = 512;
    want.callback = drain;
    want.userdata = output;
    // SDL converts to whatever the device takes.
    output->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (output->device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        delete output;
        return nullptr;
    }
    output->deviceBytes = size_t(have.samples) * size_t(format.channels) * size_t(format.bytesPerSample);
    return output;
}

void closeOnThisThread(AudioOutput *output) {
    SDL_CloseAudioDevice(output->device);  // ends SDL's thread and its calls of drain
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete output;
}

}  // namespace

AudioOutput *openAudioOutput(const AudioOutputFormat &format) {
    AudioOutput *output = nullptr;
    onReleasingThread([&] { output = openOnThisThread(format); });
    return output;
}

bool writeAudioOutput(AudioOutput *output, const void *bytes, size_t size) {
    if (!output) return false;
    std::lock_guard guard(output->lock);
    size_t capacity = output->queue.size();
    if (size > capacity - output->filled) return false;
    const auto *from = static_cast<const uint8_t *>(bytes);
    size_t tail = (output->head + output->filled) % capacity;
    size_t first = std::min(size, capacity - tail);
    std::memcpy(output->queue.data() + tail, from, first);
    std::memcpy(output->queue.data(), from + first, size - first);
    output->filled += size;
    return true;
}

size_t pendingAudioOutputBytes(AudioOutput *output) {
    if (!output) return 0;
    std::lock_guard guard(output->lock);
    return output->filled + (output->playing.load() ? output->deviceBytes : 0);
}

void resumeAudioOutput(AudioOutput *output) {
    if (!output) return;
    output->playing.store(true);
    SDL_PauseAudioDevice(output->device, 0);
}

void setAudioOutputVolume(AudioOutput *output, double volume) {
    if (!output) return;
    if (!(volume > 0.0)) volume = 0.0;
    if (volume > 1.0) volume = 1.0;
    output->gain.store(uint32_t(volume * 65535.0));
}

void closeAudioOutput(AudioOutput *output) {
    if (!output) return;
    onReleasingThread([&] { closeOnThisThread(output); });
}

void releaseAudioThreadState() { SDL_TLSCleanup(); }

}  // namespace zt::platform
