// Sound read from and appended to clips through a module's audio slots.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/library_fixture.h"
#include "ztlib.h"

namespace {

// A format module that keeps a clip's sound in memory.
struct SoundStore {
    // Interleaved sample frames in the clip's own format; readSound copies out of it and
    // writeSound appends to it.
    std::vector<uint8_t> bytes;
    size_t frameBytes = 4;
    // The range asked for in the latest read, in sample frames; -1 until there is one.
    long lastFirst = -1, lastCount = -1;
    // Calls are counted on entry, so refused reads count too.
    int reads = 0, writes = 0;
};
// Global because the slots are plain functions and cannot reach the fixture; SetUp resets it for
// each test.
SoundStore store;

int readSound(ZTClip *, void *samples, long firstSample, long sampleCount) {
    ++store.reads;
    store.lastFirst = firstSample, store.lastCount = sampleCount;
    size_t from = size_t(firstSample) * store.frameBytes, size = size_t(sampleCount) * store.frameBytes;
    // The sign is tested first, as a negative start has already wrapped in the unsigned offset. A
    // range past the stored sound is refused whole, with nothing copied.
    if (firstSample < 0 || from + size > store.bytes.size()) return 0;
    std::memcpy(samples, store.bytes.data() + from, size);
    return 1;
}

// Takes no position: sound goes on the end, already converted to the clip's format.
int writeSound(ZTClip *, void *samples, long sampleCount) {
    ++store.writes;
    auto *p = static_cast<uint8_t *>(samples);
    store.bytes.insert(store.bytes.end(), p, p + size_t(sampleCount) * store.frameBytes);
    return 1;
}

class ClipAudio : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        store = SoundStore{};
        module = {};
        module.readAudio = readSound;
        module.writeAudio = writeSound;
        clip = NewClipZT();
        ASSERT_NE(clip, nullptr);
        clip->format = &module;
        // GetAudioZT and AddAudioZT refuse to work without this flag, as the last test shows.
        clip->flags |= ZTCF_InIO;
        clip->contents = 3;
        clip->frameRate = 25;
        clip->sourceFrames = 10;
        clip->audioFormat = {8000, 2, 2, 0};  // 320 frames of sound per picture
        // 16-bit stereo: left = frame number, right = -frame number.
        for (int i = 0; i < 3200; ++i) {
            // Each sample names its own position, so a test can see from the value alone where a
            // read began.
            int16_t l = int16_t(i), r = int16_t(-i);
            store.bytes.insert(store.bytes.end(), {uint8_t(l), uint8_t(uint16_t(l) >> 8), uint8_t(r), uint8_t(uint16_t(r) >> 8)});
        }
    }
    void TearDown() override {
        // The module belongs to the fixture, so the clip is detached from it before being freed.
        clip->format = nullptr;
        FreeClipZT(clip);
        LibraryTest::TearDown();
    }
    static int16_t word(const uint8_t *p) { return int16_t(p[0] | p[1] << 8); }

    ZTFormatDesc module{};
    ZTClip *clip = nullptr;
};

TEST_F(ClipAudio, ReadsFromTheFirstSampleOfTheFrameHoldingTheTime) {
    ZTAudioFormat same{8000, 2, 2, 0};
    ZTAudioBuffer *b = AllocAudioBufferZT(&same, 16ul);
    // The fraction is dropped before samples are counted: 2 * 320 = 640, not 2.6 * 320 = 832.
    ZTTimeValue inside{2.6, 25};  // inside frame 2
    ASSERT_EQ(GetAudioZT(clip, b, &inside), 1);
    EXPECT_EQ(store.lastFirst, 640);
    EXPECT_EQ(store.lastCount, 16);
    EXPECT_EQ(word(b->samples), 640);
    EXPECT_EQ(word(b->samples + 2), -640);
    ASSERT_EQ(GetAudioZT(clip, b, 3ul), 1);
    EXPECT_EQ(store.lastFirst, 960);
    ASSERT_EQ(GetAudioZT(clip, b, 0), 1) << "a literal 0 is frame 0";
    EXPECT_EQ(store.lastFirst, 0);
    EXPECT_EQ(GetAudioZT(clip, b, -1), 0);
    // Together with the calls above, this checks that each integer type finds an overload without
    // a cast.
    EXPECT_EQ(GetAudioZT(clip, b, uint32_t(1)), 1);

    // The start time counts: frame 0 of the clip is at 4 frames.
    clip->startTime = {4, 25};
    // 5 - 4 = 1, so the read begins at sample 320. The time 2/25 below lies before the clip's
    // start and is refused.
    ZTTimeValue atFive{5, 25};
    ASSERT_EQ(GetAudioZT(clip, b, &atFive), 1);
    EXPECT_EQ(store.lastFirst, 320);
    ZTTimeValue before{2, 25};
    EXPECT_EQ(GetAudioZT(clip, b, &before), 0);
    FreeAudioBufferZT(b);
}

TEST_F(ClipAudio, ConvertsIntoTheCallersFormat) {
    ZTAudioFormat mono8{8000, 1, 1, ZTAF_Unsigned8};
    ZTAudioBuffer *b = AllocAudioBufferZT(&mono8, 4ul);
    // 16-bit stereo (1000, -1000) at frame 1000: mono is 0, unsigned 8-bit 128.
    ASSERT_EQ(GetAudioZT(clip, b, 0ul), 1);
    EXPECT_EQ(store.lastCount, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b->samples[i], 128);
    FreeAudioBufferZT(b);

    // Twice the rate: the clip's format is read for the same duration.
    ZTAudioFormat fast{16000, 2, 2, 0};
    // 640 frames at 16000 Hz last as long as 320 at 8000 Hz. Picture 5 starts at 5 * 320 = 1600,
    // and output frame 320 falls on source frame 1760.
    ZTAudioBuffer *f = AllocAudioBufferZT(&fast, 640ul);
    ASSERT_EQ(GetAudioZT(clip, f, 5ul), 1);
    EXPECT_EQ(store.lastFirst, 1600);
    EXPECT_EQ(store.lastCount, 320);
    EXPECT_NEAR(word(f->samples + 4 * 320), 1600 + 160, 3);  // halfway through, a ramp stays a ramp
    FreeAudioBufferZT(f);
}

TEST_F(ClipAudio, AppendsConvertedSound) {
    store.bytes.clear();
    ZTAudioFormat same{8000, 2, 2, 0}, mono{8000, 2, 1, ZTAF_BigEndian16};
    ZTAudioBuffer *a = AllocAudioBufferZT(&same, 3ul), *m = AllocAudioBufferZT(&mono, 2ul);
    a->samples[0] = 7;
    m->samples[0] = 0x01, m->samples[1] = 0x02;  // big-endian 0x0102 in both channels
    ASSERT_EQ(AddAudioZT(clip, a), 1);
    ASSERT_EQ(AddAudioZT(clip, m), 1);
    // Three frames and then two, at 4 bytes each: 12 + 8 = 20. The mono sound therefore starts at
    // byte 12, its left sample there and its right one at 14.
    ASSERT_EQ(store.bytes.size(), 20u);
    EXPECT_EQ(store.bytes[0], 7);
    EXPECT_EQ(word(store.bytes.data() + 12), 0x0102);
    EXPECT_EQ(word(store.bytes.data() + 14), 0x0102);
    FreeAudioBufferZT(a);
    FreeAudioBufferZT(m);
}

TEST_F(ClipAudio, FailsWithoutBracketSoundOrSlots) {
    ZTAudioFormat same{8000, 2, 2, 0};
    ZTAudioBuffer *b = AllocAudioBufferZT(&same, 8ul);
    // A marker that shows at the end whether a refused read wrote to the caller's buffer.
    b->samples[0] = 0x55;
    auto reject = [&](const char *why) {
        EXPECT_EQ(GetAudioZT(clip, b, 0ul), 0) << why;
        EXPECT_EQ(AddAudioZT(clip, b), 0) << why;
    };
    clip->flags &= ~ZTCF_InIO;
    reject("outside the transfer bracket");
    clip->flags |= ZTCF_InIO;
    clip->contents = 1;
    reject("no sound");
    clip->contents = 3;
    module.readAudio = nullptr, module.writeAudio = nullptr;
    reject("no audio slots");
    module.readAudio = readSound, module.writeAudio = writeSound;
    // The clip has 10 pictures, numbered 0 to 9.
    EXPECT_EQ(GetAudioZT(clip, b, 10ul), 0) << "past the last frame";
    EXPECT_EQ(GetAudioZT(nullptr, b, 0ul), 0);
    // Every refusal has to come before the module is called, so neither slot may have run.
    EXPECT_EQ(store.reads + store.writes, 0);
    EXPECT_EQ(b->samples[0], 0x55);
    FreeAudioBufferZT(b);
}

}  // namespace
