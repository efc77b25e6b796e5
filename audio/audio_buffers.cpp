// Allocation of audio buffers.
#include <cmath>
#include <limits>

#include "zt_audio.h"
#include "zt_media.h"

namespace {

// Turns a length, given as a time or a sample count, into a zeroed buffer. A count is first
// expressed as a time at the format's sample rate, so both ways in share one rounding and range
// check. The header and its samples are separate blocks, and both are released together.
ZTAudioBuffer *allocFrames(const ZTAudioFormat *format, uint64_t frames) {
    if (!format || frames > std::numeric_limits<uint32_t>::max()) return nullptr;
    uint64_t bytes = frames * uint64_t(format->channels) * uint64_t(format->bytesPerSample);
    // Dividing back shows whether the 64-bit product wrapped.
    if (format->channels && format->bytesPerSample &&
        bytes / format->channels / format->bytesPerSample != frames)
        return nullptr;
    auto *buffer = static_cast<ZTAudioBuffer *>(AllocMemoryZT(sizeof(ZTAudioBuffer), ZTMEM_Clear));
    if (!buffer) return nullptr;
    buffer->format = *format;
    // An empty buffer still gets one byte, so a null pointer here means only that memory ran out.
    buffer->samples = static_cast<uint8_t *>(AllocMemoryZT(bytes ? bytes : 1, ZTMEM_Clear));
    if (!buffer->samples) {
        FreeMemoryZT(buffer);
        return nullptr;
    }
    buffer->sampleCount = uint32_t(frames);
    return buffer;
}

}  // namespace

ZTAudioBuffer *AllocAudioBufferZT(const ZTAudioFormat *format, const ZTTimeValue *duration) {
    if (!format || !duration) return nullptr;
    double seconds = duration->rate == 0.0 ? 0.0 : duration->value / duration->rate;
    double product = double(format->sampleRate) * seconds;
    // Rounds halves away from zero: 0.01 s at 22050 is 220.5 and gives 221 samples.
    double rounded = std::trunc(product < 0 ? product - 0.5 : product + 0.5);
    // A negative or unrepresentable length has no buffer.
    if (!(rounded >= 0.0) || rounded > double(std::numeric_limits<uint32_t>::max())) return nullptr;
    return allocFrames(format, uint64_t(rounded));
}

ZTAudioBuffer *AllocAudioBufferZT(const ZTAudioFormat *format, unsigned long sampleCount) {
    if (!format) return nullptr;
    // Dividing by the rate and multiplying again may land just beside the whole count; the
    // rounding restores it.
    ZTTimeValue duration{double(sampleCount), double(format->sampleRate)};
    return AllocAudioBufferZT(format, &duration);
}

void FreeAudioBufferZT(ZTAudioBuffer *buffer) {
    if (!buffer) return;
    FreeMemoryZT(buffer->samples);
    FreeMemoryZT(buffer);
}
