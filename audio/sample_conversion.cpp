// Conversion between audio formats: width, sign and byte order per sample,
// channels per frame, and rate by spreading the whole source over the whole
// destination through the platform resampler.
#include <memory>
#include <new>
#include <numeric>

#include "platform/resampler.h"
#include "zt_audio.h"

namespace {

// Sample layouts: 8-bit signed, 8-bit unsigned, 16-bit LSB first, 16-bit MSB first.
enum Layout { S8, U8, LE16, BE16 };

// Zero channels must be refused here: readPairs works out channels - 1 in unsigned arithmetic,
// which would wrap. The sample rate is not looked at, since ConvertAudioZT takes its ratio from
// the frame counts.
bool usableFormat(const ZTAudioFormat &format) {
    return (format.bytesPerSample == 1 || format.bytesPerSample == 2) && format.channels >= 1;
}

// Each width reads only its own flag, so a byte-order flag on 8-bit samples has no effect. Any
// width other than one counts as 16-bit, which is why usableFormat has to pass first.
Layout layoutOf(const ZTAudioFormat &format) {
    if (format.bytesPerSample == 1) return (format.formatFlags & ZTAF_Unsigned8) ? U8 : S8;
    return (format.formatFlags & ZTAF_BigEndian16) ? BE16 : LE16;
}

// A sample as a signed 16-bit value.
template <Layout L>
inline int readSample(const uint8_t *p) {
    // Scaling by 256 maps -128 to -32768 and 127 to 32512, so an 8-bit peak stays a little below
    // the 16-bit one.
    if constexpr (L == S8) return int(int8_t(p[0])) * 256;
    // Unsigned samples rest at 128: 128 becomes 0, 0 becomes -32768 and 255 becomes 32512.
    if constexpr (L == U8) return (int(p[0]) - 128) * 256;
    if constexpr (L == LE16) return int(int16_t(uint16_t(p[1] << 8 | p[0])));
    return int(int16_t(uint16_t(p[0] << 8 | p[1])));
}

// The value must already fit 16 bits. The 8-bit layouts drop the low byte without rounding, so 255
// becomes 0 and -1 stays -1 (127 when unsigned); a sample widened by readSample comes back
// exactly.
template <Layout L>
inline void writeSample(uint8_t *p, int value) {
    if constexpr (L == S8) p[0] = uint8_t(int8_t(value >> 8));  // arithmetic shift
    if constexpr (L == U8) p[0] = uint8_t(((value >> 8) + 128) & 0xFF);
    uint16_t word = uint16_t(int16_t(value));
    if constexpr (L == LE16) p[0] = uint8_t(word), p[1] = uint8_t(word >> 8);
    if constexpr (L == BE16) p[0] = uint8_t(word >> 8), p[1] = uint8_t(word);
}

// Left and right of every frame: channel 0 and the last channel.
template <Layout L>
void readPairs(const ZTAudioBuffer *source, int16_t *pairs) {
    const uint32_t width = source->format.bytesPerSample, stride = source->format.channels * width;
    // For mono this is 0, so both halves of the pair get the same sample. Six 16-bit channels give
    // 10 within a stride of 12, and the channels between are not read.
    const uint32_t last = (source->format.channels - 1) * width;
    const uint8_t *frame = source->samples;
    for (size_t f = 0; f < source->sampleCount; ++f, frame += stride) {
        pairs[2 * f] = int16_t(readSample<L>(frame));
        pairs[2 * f + 1] = int16_t(readSample<L>(frame + last));
    }
}

// Needs at least one available frame, because available - 1 would wrap at zero; ConvertAudioZT
// turns away an empty source before it gets here.
template <Layout L>
void writePairs(const int16_t *pairs, size_t available, ZTAudioBuffer *destination) {
    const uint32_t width = destination->format.bytesPerSample;
    const uint32_t stride = destination->format.channels * width;
    const bool mono = destination->format.channels == 1;
    uint8_t *frame = destination->samples;
    for (size_t f = 0; f < destination->sampleCount; ++f, frame += stride) {
        // Past the source's end the last frame repeats.
        const int16_t *pair = pairs + 2 * (f < available ? f : available - 1);
        int left = pair[0], right = pair[1];
        if (mono) {
            // The sum is taken in int, so 32767 + 32767 does not overflow. A mono source has equal
            // halves and keeps its value.
            writeSample<L>(frame, (left + right) / 2);
        } else {
            writeSample<L>(frame, left);
            writeSample<L>(frame + width, right);
        }
    }
}

// The layout is chosen once per buffer, which keeps the switch out of the sample loop.
void readAnyPairs(const ZTAudioBuffer *source, int16_t *pairs) {
    switch (layoutOf(source->format)) {
    case S8: return readPairs<S8>(source, pairs);
    case U8: return readPairs<U8>(source, pairs);
    case LE16: return readPairs<LE16>(source, pairs);
    case BE16: return readPairs<BE16>(source, pairs);
    }
}

void writeAnyPairs(const int16_t *pairs, size_t available, ZTAudioBuffer *destination) {
    switch (layoutOf(destination->format)) {
    case S8: return writePairs<S8>(pairs, available, destination);
    case U8: return writePairs<U8>(pairs, available, destination);
    case LE16: return writePairs<LE16>(pairs, available, destination);
    case BE16: return writePairs<BE16>(pairs, available, destination);
    }
}

}  // namespace

int ConvertAudioZT(const ZTAudioBuffer *source, ZTAudioBuffer *destination) {
    if (!source || !destination) return 0;
    const ZTAudioFormat &from = source->format;
    const ZTAudioFormat &to = destination->format;
    if (!usableFormat(from) || !usableFormat(to)) return 0;
    size_t outFrames = destination->sampleCount;
    // Tested before the source's length, so an empty destination succeeds even when the source is
    // empty too.
    if (outFrames == 0) return 1;
    size_t inFrames = source->sampleCount;
    if (inFrames == 0 || !source->samples || !destination->samples) return 0;

    // Every conversion passes through 16-bit stereo pairs, two values per frame. A failed
    // allocation returns 0 instead of throwing out of the exported function.
    std::unique_ptr<int16_t[]> pairs(new (std::nothrow) int16_t[inFrames * 2]);
    if (!pairs) return 0;
    readAnyPairs(source, pairs.get());

    // Declared outside the branch because out may point into it until the final write.
    std::unique_ptr<int16_t[]> spread;
    const int16_t *out = pairs.get();
    size_t available = inFrames;
    if (outFrames != inFrames) {
        // The frame counts are the rates: the source spans the destination exactly.
        uint64_t divisor = std::gcd(uint64_t(inFrames), uint64_t(outFrames));
        // For 44100 frames into 48000 the divisor is 300, giving the rates 147 and 160.
        uint64_t inRate = inFrames / divisor, outRate = outFrames / divisor;
        // The resampler takes int rates. Halving rounds up so that neither rate can reach zero, at
        // the price of a slightly changed ratio.
        while (inRate > uint64_t(INT32_MAX) || outRate > uint64_t(INT32_MAX)) {
            inRate = (inRate + 1) / 2;
            outRate = (outRate + 1) / 2;
        }
        spread.reset(new (std::nothrow) int16_t[outFrames * 2]);
        if (!spread || !zt::platform::resampleS16(pairs.get(), inFrames, int(inRate), spread.get(), outFrames,
                                                  int(outRate), 2))
            return 0;
        out = spread.get();
        available = outFrames;
    }

    // The destination is first written here, so each failure above leaves its samples as they
    // were.
    writeAnyPairs(out, available, destination);
    return 1;
}
