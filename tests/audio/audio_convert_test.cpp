// Audio buffers and the converter between formats.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/library_fixture.h"
#include "ztlib.h"

namespace {

// Checks buffer allocation and ConvertAudioZT byte by byte against values worked out by hand. The
// allocation tests build their buffers directly, while the conversion tests fill a source Buffer,
// convert it into a second one whose format states the wanted layout, and read the raw bytes back.
// Sample layout, channel count and rate are mostly varied one at a time, so a failure points at
// one stage of the converter. The rate tests cannot compare bytes, so they measure the result
// through leftChannel and measuredFrequency instead.
class AudioBuffers : public LibraryTest {};
class AudioConvert : public LibraryTest {};

// Without these flags a one-byte sample is signed and a two-byte sample is little-endian.
constexpr uint32_t U8 = ZTAF_Unsigned8, BE = ZTAF_BigEndian16;

// Owns one library buffer for the length of a scope. Each object frees its pointer, so make it in
// place and do not copy it, or the same buffer is freed twice.
struct Buffer {
    ZTAudioBuffer *b;
    Buffer(ZTAudioFormat f, unsigned long frames) : b(AllocAudioBufferZT(&f, frames)) {}
    ~Buffer() { FreeAudioBufferZT(b); }
    ZTAudioBuffer *operator->() const { return b; }
};

TEST_F(AudioBuffers, AllocationRoundsTheDurationAndClears) {
    ZTAudioFormat cd{44100, 2, 2, 0};
    ZTTimeValue oneFrame{1, 25};
    ZTAudioBuffer *b = AllocAudioBufferZT(&cd, &oneFrame);
    ASSERT_NE(b, nullptr);
    // 44100 / 25 = 1764 frames, each of two 2-byte samples, so the loop below covers all 7056
    // bytes.
    EXPECT_EQ(b->sampleCount, 1764u);
    EXPECT_EQ(b->format.sampleRate, 44100u);
    for (uint32_t i = 0; i < b->sampleCount * 4; ++i) ASSERT_EQ(b->samples[i], 0);
    FreeAudioBufferZT(b);

    ZTTimeValue third{1, 3};  // 14700 exactly; 2/3 s of 8000 Hz is 5333.33 -> 5333
    ZTAudioFormat low{8000, 1, 1, 0};
    ZTTimeValue twoThirds{2, 3};
    ZTAudioBuffer *c = AllocAudioBufferZT(&low, &twoThirds);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->sampleCount, 5333u);
    FreeAudioBufferZT(c);
    ZTAudioBuffer *d = AllocAudioBufferZT(&cd, &third);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->sampleCount, 14700u);
    FreeAudioBufferZT(d);

    ZTAudioBuffer *e = AllocAudioBufferZT(&cd, 100ul);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->sampleCount, 100u);
    FreeAudioBufferZT(e);

    // The plain 0 also has to compile: it must pick a frame count, not a null time pointer. An
    // empty buffer is a valid result, whereas negative counts and times give null.
    ZTAudioBuffer *empty = AllocAudioBufferZT(&cd, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->sampleCount, 0u);
    FreeAudioBufferZT(empty);
    EXPECT_EQ(AllocAudioBufferZT(&cd, -5), nullptr);

    ZTTimeValue negative{-1, 25};
    EXPECT_EQ(AllocAudioBufferZT(&cd, &negative), nullptr);
    EXPECT_EQ(AllocAudioBufferZT(nullptr, 10ul), nullptr);
    FreeAudioBufferZT(nullptr);
}

// One sample through every pair of sample layouts, worked by hand.
struct Layout {
    uint32_t bytes, flags;
    std::vector<uint8_t> encoded;  // the same sample in this layout
};

TEST_F(AudioConvert, EverySampleLayoutPairTable) {
    // Rows hold one value each in all four layouts: 8-bit signed, 8-bit unsigned,
    // 16-bit little-endian, 16-bit big-endian. The 16-bit value is a multiple of
    // 256 so that it survives the 8-bit forms.
    struct Row {
        int8_t s8;
        uint8_t u8;
        int16_t s16;
    };
    // Each row obeys u8 = s8 + 128 and s16 = s8 * 256, for example 64, 192, 16384. A new row must
    // do the same, or the narrowing pairs cannot match.
    const Row rows[] = {{0, 128, 0}, {1, 129, 256}, {-1, 127, -256}, {127, 255, 32512}, {-128, 0, -32768}, {64, 192, 16384}};
    for (const Row &row : rows) {
        // The unsigned copy makes the shifts below plain byte extraction: -256 becomes 0xFF00,
        // stored as 00 FF little-endian and FF 00 big-endian.
        uint16_t w = uint16_t(row.s16);
        const Layout layouts[] = {{1, 0, {uint8_t(row.s8)}},
                                  {1, U8, {row.u8}},
                                  {2, 0, {uint8_t(w), uint8_t(w >> 8)}},
                                  {2, BE, {uint8_t(w >> 8), uint8_t(w)}}};
        // All 16 pairs run, including a layout converted to itself.
        for (const Layout &from : layouts)
            for (const Layout &to : layouts) {
                // One mono frame at equal rates, so that nothing but the sample layout can change
                // the value.
                Buffer src({44100, from.bytes, 1, from.flags}, 1), dst({44100, to.bytes, 1, to.flags}, 1);
                std::copy(from.encoded.begin(), from.encoded.end(), src->samples);
                ASSERT_EQ(ConvertAudioZT(src.b, dst.b), 1);
                for (size_t i = 0; i < to.encoded.size(); ++i)
                    EXPECT_EQ(dst->samples[i], to.encoded[i])
                        << "value " << row.s16 << " from " << from.bytes << "/" << from.flags << " to "
                        << to.bytes << "/" << to.flags;
            }
    }
}

TEST_F(AudioConvert, EightBitReadsAndNarrowingWrites) {
    // Unsigned 0, 128, 255 read as -32768, 0, 32512.
    Buffer src({8000, 1, 1, U8}, 3), dst({8000, 2, 1, 0}, 3);
    src->samples[0] = 0, src->samples[1] = 128, src->samples[2] = 255;
    ASSERT_EQ(ConvertAudioZT(src.b, dst.b), 1);
    // Joins the low and high byte; the cast to 16 bits brings the sign back, as 0x8000 becomes
    // -32768.
    auto at = [&](int i) { return int16_t(dst->samples[2 * i] | dst->samples[2 * i + 1] << 8); };
    EXPECT_EQ(at(0), -32768);
    EXPECT_EQ(at(1), 0);
    EXPECT_EQ(at(2), 32512);

    // 16-bit to 8-bit keeps the high byte, rounding toward minus infinity.
    Buffer wide({8000, 2, 1, 0}, 3), narrowS({8000, 1, 1, 0}, 3), narrowU({8000, 1, 1, U8}, 3);
    // The high bytes are FF, 00 and FE, hence -1, 0 and -2. Rounding toward zero would give 0, 0
    // and -1 instead. The unsigned results are the same values plus 128.
    const int16_t values[] = {-1, 255, -257};
    for (int i = 0; i < 3; ++i) wide->samples[2 * i] = uint8_t(values[i]), wide->samples[2 * i + 1] = uint8_t(uint16_t(values[i]) >> 8);
    ASSERT_EQ(ConvertAudioZT(wide.b, narrowS.b), 1);
    ASSERT_EQ(ConvertAudioZT(wide.b, narrowU.b), 1);
    EXPECT_EQ(int8_t(narrowS->samples[0]), -1);
    EXPECT_EQ(int8_t(narrowS->samples[1]), 0);
    EXPECT_EQ(int8_t(narrowS->samples[2]), -2);
    EXPECT_EQ(narrowU->samples[0], 127);
    EXPECT_EQ(narrowU->samples[1], 128);
    EXPECT_EQ(narrowU->samples[2], 126);
}

TEST_F(AudioConvert, ChannelsTakeFirstAndLastAndMonoAverages) {
    // These store and load one 16-bit little-endian sample at a byte address, so channel n of
    // frame f in a stereo buffer lies at f * 4 + n * 2.
    auto put = [](uint8_t *p, int16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(uint16_t(v) >> 8); };
    auto get = [](const uint8_t *p) { return int16_t(p[0] | p[1] << 8); };

    Buffer stereo({44100, 2, 2, 0}, 2), mono({44100, 2, 1, 0}, 2);
    put(stereo->samples + 0, 1000), put(stereo->samples + 2, -1000);
    // The sum is -3, and half of it must come out as -1; an arithmetic shift would give -2.
    put(stereo->samples + 4, -3), put(stereo->samples + 6, 0);
    ASSERT_EQ(ConvertAudioZT(stereo.b, mono.b), 1);
    EXPECT_EQ(get(mono->samples), 0);
    EXPECT_EQ(get(mono->samples + 2), -1);  // -3 / 2 truncates toward zero

    // Three channels: left is channel 0, right the last; a mono source feeds both.
    Buffer three({44100, 2, 3, 0}, 1), pair({44100, 2, 2, 0}, 1), four({44100, 2, 4, 0}, 1);
    put(three->samples, 11), put(three->samples + 2, 22), put(three->samples + 4, 33);
    ASSERT_EQ(ConvertAudioZT(three.b, pair.b), 1);
    EXPECT_EQ(get(pair->samples), 11);
    EXPECT_EQ(get(pair->samples + 2), 33);
    // Marks the third and fourth channels before the conversion, so that the test can tell
    // untouched samples from written ones.
    put(four->samples + 4, 77), put(four->samples + 6, 88);
    put(mono->samples, 5);
    Buffer oneMono({44100, 2, 1, 0}, 1);
    put(oneMono->samples, 5);
    ASSERT_EQ(ConvertAudioZT(oneMono.b, four.b), 1);
    EXPECT_EQ(get(four->samples), 5);
    EXPECT_EQ(get(four->samples + 2), 5);
    EXPECT_EQ(get(four->samples + 4), 77);  // further channels are left as they are
    EXPECT_EQ(get(four->samples + 6), 88);
}

TEST_F(AudioConvert, UnusableWidthsFail) {
    // Three bytes per sample is a width the converter refuses on either side. An empty buffer
    // fails only as the source.
    Buffer good({8000, 2, 1, 0}, 4), three({8000, 3, 1, 0}, 4), none({8000, 2, 1, 0}, 0);
    EXPECT_EQ(ConvertAudioZT(three.b, good.b), 0);
    EXPECT_EQ(ConvertAudioZT(good.b, three.b), 0);
    EXPECT_EQ(ConvertAudioZT(none.b, good.b), 0);  // nothing to read from
    EXPECT_EQ(ConvertAudioZT(good.b, none.b), 1);  // nothing to write
    EXPECT_EQ(ConvertAudioZT(nullptr, good.b), 0);
}

// Takes channel 0 of every frame. The buffer must hold 16-bit little-endian samples, since the
// stride and the byte order are fixed here.
std::vector<double> leftChannel(const ZTAudioBuffer *b) {
    std::vector<double> out(b->sampleCount);
    uint32_t stride = b->format.channels * 2;
    for (uint32_t i = 0; i < b->sampleCount; ++i)
        out[i] = int16_t(b->samples[i * stride] | b->samples[i * stride + 1] << 8);
    return out;
}

// Frequency of a sine by its zero crossings, interpolated between samples.
double measuredFrequency(const std::vector<double> &s, double rate) {
    // Negative means no crossing seen yet; a real position is never below 199 because of where the
    // loop starts.
    double first = -1, last = -1;
    int crossings = 0;
    // Leaves out 200 samples at each end, where a converter has no neighbours to work from. Adding
    // to i rather than subtracting from the size keeps short inputs from wrapping round.
    for (size_t i = 200; i + 200 < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0) {
            // Puts the crossing on the straight line between the two samples: -100 followed by 300
            // crosses a quarter of the way along. The divisor cannot be zero, as the first sample
            // is below zero and the second is not.
            double at = double(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0) first = at;
            last = at;
            ++crossings;
        }
    // Only upward crossings count, one per period, so n crossings span n - 1 periods. Fewer than
    // two give 0, which fails the comparison in the caller.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0;
}

TEST_F(AudioConvert, RateConversionKeepsASineFrequency) {
    struct Case {
        uint32_t from, to, fromChannels, toChannels;
        double hz;
    };
    const Case cases[] = {{44100, 48000, 2, 2, 1000}, {48000, 22050, 1, 2, 440}, {22050, 44100, 2, 1, 3000},
                          {8000, 44100, 1, 1, 250}};
    for (const Case &c : cases) {
        // Both buffers last a quarter of a second, for example 11025 frames in and 12000 out, so
        // the source covers the whole destination.
        Buffer src({c.from, 2, c.fromChannels, 0}, c.from / 4), dst({c.to, 2, c.toChannels, 0}, c.to / 4);
        uint32_t stride = c.fromChannels * 2;
        for (uint32_t i = 0; i < src->sampleCount; ++i)
            for (uint32_t ch = 0; ch < c.fromChannels; ++ch) {
                // Every channel carries the same sine, so averaging to mono or copying to stereo
                // leaves it unchanged. The peak of 20000 leaves room below 32767 for overshoot.
                int16_t v = int16_t(std::lround(20000 * std::sin(2 * M_PI * c.hz * i / c.from)));
                src->samples[i * stride + ch * 2] = uint8_t(v);
                src->samples[i * stride + ch * 2 + 1] = uint8_t(uint16_t(v) >> 8);
            }
        ASSERT_EQ(ConvertAudioZT(src.b, dst.b), 1);
        double got = measuredFrequency(leftChannel(dst.b), c.to);
        EXPECT_NEAR(got, c.hz, c.hz * 0.001) << c.from << " -> " << c.to;
        // Measuring the source as well shows that the measurement itself is accurate to 0.1
        // percent, which is 1 Hz at 1000 Hz.
        double in = measuredFrequency(leftChannel(src.b), c.from);
        EXPECT_NEAR(in, c.hz, c.hz * 0.001);
    }
}

TEST_F(AudioConvert, DoublingTheRateKeepsAConstantConstant) {
    Buffer src({22050, 2, 2, 0}, 100), dst({44100, 2, 2, 0}, 200);
    // 100 stereo frames are 200 samples; the output has 200 frames, so 400 samples are checked.
    for (int i = 0; i < 200; ++i) src->samples[2 * i] = uint8_t(1200 & 0xFF), src->samples[2 * i + 1] = uint8_t(1200 >> 8);
    ASSERT_EQ(ConvertAudioZT(src.b, dst.b), 1);
    for (int i = 0; i < 400; ++i) {
        int v = int16_t(dst->samples[2 * i] | dst->samples[2 * i + 1] << 8);
        // The ends are included, so the converter must not fade toward zero at the first or last
        // sample. The margin of 4 allows for rounding in the filter.
        ASSERT_NEAR(v, 1200, 4) << "sample " << i;
    }
}

}  // namespace
