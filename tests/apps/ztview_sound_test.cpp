// ztview playing a movie with sound, without a display: the pictures follow
// the sound heard (through SDL's disk audio device, whose file holds what was
// played, and through the null output when there is no device), muting plays
// silence, and the key file binds the mute key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

#include "apps/viewer_support.h"

namespace {

using namespace zt::test;

constexpr double Rate = 25;
constexpr long SampleRate = 48000;
constexpr long ClipFrames = 50;

struct Shown {
    long frame, sample, sampleRate;
};

class ZtviewSound : public LibraryTest {
protected:
    void SetUp() override {
        tool = std::string(ZT_BUILD_DIR) + "ztview";
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << "ztview is not built here";
        if (std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
        LibraryTest::SetUp();
        InitFormatModulesZT(nullptr);
        // Two seconds of pictures with a 1 kHz tone.
        movie = folder / "tone.avi";
        ASSERT_TRUE(makeMovie(movie, 2, "64x48"));
    }
    static bool makeMovie(const std::string &path, int seconds, const char *size) {
        // Every frame a picture of its own, so that a screenshot tells which frame it shows.
        std::string make = std::string("ffmpeg -hide_banner -loglevel error -y -f lavfi -i 'color=c=gray:size=") + size +
                           ":rate=25,format=yuv420p,geq=lum=mod(X*2+N*7\\,220)+16:cb=mod(N*13\\,200)+28:cr=128' "
                           "-f lavfi -i sine=frequency=1000:sample_rate=48000 -t " + std::to_string(seconds) +
                           " -pix_fmt yuv420p -c:a pcm_s16le '" + path + "' >/dev/null 2>&1";
        return std::system(make.c_str()) == 0;
    }
    // Runs ztview without a display, its sound going where `audio` says; its exit status.
    int run(std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> audio) {
        args.insert(args.begin(), tool);
        audio.insert(audio.end(), {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"XDG_CACHE_HOME", folder / "cache"},
                                   {"XDG_CONFIG_HOME", folder / "config"}});
        Process p;
        if (!p.start(args, childEnvironment(audio), folder / "out.txt", folder / "err.txt")) return -2;
        int status = p.wait(120000);
        out = readAll(folder / "out.txt");
        err = readAll(folder / "err.txt");
        return status;
    }
    // Playing into a disk file; SDL's delay per device period sets how fast the device takes sound.
    int playToDisk(std::vector<std::string> args, const std::string &capture, const char *delayMs = "") {
        return run(args, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", capture}, {"SDL_DISKAUDIODELAY", delayMs}});
    }
    // The frames the viewer noted with the sound heard when each was chosen.
    std::vector<Shown> shownFrames() const {
        std::vector<Shown> shown;
        std::istringstream lines(out);
        std::regex line(R"(ztview: frame (\d+) shown at sound sample (\d+) of (\d+) per second)");
        for (std::string text; std::getline(lines, text);)
            if (std::smatch m; std::regex_match(text, m, line))
                shown.push_back({std::stol(m[1]), std::stol(m[2]), std::stol(m[3])});
        return shown;
    }
    long lastFrame() const {
        std::smatch m;
        std::regex last(R"(the last frame (\d+) \()");
        return std::regex_search(out, m, last) ? std::stol(m[1]) : -1;
    }
    // The frame the screenshot shows.
    long frameInScreenshot(const std::string &shot) {
        Picture picture;
        if (!readPng(shot, &picture)) return -2;
        std::vector<Picture> views = expectedViews(movie);
        if (views.size() != size_t(ClipFrames)) return -3;
        for (long i = 0; i < long(views.size()); ++i) {
            long left = 0, top = 0;
            if (locate(picture, views[size_t(i)], &left, &top)) return frameShownAt(picture, views, left, top);
        }
        return -1;
    }
    // The movie's sound as the viewer plays it: 16-bit stereo.
    std::vector<int16_t> movieSound(const std::string &path, long seconds = 2) {
        std::vector<int16_t> samples;
        ZTClip *clip = OpenClipZT(path.c_str(), TagDone);
        if (!clip) return samples;
        BeginClipIOZT(clip, TagDone);
        ZTAudioFormat format{uint32_t(SampleRate), 2, 2, 0};
        ZTAudioBuffer *buffer = AllocAudioBufferZT(&format, seconds * SampleRate);
        if (buffer && GetAudioZT(clip, buffer, 0UL)) {
            samples.resize(size_t(buffer->sampleCount) * 2);
            std::memcpy(samples.data(), buffer->samples, samples.size() * 2);
        }
        FreeAudioBufferZT(buffer);
        EndClipIOZT(clip, TagDone);
        FreeClipZT(clip);
        return samples;
    }
    // What the disk device played after the silence it plays while it waits
    // to start, lined up with the movie's sound (which starts at 0 too).
    static std::vector<int16_t> heardSound(const std::string &capture, const std::vector<int16_t> &sound) {
        std::string bytes = readAll(capture);
        std::vector<int16_t> heard(bytes.size() / 2);
        std::memcpy(heard.data(), bytes.data(), heard.size() * 2);
        auto nonzero = [](const std::vector<int16_t> &v) {
            return std::find_if(v.begin(), v.end(), [](int16_t x) { return x != 0; }) - v.begin();
        };
        long lead = (nonzero(heard) & ~1L) - (nonzero(sound) & ~1L);
        heard.erase(heard.begin(), heard.begin() + std::clamp<long>(lead, 0, long(heard.size())));
        return heard;
    }
    // The heard sound is the start of `sound`; the device period playing when
    // the sound stopped may end in silence.
    static void expectHeardIsTheSound(const std::vector<int16_t> &heard, const std::vector<int16_t> &sound) {
        ASSERT_GT(heard.size(), 2u * 512);
        ASSERT_LE(heard.size(), sound.size());
        for (size_t i = 0; i < heard.size(); ++i)
            if (heard[i] != sound[i] && !(heard[i] == 0 && i + 2 * 512 >= heard.size())) {
                ADD_FAILURE() << "sample frame " << i / 2 << " of " << heard.size() / 2 << " differs";
                break;
            }
    }
    // Every frame noted is the one whose sound was heard, and playing moved on.
    static void expectFramesFollowTheSound(const std::vector<Shown> &shown) {
        ASSERT_GE(shown.size(), 5u);
        for (const Shown &s : shown) {
            EXPECT_EQ(s.sampleRate, SampleRate);
            long due = long(std::floor(double(s.sample) * Rate / double(SampleRate)));
            EXPECT_LE(std::abs(s.frame - due), 1) << "frame " << s.frame << " at sample " << s.sample;
            EXPECT_LT(s.frame, ClipFrames);
        }
    }

    TempFolder folder;
    std::string tool, movie, out, err;
};

TEST_F(ZtviewSound, PicturesFollowTheSoundHeard) {
    std::string capture = folder / "heard.raw", shot = folder / "shot.png";
    // The device takes its sound at well under real time: a viewer going by
    // the clock would run far ahead of what has been heard.
    ASSERT_EQ(playToDisk({"--headless", "--play", "--frames", "30", "--screenshot", shot, movie}, capture, "30"), 0)
        << err;
    std::vector<Shown> shown = shownFrames();
    ASSERT_NO_FATAL_FAILURE(expectFramesFollowTheSound(shown));
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i].frame, shown[i - 1].frame);
    // The picture left on show is the last frame noted, the one of the sound
    // heard when playing stopped, within a frame and the device's own period.
    long last = lastFrame();
    EXPECT_EQ(last, shown.back().frame) << out;
    EXPECT_EQ(frameInScreenshot(shot), last);
    EXPECT_GE(last, 28);
    // What was heard is the movie's sound from its start, the tone in both channels.
    std::vector<int16_t> sound = movieSound(movie);
    ASSERT_EQ(sound.size(), size_t(4 * SampleRate));
    std::vector<int16_t> heard = heardSound(capture, sound);
    long heardFrame = long(double(heard.size() / 2) * Rate / double(SampleRate));
    EXPECT_LE(std::abs(heardFrame - last), 2) << heard.size() / 2 << " sample frames heard";
    ASSERT_NO_FATAL_FAILURE(expectHeardIsTheSound(heard, sound));
    long crossings = 0;
    for (size_t i = 2; i < sound.size(); i += 2) crossings += (sound[i - 2] < 0) != (sound[i] < 0);
    EXPECT_NEAR(crossings, 4000, 8);  // 1 kHz over two seconds
}

// Sound longer than the viewer reads at once plays through a ring of a few
// seconds, refilled as it is heard: twelve seconds of a 70-second movie, the
// device taking sound at a few times real time.
TEST_F(ZtviewSound, LongSoundPlaysOnThroughTheRing) {
    std::string longMovie = folder / "long.avi", capture = folder / "long.raw";
    ASSERT_TRUE(makeMovie(longMovie, 70, "32x24"));
    ASSERT_EQ(playToDisk({"--headless", "--play", "--frames", "300", "--screenshot", folder / "s.png", longMovie},
                         capture, "3"),
              0)
        << err;
    std::vector<Shown> shown = shownFrames();
    ASSERT_GE(shown.size(), 5u);
    for (const Shown &s : shown)
        EXPECT_LE(std::abs(s.frame - long(std::floor(double(s.sample) * Rate / double(SampleRate)))), 1);
    EXPECT_GE(lastFrame(), 298);
    std::vector<int16_t> sound = movieSound(longMovie, 70);
    std::vector<int16_t> heard = heardSound(capture, sound);
    EXPECT_GT(heard.size(), size_t(2 * 10 * SampleRate));
    ASSERT_NO_FATAL_FAILURE(expectHeardIsTheSound(heard, sound));
}

TEST_F(ZtviewSound, WithoutASoundDeviceTheNullOutputKeepsTheTime) {
    std::string shot = folder / "shot.png";
    // 60 frames of a 50-frame clip: playing runs on from the end into the start.
    ASSERT_EQ(run({"--headless", "--play", "--frames", "60", "--screenshot", shot, movie},
                  {{"SDL_AUDIODRIVER", "no-such-driver"}}),
              0)
        << err;
    std::vector<Shown> shown = shownFrames();
    ASSERT_NO_FATAL_FAILURE(expectFramesFollowTheSound(shown));
    size_t wraps = 0;
    for (size_t i = 1; i < shown.size(); ++i) wraps += shown[i].frame < shown[i - 1].frame;
    EXPECT_EQ(wraps, 1u) << out;
    EXPECT_GE(shown.back().frame, 8);
    EXPECT_LT(shown.back().frame, 20);
    EXPECT_EQ(lastFrame(), shown.back().frame);
    EXPECT_EQ(frameInScreenshot(shot), shown.back().frame);

    // A clip without sound plays by the clock.
    ASSERT_EQ(run({"--headless", "--play", "--frames", "5", "--screenshot", shot}, {}), 0) << err;
    EXPECT_TRUE(shownFrames().empty());
    EXPECT_NE(out.find("shown by the clock"), std::string::npos) << out;
}

TEST_F(ZtviewSound, MutedSoundPlaysSilence) {
    std::string capture = folder / "muted.raw";
    ASSERT_EQ(playToDisk({"--headless", "--play", "--mute", "--frames", "10", "--screenshot", folder / "s.png", movie},
                         capture),
              0)
        << err;
    ASSERT_NO_FATAL_FAILURE(expectFramesFollowTheSound(shownFrames()));
    std::string bytes = readAll(capture);
    EXPECT_GE(bytes.size(), size_t(8 * SampleRate / Rate) * 4);  // the time went on
    EXPECT_EQ(bytes.find_first_not_of('\0'), std::string::npos);
}

TEST_F(ZtviewSound, TheKeyFileBindsMToMute) {
    enum { Mute = 41, PlayPause = 42 };
    static const ZTKeyActionName names[] = {{"Mute", Mute}, {"PlayPause", PlayPause}, {nullptr, 0}};
    static ZTKeySection section{nullptr, "Viewer", 0, names, nullptr, nullptr, nullptr, nullptr};
    std::string keys = folder.write("ztview.keys", readAll(std::string(ZT_BUILD_DIR) + "ztview.keys"));
    FreeMemoryZT(ZTEnv->homeFolder);
    ZTEnv->homeFolder = AllocString(folder.path().c_str());
    SetKeyFileZT("ztview.keys", &section);
    EXPECT_EQ(GetKeyActionZT(&section, 'm', 0), unsigned(Mute));
    EXPECT_EQ(GetKeyActionZT(&section, ZTKEY_Space, 0), unsigned(PlayPause));
    CleanupKeySectionZT(&section);
}

}  // namespace
