// Playback through SDL's disk audio driver, whose file holds exactly what the
// device played, and through the null output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "audio/output_driver.h"
#include "support/library_fixture.h"
#include "support/temp_folder.h"
#include "ztlib.h"

namespace {

using namespace std::chrono_literals;

// Frame i of the test sound holds (i + 1, -(i + 1)): never silence, every frame
// telling its own index.
class Playback : public LibraryTest {
protected:
    // The environment is set before the remembered driver choice is dropped, so the next start
    // looks again and picks the disk driver; a choice left by an earlier test in the same process
    // would otherwise stay in force. Volume, mute and offset are put back because tests change
    // them.
    void SetUp() override {
        LibraryTest::SetUp();
        capture = folder / "played.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
        zt::audio::forgetOutputDriverChoice();
        SetAudioVolumeZT(1.0);
        MuteAudioZT(0);
        SetAudioBufferTimeOffsetZT(0);
    }
    // The order matters: playback stops and lets go of the buffer before the samples are freed,
    // and all of it happens before the library goes down. In CleanUpStopsPlayback `sound` is still
    // null here.
    void TearDown() override {
        StopAudioPlaybackZT();
        SetAudioPlaybackBufferZT(nullptr);
        FreeAudioBufferZT(sound);
        LibraryTest::TearDown();
    }

    // Builds the sound and makes it the playback buffer. An ASSERT in here ends only this helper,
    // not the calling test. Call it once per test, since a second call would overwrite the pointer
    // that TearDown frees.
    void makeSound(unsigned long frames, uint32_t rate = 44100) {
        ZTAudioFormat format{rate, 2, 2, 0};
        sound = AllocAudioBufferZT(&format, frames);
        ASSERT_NE(sound, nullptr);
        auto *s = reinterpret_cast<int16_t *>(sound->samples);
        // Frame 0 holds (1, -1) and frame 2999 holds (3000, -3000). From frame 32767 on the left
        // value wraps to negative, and it would first reach zero at frame 65535, so longer sounds
        // would break the silence checks.
        for (unsigned long i = 0; i < frames; ++i) s[2 * i] = int16_t(i + 1), s[2 * i + 1] = int16_t(-int(i + 1));
        ASSERT_EQ(SetAudioPlaybackBufferZT(sound), 1);
    }

    // The left channel of the played frames after the leading silence of the paused device.
    std::vector<int16_t> played() const {
        // Each call reads the whole capture again, also while the device is still writing it. The
        // loops step by four bytes, two 16-bit channels, and leave out an incomplete frame at the
        // end. A capture of pure silence gives an empty vector.
        std::ifstream in(capture, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<int16_t> left;
        size_t i = 0;
        while (i + 4 <= bytes.size() && bytes[i] == 0 && bytes[i + 1] == 0) i += 4;
        // The samples are little-endian: bytes B8 0B give 0x0BB8 = 3000. The uint8_t casts keep a
        // byte of 0x80 or more from being sign-extended and spoiling the other half.
        for (; i + 4 <= bytes.size(); i += 4) left.push_back(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
        return left;
    }

    // Waits (bounded) until the position reaches `target`.
    static bool waitForPosition(long target) {
        // 400 rounds of 5 ms allow about two seconds. Callers must test the result, since false
        // means that the position never got there.
        for (int i = 0; i < 400; ++i) {
            if (GetAudioPositionZT() >= target) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    // Waits (bounded) until the capture holds more than `frames` frames of sound
    // besides the leading silence; the file trails the device by its stdio buffer.
    void waitForPlayed(size_t frames) const {
        // The extra 2048 frames are slack for what the file still lacks. Nothing is reported on a
        // time-out, so a test has to check the size of what it got. Silence after the first
        // sounding frame counts as played.
        for (int i = 0; i < 400 && played().size() <= frames + 2048; ++i) std::this_thread::sleep_for(5ms);
    }

    zt::test::TempFolder folder;
    std::string capture;
    // Owned by the fixture: set by makeSound, freed in TearDown.
    ZTAudioBuffer *sound = nullptr;
};

// No playback is ever started successfully here, so the values read back are exactly what the
// setters stored after swapping or clamping.
TEST_F(Playback, ControlsWhileStopped) {
    EXPECT_EQ(StartAudioPlaybackZT(0), 0) << "no buffer";
    EXPECT_EQ(SetAudioPlaybackBufferZT(nullptr), 0);
    makeSound(10);
    EXPECT_EQ(GetAudioPlaybackBufferZT(), sound);
    EXPECT_EQ(SetAudioPlaybackBufferZT(sound), 1);

    // The ends come in the wrong order and are swapped. The end is exclusive: with 50 to 100, a
    // position of 500 is clamped to 99 and one of 10 to 50.
    SetAudioPlaybackRegionZT(100, 50);
    long start = -1, end = -1;
    GetAudioPlaybackRegionZT(&start, &end);
    EXPECT_EQ(start, 50);
    EXPECT_EQ(end, 100);
    GetAudioPlaybackRegionZT(nullptr, nullptr);
    SetAudioPositionZT(500);
    EXPECT_EQ(GetAudioPositionZT(), 99);
    SetAudioPositionZT(10);
    EXPECT_EQ(GetAudioPositionZT(), 50);
    // An empty region has no last frame to clamp to, so the position becomes its start: 7 turns
    // into 0.
    SetAudioPlaybackRegionZT(0, 0);
    SetAudioPositionZT(7);
    EXPECT_EQ(GetAudioPositionZT(), 0);

    SetAudioFrequencyZT(0.5);
    EXPECT_EQ(GetAudioFrequencyZT(), 0.5);
    // A negative rate is clamped to zero, not played backwards.
    SetAudioFrequencyZT(-2);
    EXPECT_EQ(GetAudioFrequencyZT(), 0.0);
    SetAudioVolumeZT(0.25);
    EXPECT_EQ(GetAudioVolumeZT(), 0.25);
    MuteAudioZT(1);
    EXPECT_EQ(GetAudioMuteStateZT(), 1);
    SetAudioBufferTimeOffsetZT(1000);
    EXPECT_EQ(GetAudioBufferTimeOffsetZT(), 1000);
    EXPECT_EQ(AudioIsPlayingZT(), 0);
}

// Without looping the position stops at the last frame, 2999, while the device goes on playing
// that frame's value, 3000, until the stop.
TEST_F(Playback, PlaysTheRegionThenHoldsItsLastFrame) {
    makeSound(3000);
    SetAudioPlaybackRegionZT(0, 3000);
    SetAudioPositionZT(0);
    ASSERT_EQ(StartAudioPlaybackZT(0), 1);
    EXPECT_EQ(AudioIsPlayingZT(), 1);
    EXPECT_EQ(StartAudioPlaybackZT(0), 1) << "already playing";
    ASSERT_TRUE(waitForPosition(2999));
    EXPECT_EQ(GetAudioPositionZT(), 2999);
    StopAudioPlaybackZT();
    EXPECT_EQ(AudioIsPlayingZT(), 0);

    std::vector<int16_t> got = played();
    // Strictly more than 3000 frames are needed, so that the second loop has at least one held
    // frame to look at.
    ASSERT_GT(got.size(), 3000u);
    for (size_t i = 0; i < 3000; ++i) ASSERT_EQ(got[i], int16_t(i + 1)) << "frame " << i;
    for (size_t i = 3000; i < got.size(); ++i) ASSERT_EQ(got[i], 3000) << "after the end, frame " << i;
}

// Playback starts inside the region, so the first pass is shorter than the others: 50 frames from
// 250 to 299, then full passes of 200 from 100 to 299.
TEST_F(Playback, LoopsBackToTheRegionStart) {
    makeSound(1000);
    SetAudioPlaybackRegionZT(100, 300);
    SetAudioPositionZT(250);
    ASSERT_EQ(StartAudioPlaybackZT(1), 1);
    waitForPlayed(1000);
    StopAudioPlaybackZT();
    std::vector<int16_t> got = played();
    ASSERT_GT(got.size(), 1000u);
    long expected = 250;
    // The 1000 frames are the first 50, four full passes and 150 frames of a fifth, ending at
    // frame 249. The jump from 299 back to 100 is thus checked five times.
    for (size_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(got[i], int16_t(expected + 1)) << "frame " << i;
        expected = expected + 1 == 300 ? 100 : expected + 1;
    }
    long position = GetAudioPositionZT();
    EXPECT_GE(position, 100);
    EXPECT_LT(position, 300);
}

TEST_F(Playback, VolumeRateAndOffsetShapeWhatIsPlayed) {
    makeSound(600);
    auto *s = reinterpret_cast<int16_t *>(sound->samples);
    // The buffer is already set, and its samples are changed in place before the start. With
    // factor 16 the first frame still gives 7 at half volume; a plain 1 would be scaled to 0 and
    // be dropped by played() as leading silence.
    for (int i = 0; i < 600; ++i) s[2 * i] = int16_t((i + 1) * 16);  // loud enough to survive the volume
    SetAudioPlaybackRegionZT(0, 2000);
    // The offset puts the 600 frames at 1000 to 1599 on the timeline, inside the region of 0 to
    // 2000. Starting at 900 leaves 100 timeline frames before the sound.
    SetAudioBufferTimeOffsetZT(1000);
    SetAudioPositionZT(900);  // before the buffer: its first frame plays
    SetAudioFrequencyZT(0.5);
    SetAudioVolumeZT(0.5);
    ASSERT_EQ(StartAudioPlaybackZT(0), 1);
    waitForPlayed(800);
    StopAudioPlaybackZT();
    std::vector<int16_t> got = played();
    ASSERT_GT(got.size(), 800u);
    // The expected values repeat the integer arithmetic with its rounding down: the gain is 32767,
    // so 16 * 32767 / 65535 gives 7, not 8.
    const int gain = int(0.5 * 65535);
    // 100 timeline frames before the buffer at half speed: 200 copies of frame 0.
    for (size_t i = 0; i < 200; ++i) ASSERT_EQ(got[i], 16 * gain / 65535) << i;
    // At half speed each buffer frame is heard twice: i = 200 and 201 both expect frame 0, and i =
    // 799 expects frame 299, 4800 before the gain and 2399 after it.
    for (size_t i = 200; i < 800; ++i) ASSERT_EQ(got[i], int((i - 200) / 2 + 1) * 16 * gain / 65535) << i;
}

TEST_F(Playback, MuteIsHeardAtOnceWhilePlayingAndAtTheNextStartOtherwise) {
    makeSound(20000);
    SetAudioPlaybackRegionZT(0, 20000);
    // Muted before the start, the device gets only zeros, which played() drops as leading silence.
    // Should any of them remain in the capture, they do not disturb the second half of the test
    // either.
    MuteAudioZT(1);
    ASSERT_EQ(StartAudioPlaybackZT(0), 1);
    std::this_thread::sleep_for(20ms);
    StopAudioPlaybackZT();
    EXPECT_TRUE(played().empty()) << "only silence was played";

    MuteAudioZT(0);
    SetAudioPositionZT(0);
    ASSERT_EQ(StartAudioPlaybackZT(0), 1);
    waitForPlayed(1000);
    // Playback began at 0 with the normal rate, so this position is also the number of frames
    // heard so far. It is read before the mute and can therefore serve as the lower bound below.
    long heardAtMute = GetAudioPositionZT();
    MuteAudioZT(1);
    // Zeros after the sound count as played, so this wait ends even though nothing more is
    // audible, and it leaves a stretch of silence to check.
    waitForPlayed(6000);
    StopAudioPlaybackZT();
    std::vector<int16_t> got = played();
    ASSERT_FALSE(got.empty());
    // The first 20000 frames of the test sound contain no zero, so the first zero in the capture
    // marks the point where the mute took effect.
    size_t sounding = 0;
    while (sounding < got.size() && got[sounding] != 0) ++sounding;
    for (size_t i = sounding; i < got.size(); ++i) ASSERT_EQ(got[i], 0) << "after the mute, frame " << i;
    // The queued sound is silenced too: the mute is not heard only after the queue.
    EXPECT_LT(long(sounding), heardAtMute + 4096);
    EXPECT_GE(long(sounding), heardAtMute - 1);
}

// Compares the reported position with the index stored in the newest captured frame, ten times
// while playing.
TEST_F(Playback, PositionIsWhatHasBeenHeard) {
    makeSound(44100);
    SetAudioPlaybackRegionZT(0, 44100);
    SetAudioPositionZT(0);
    ASSERT_EQ(StartAudioPlaybackZT(0), 1);
    long previous = 0, worst = 0;
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(20ms);
        long position = GetAudioPositionZT();
        EXPECT_GE(position, previous) << "positions only advance";
        previous = position;
        // The last frame in the capture is the one just played; the file is
        // written through a stdio buffer, so it trails by up to a few kB.
        struct stat info {};
        ASSERT_EQ(stat(capture.c_str(), &info), 0);
        std::ifstream in(capture, std::ios::binary);
        // Before the first frame reaches the file there is nothing to compare, and the seek offset
        // below would be negative.
        if (info.st_size < 4) continue;
        in.seekg(info.st_size - 4);
        char last[2] = {};
        in.read(last, 2);
        // A sample is its frame index plus one: bytes E8 03 are 1000, hence frame 999. Silence
        // gives -1 and is skipped, as are the values that wrapped to negative.
        int playedIndex = int16_t(uint8_t(last[0]) | uint8_t(last[1]) << 8) - 1;
        if (playedIndex < 0) continue;
        worst = std::max(worst, std::labs(position - playedIndex));
    }
    StopAudioPlaybackZT();
    // Without the queue accounted for, the error would be the whole queue (8192 frames).
    RecordProperty("worst_frames", int(worst));
    EXPECT_LT(worst, 3000) << "frames between the position and the capture";
    // Rules out a position that never moved from zero.
    EXPECT_GT(previous, 0);
}

// The position jumps at once, but frames already queued are still heard, so the capture runs on
// for a while and then jumps to a frame somewhat after 20000.
TEST_F(Playback, SeekWhilePlaying) {
    makeSound(30000);
    SetAudioPlaybackRegionZT(0, 30000);
    SetAudioPositionZT(0);
    ASSERT_EQ(StartAudioPlaybackZT(0), 1);
    waitForPlayed(500);
    SetAudioPositionZT(20000);
    EXPECT_GE(GetAudioPositionZT(), 20000);
    ASSERT_TRUE(waitForPosition(29999));
    StopAudioPlaybackZT();
    // The sound after the seek runs on from where the queue ahead of the
    // listener ended, so the heard timeline stays continuous.
    std::vector<int16_t> got = played();
    // Finds the first frame that does not follow its predecessor, which is the seek. Reaching the
    // end of the capture means that there was none.
    size_t jump = 1;
    while (jump < got.size() && got[jump] == got[jump - 1] + 1) ++jump;
    ASSERT_LT(jump, got.size()) << "no seek in the sound";
    EXPECT_GT(got[jump], 20000);
    // The new sound may begin later than 20000 by the queue of 8192 frames and 1024 more; the
    // final 1 is there because samples hold the index plus one, so 29217 is the highest value
    // allowed.
    EXPECT_LE(got[jump], 20000 + 8192 + 1024 + 1);
    // The check stops at 30000, the last frame, because from there on the same value is held and
    // no longer rises.
    for (size_t i = jump + 1; i < got.size() && got[i] != 30000; ++i) ASSERT_EQ(got[i], got[i - 1] + 1) << i;
}

TEST_F(Playback, CleanUpStopsPlayback) {
    // The application's own buffer, which it frees after the library is down.
    std::vector<int16_t> samples(2000, 100);
    // The 2000 samples make 1000 stereo frames. The library plays straight from memory that
    // belongs to the test, so it must have let go of it before `samples` is destroyed.
    ZTAudioBuffer own{{44100, 2, 2, 0}, reinterpret_cast<uint8_t *>(samples.data()), 1000};
    ASSERT_EQ(SetAudioPlaybackBufferZT(&own), 1);
    SetAudioPlaybackRegionZT(0, 1000);
    ASSERT_EQ(StartAudioPlaybackZT(1), 1);
    CleanUpZT();
    EXPECT_EQ(AudioIsPlayingZT(), 0);
    EXPECT_EQ(GetAudioPlaybackBufferZT(), nullptr) << "the application may free the buffer now";
    // Brings the library up again and stores it in the fixture's `env`, so that TearDown finds it
    // running as after other tests. The earlier buffer is not remembered, so the start that
    // follows fails.
    env = InitZT(nullptr, nullptr, nullptr, nullptr, TagDone);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(StartAudioPlaybackZT(0), 0);
}

TEST_F(Playback, NullOutputAdvancesInRealTime) {
    // SDL knows no driver of this name, which leads to the null output. The choice must be
    // forgotten again, after the variable has changed, for the new name to count.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    zt::audio::forgetOutputDriverChoice();
    makeSound(44100);
    SetAudioPlaybackRegionZT(0, 44100);
    SetAudioPositionZT(0);
    ASSERT_EQ(StartAudioPlaybackZT(0), 1);
    long first = GetAudioPositionZT();
    // 2000 frames are about 45 ms at 44100 Hz, which leaves room for a slow start.
    EXPECT_LT(first, 2000) << "nothing is heard before the start";
    std::this_thread::sleep_for(50ms);
    long later = GetAudioPositionZT();
    StopAudioPlaybackZT();
    EXPECT_GT(later, first);
    long stopped = GetAudioPositionZT();
    EXPECT_GE(stopped, later) << "the stop keeps what was heard";
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(GetAudioPositionZT(), stopped);
    struct stat info {};
    // The temporary folder starts without a capture, so a failing stat proves that no disk device
    // created one.
    EXPECT_NE(stat(capture.c_str(), &info), 0) << "the disk device was never opened";
}

// Adds nothing to the fixture; the separate suite name lets a test filter select the threaded test
// by itself.
class PlaybackThreaded : public Playback {};

// Start, stop and every setting from a second thread while the feeding runs.
TEST_F(PlaybackThreaded, ControlWhilePlaying) {
    makeSound(8000);
    SetAudioPlaybackRegionZT(0, 8000);
    ASSERT_EQ(StartAudioPlaybackZT(1), 1);
    std::atomic<bool> done{false};
    std::thread other([&] {
        // The values stay within bounds in every round: positions go up to 5850, rates from 0.5 to
        // 1.25, and the region shrinks to 390 to 7610. Rounds 9, 19, 29 and 39 also stop and
        // restart, looping in 9 and 29 only.
        for (int i = 0; i < 40 && !done; ++i) {
            SetAudioPositionZT(i * 150);
            SetAudioFrequencyZT(0.5 + (i % 4) * 0.25);
            SetAudioVolumeZT((i % 5) / 4.0);
            MuteAudioZT(i % 3 == 0);
            SetAudioPlaybackRegionZT(i * 10, 8000 - i * 10);
            SetAudioBufferTimeOffsetZT(i % 2);
            if (i % 10 == 9) {
                StopAudioPlaybackZT();
                StartAudioPlaybackZT(i % 20 == 9);
            }
            std::this_thread::sleep_for(2ms);
        }
    });
    for (int i = 0; i < 40; ++i) {
        long position = GetAudioPositionZT();
        long start = 0, end = 0;
        GetAudioPlaybackRegionZT(&start, &end);
        // The two threads interleave freely, so only what holds for every region the other thread
        // sets can be checked: the position lies within 0 to 7999.
        EXPECT_GE(position, 0);
        EXPECT_LT(position, 8000);
        (void)AudioIsPlayingZT();
        std::this_thread::sleep_for(2ms);
    }
    // The other thread must be joined before the final stop; otherwise one of its restarts could
    // come later and leave playback running.
    done = true;
    other.join();
    StopAudioPlaybackZT();
    EXPECT_EQ(AudioIsPlayingZT(), 0);
}

}  // namespace
