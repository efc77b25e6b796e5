// Conversion between audio formats: width, sign and byte order per sample,
// channels per frame, and rate by spreading the whole source over the whole
// destination through the platform resampler.
#include <numeric>
#include <vector>

#include "platform/resampler.h"
#include "zt_audio.h"

namespace {

bool usableFormat(const ZTAudioFormat &format) {
    return (format.bytesPerSample == 1 || format.bytesPerSample == 2) && format.channels >= 1;
}

int readSample(const uint8_t *p, const ZTAudioFormat &format) {
    if (format.bytesPerSample == 1) {
        if (format.formatFlags & ZTAF_Unsigned8) return (int(p[0]) - 128) * 256;
        return int(int8_t(p[0])) * 256;
    }
    uint16_t word = (format.formatFlags & ZTAF_BigEndian16) ? uint16_t(p[0] << 8 | p[1])
                                                             : uint16_t(p[1] << 8 | p[0]);
    return int(int16_t(word));
}

void writeSample(uint8_t *p, const ZTAudioFormat &format, int value) {
    if (format.bytesPerSample == 1) {
        int high = value >> 8;  // arithmetic shift
        p[0] = (format.formatFlags & ZTAF_Unsigned8) ? uint8_t((high + 128) & 0xFF) : uint8_t(int8_t(high));
        return;
    }
    uint16_t word = uint16_t(int16_t(value));
    if (format.formatFlags & ZTAF_BigEndian16) {
        p[0] = uint8_t(word >> 8);
        p[1] = uint8_t(word);
    } else {
        p[0] = uint8_t(word);
        p[1] = uint8_t(word >> 8);
    }
}

}  // namespace

int ConvertAudioZT(const ZTAudioBuffer *source, ZTAudioBuffer *destination) {
    if (!source || !destination) return 0;
    const ZTAudioFormat &from = source->format;
    const ZTAudioFormat &to = destination->format;
    if (!usableFormat(from) || !usableFormat(to)) return 0;
    size_t outFrames = destination->sampleCount;
    if (outFrames == 0) return 1;
    size_t inFrames = source->sampleCount;
    if (inFrames == 0 || !source->samples || !destination->samples) return 0;

    // Left is channel 0 and right the last channel of every source frame.
    size_t inStride = size_t(from.channels) * from.bytesPerSample;
    std::vector<int16_t> pairs(inFrames * 2);
    for (size_t f = 0; f < inFrames; ++f) {
        const uint8_t *frame = source->samples + f * inStride;
        pairs[2 * f] = int16_t(readSample(frame, from));
        pairs[2 * f + 1] = int16_t(readSample(frame + (from.channels - 1) * from.bytesPerSample, from));
    }

    std::vector<int16_t> spread;
    const std::vector<int16_t> *out = &pairs;
    if (outFrames != inFrames) {
        // The frame counts are the rates: the source spans the destination exactly.
        uint64_t divisor = std::gcd(uint64_t(inFrames), uint64_t(outFrames));
        uint64_t inRate = inFrames / divisor, outRate = outFrames / divisor;
        while (inRate > uint64_t(INT32_MAX) || outRate > uint64_t(INT32_MAX)) {
            inRate = (inRate + 1) / 2;
            outRate = (outRate + 1) / 2;
        }
        spread.resize(outFrames * 2);
        if (!zt::platform::resampleS16(pairs.data(), inFrames, int(inRate), spread.data(), outFrames,
                                       int(outRate), 2))
            return 0;
        out = &spread;
    }

    size_t outStride = size_t(to.channels) * to.bytesPerSample;
    for (size_t f = 0; f < outFrames; ++f) {
        // Past the source's end the last frame repeats.
        size_t from_frame = f < out->size() / 2 ? f : out->size() / 2 - 1;
        int left = (*out)[2 * from_frame], right = (*out)[2 * from_frame + 1];
        uint8_t *frame = destination->samples + f * outStride;
        if (to.channels == 1) {
            writeSample(frame, to, (left + right) / 2);
        } else {
            writeSample(frame, to, left);
            writeSample(frame + to.bytesPerSample, to, right);
        }
    }
    return 1;
}
