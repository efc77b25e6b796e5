// Sound output through SDL audio in queue mode: the feeding thread writes
// blocks, SDL's own thread hands them to the device.
#include <SDL.h>

#include <new>
#include <thread>

#include "platform/audio_output.h"

namespace zt::platform {

struct AudioOutput {
    SDL_AudioDeviceID device = 0;
    size_t deviceBytes = 0;  // one period the device holds beyond the queue
};

namespace {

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
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    SDL_AudioSpec want{}, have{};
    want.freq = format.sampleRate;
    want.channels = Uint8(format.channels);
    if (format.bytesPerSample == 1)
        want.format = format.unsigned8 ? AUDIO_U8 : AUDIO_S8;
    else
        want.format = format.bigEndian16 ? AUDIO_S16MSB : AUDIO_S16LSB;
    want.samples = 512;
    want.callback = nullptr;  // queue mode
    // SDL converts to whatever the device takes.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto *output = new (std::nothrow) AudioOutput;
    if (!output) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    output->device = device;
    output->deviceBytes = size_t(have.samples) * size_t(format.channels) * size_t(format.bytesPerSample);
    return output;
}

void closeOnThisThread(AudioOutput *output) {
    SDL_PauseAudioDevice(output->device, 1);
    SDL_ClearQueuedAudio(output->device);
    SDL_CloseAudioDevice(output->device);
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
    return output && SDL_QueueAudio(output->device, bytes, Uint32(size)) == 0;
}

size_t pendingAudioOutputBytes(AudioOutput *output) {
    if (!output) return 0;
    size_t queued = SDL_GetQueuedAudioSize(output->device);
    if (SDL_GetAudioDeviceStatus(output->device) != SDL_AUDIO_PLAYING) return queued;
    return queued + output->deviceBytes;
}

void resumeAudioOutput(AudioOutput *output) {
    if (output) SDL_PauseAudioDevice(output->device, 0);
}

void closeAudioOutput(AudioOutput *output) {
    if (!output) return;
    onReleasingThread([&] { closeOnThisThread(output); });
}

void releaseAudioThreadState() { SDL_TLSCleanup(); }

}  // namespace zt::platform
