// Real-time null output: queued frames are heard at the sample rate from the
// resume on; a queue that runs dry restarts the clock at the next write.
#include "audio/null_output.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <new>

namespace zt::audio {

using Clock = std::chrono::steady_clock;

struct NullOutput {
    std::mutex lock;
    size_t frameBytes = 4;
    double rate = 44100.0;
    bool running = false;
    int64_t written = 0;       // frames
    int64_t anchorFrames = 0;  // frames heard when the clock was anchored
    Clock::time_point anchor;

    int64_t heard(Clock::time_point now) const {
        if (!running) return anchorFrames;
        double seconds = std::chrono::duration<double>(now - anchor).count();
        return std::min(written, anchorFrames + int64_t(seconds * rate));
    }
};

NullOutput *openNullOutput(const platform::AudioOutputFormat &format) {
    if (format.sampleRate <= 0 || format.channels < 1 || format.bytesPerSample < 1) return nullptr;
    auto *output = new (std::nothrow) NullOutput;
    if (!output) return nullptr;
    output->frameBytes = size_t(format.channels) * size_t(format.bytesPerSample);
    output->rate = format.sampleRate;
    return output;
}

bool writeNullOutput(NullOutput *output, const void *, size_t size) {
    if (!output) return false;
    std::lock_guard guard(output->lock);
    Clock::time_point now = Clock::now();
    int64_t heard = output->heard(now);
    if (output->running && heard >= output->written) {  // ran dry: silence until now
        output->anchorFrames = heard;
        output->anchor = now;
    }
    output->written += int64_t(size / output->frameBytes);
    return true;
}

size_t pendingNullOutputBytes(NullOutput *output) {
    if (!output) return 0;
    std::lock_guard guard(output->lock);
    return size_t(output->written - output->heard(Clock::now())) * output->frameBytes;
}

void resumeNullOutput(NullOutput *output) {
    if (!output) return;
    std::lock_guard guard(output->lock);
    if (output->running) return;
    output->running = true;
    output->anchor = Clock::now();
}

void closeNullOutput(NullOutput *output) { delete output; }

}  // namespace zt::audio
