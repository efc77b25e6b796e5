// Sound read from and appended to clips through their module's audio slots,
// converted when the caller's format is not the clip's.
#include <cmath>
#include <cstring>

#include "zt_audio.h"
#include "zt_media.h"

namespace {

bool sameFormat(const ZTAudioFormat &a, const ZTAudioFormat &b) {
    return a.sampleRate == b.sampleRate && a.bytesPerSample == b.bytesPerSample &&
           a.channels == b.channels && a.formatFlags == b.formatFlags;
}

bool soundReady(const ZTClip *clip) {
    return clip && (clip->flags & ZTCF_InIO) && (clip->contents & 2) && clip->format;
}

double seconds(const ZTTimeValue &time) { return time.rate == 0.0 ? 0.0 : time.value / time.rate; }

// The caller's duration in the clip's format.
ZTAudioBuffer *clipFormatBuffer(const ZTClip *clip, const ZTAudioBuffer *buffer) {
    ZTTimeValue duration{double(buffer->sampleCount), double(buffer->format.sampleRate)};
    return AllocAudioBufferZT(&clip->audioFormat, &duration);
}

}  // namespace

int GetAudioZT(ZTClip *clip, ZTAudioBuffer *buffer, const ZTTimeValue *time) {
    if (!soundReady(clip) || !clip->format->readAudio || !buffer || !time) return 0;
    if (!(clip->frameRate > 0.0)) return 0;
    double position = (seconds(*time) - seconds(clip->startTime)) * clip->frameRate + 1e-7;
    double frame = std::trunc(position);
    if (!(frame > -1.0) || frame >= double(uint32_t(clip->sourceFrames))) return 0;
    // Sound is addressed from the first sample of the frame, not the exact time.
    // The product is taken wide so long clips address their sound correctly.
    double first = std::trunc(double(clip->audioFormat.sampleRate) * double(uint64_t(frame)) / clip->frameRate);
    long firstSample = long(first);

    if (sameFormat(buffer->format, clip->audioFormat))
        return clip->format->readAudio(clip, buffer->samples, firstSample, long(buffer->sampleCount));

    ZTAudioBuffer *temporary = clipFormatBuffer(clip, buffer);
    if (!temporary) return 0;
    int result = 0;
    if (clip->format->readAudio(clip, temporary->samples, firstSample, long(temporary->sampleCount)))
        result = ConvertAudioZT(temporary, buffer);
    FreeAudioBufferZT(temporary);
    return result;
}

int GetAudioZT(ZTClip *clip, ZTAudioBuffer *buffer, unsigned long frame) {
    if (!clip) return 0;
    ZTTimeValue time{double(frame), clip->frameRate};
    return GetAudioZT(clip, buffer, &time);
}

int AddAudioZT(ZTClip *clip, const ZTAudioBuffer *buffer) {
    if (!soundReady(clip) || !clip->format->writeAudio || !buffer) return 0;
    if (sameFormat(buffer->format, clip->audioFormat))
        return clip->format->writeAudio(clip, buffer->samples, long(buffer->sampleCount));

    ZTAudioBuffer *temporary = clipFormatBuffer(clip, buffer);
    if (!temporary) return 0;
    int result = ConvertAudioZT(buffer, temporary) &&
                 clip->format->writeAudio(clip, temporary->samples, long(temporary->sampleCount));
    FreeAudioBufferZT(temporary);
    return result ? 1 : 0;
}
