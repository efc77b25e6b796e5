// ztview playing a movie's sound in a real X11 window under a private Xvfb
// server, its sound captured by SDL's disk audio device: keys pressed through
// the X server play, mute and unmute, pause, and step without sound; a time
// typed while playing plays on from there; a dialog pauses playing.
#include <gtest/gtest.h>

#if ZT_TEST_HAVE_X11

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "apps/viewer_on_x.h"
#include "support/x_screen.h"
#include "support/xvfb_server.h"

namespace {

using namespace zt::test;

constexpr long ScreenWidth = 800, ScreenHeight = 600;
constexpr size_t BytesPerSecond = 48000 * 4;  // 16-bit stereo at the movie's rate

class ZtviewSoundOnX : public ViewerOnX {
protected:
    void SetUp() override {
        startOnX(ScreenWidth, ScreenHeight);
        if (IsSkipped() || HasFatalFailure()) return;
        if (std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
        movie = folder / "tone.avi";
        // Twelve seconds of a 1 kHz tone and pictures that differ in every frame.
        std::string make = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i 'color=c=gray:size=64x48:rate=25,"
                           "format=yuv420p,geq=lum=mod(X*2+N*7\\,220)+16:cb=mod(N*13\\,200)+28:cr=128' -f lavfi "
                           "-i sine=frequency=1000:sample_rate=48000 -t 12 -pix_fmt yuv420p -c:a pcm_s16le '" +
                           movie + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(make.c_str()), 0);
        views = expectedViews(movie);
        ASSERT_EQ(views.size(), 300u);
    }
    bool startViewer() {
        return ViewerOnX::startViewer({movie}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", capture}});
    }
    long frameNow() {
        ScreenShot shot;
        if (!grabScreen(server.display(), 0, 0, ScreenWidth, ScreenHeight, &shot)) return -1;
        Picture p{shot.width, shot.height, std::move(shot.pixels)};
        if (!found) found = locate(p, views[0], &left, &top);
        return found ? frameShownAt(p, views, left, top) : -1;
    }
    long waitForFrame(std::function<bool(long)> wanted, long ms = 10000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        long shown = -1;
        do {
            shown = frameNow();
            if (wanted(shown)) return shown;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return shown;
    }
    size_t captured() {
        std::error_code ignored;
        auto size = std::filesystem::file_size(capture, ignored);
        return ignored ? 0 : size_t(size);
    }
    // Waits until the capture holds `bytes` more than it holds now; false when it does not grow so far.
    bool waitForMoreSound(size_t bytes, long ms = 20000) {
        size_t from = captured();
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (captured() < from + bytes) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // The last `bytes` of what the device played: silent, or the tone.
    bool lastSoundSilent(size_t bytes) {
        std::string all = readAll(capture);
        if (all.size() < bytes) return false;
        return all.find_first_not_of('\0', all.size() - bytes) == std::string::npos;
    }
    long lastSoundCrossings(size_t bytes) {
        std::string all = readAll(capture);
        if (all.size() < bytes) return -1;
        const char *p = all.data() + (all.size() - bytes) / 4 * 4;
        long crossings = 0;
        int16_t before = 0;
        for (size_t i = 0; i + 4 <= bytes; i += 4) {
            int16_t v;
            std::memcpy(&v, p + i, 2);
            crossings += i > 0 && (before < 0) != (v < 0);
            before = v;
        }
        return crossings;
    }
    int key(const char *name) { return server.run({"xdotool", "key", name}); }
    // Starts the viewer and waits for its first frame.
    void showViewer() {
        ASSERT_TRUE(startViewer());
        ASSERT_EQ(waitForFrame([](long f) { return f == 0; }, 30000), 0) << readAll(folder / "err.txt");
    }
    // With the pointer resting on the frame, space plays: half a second of sound is heard.
    void startPlaying() {
        ASSERT_EQ(server.run({"xdotool", "mousemove", std::to_string(left + 30), std::to_string(top + 20)}), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(key("space"), 0);
        ASSERT_TRUE(waitForMoreSound(BytesPerSecond / 2));
    }

    std::string movie, capture = folder / "heard.raw";
    std::vector<Picture> views;
    bool found = false;
    long left = 0, top = 0;
};

TEST_F(ZtviewSoundOnX, KeysPlayMuteAndStepWithTheSound) {
    ASSERT_NO_FATAL_FAILURE(showViewer());

    // Playing: the tone is heard and the pictures move on.
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    EXPECT_GT(waitForFrame([](long f) { return f > 0; }), 0);
    EXPECT_NEAR(lastSoundCrossings(BytesPerSecond / 5), 400, 8);  // 1 kHz over a fifth of a second

    // m mutes at once, queued sound included, and m again brings the tone back.
    ASSERT_EQ(key("m"), 0);
    ASSERT_TRUE(waitForMoreSound(BytesPerSecond / 2));
    EXPECT_TRUE(lastSoundSilent(BytesPerSecond / 5));
    ASSERT_EQ(key("m"), 0);
    ASSERT_TRUE(waitForMoreSound(BytesPerSecond / 2));
    EXPECT_NEAR(lastSoundCrossings(BytesPerSecond / 5), 400, 8);

    // Paused, the device is let go; stepping shows the next frame without sound.
    ASSERT_EQ(key("space"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    long paused = frameNow();
    ASSERT_GE(paused, 0);
    size_t heard = captured();
    ASSERT_EQ(key("Right"), 0);
    EXPECT_EQ(waitForFrame([paused](long f) { return f == paused + 1; }), paused + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(captured(), heard);

    ASSERT_EQ(key("ctrl+q"), 0);
    EXPECT_EQ(viewer.wait(10000), 0) << readAll(folder / "err.txt");
}

// The pictures shown are those of the sound heard: after a time typed while
// playing they stay near that time only if the sound went there too.
TEST_F(ZtviewSoundOnX, ATimeTypedWhilePlayingPlaysOnFromThere) {
    ASSERT_NO_FATAL_FAILURE(showViewer());
    Controls c;
    ASSERT_TRUE(findControls(&c, top, views[0].height));
    ASSERT_NO_FATAL_FAILURE(startPlaying());
    long early = waitForFrame([](long f) { return f > 0; });
    ASSERT_GT(early, 0);
    ASSERT_LT(early, 75);

    ASSERT_NO_FATAL_FAILURE(typeTime(c, "200"));
    // The next frames shown are there at once: the sound playing on from
    // where it was would show the frames on the way first.
    long jumped = -1;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (jumped < 0 && std::chrono::steady_clock::now() < until) {
        long f = frameNow();
        if (f >= 200 && f < 230) {
            jumped = f;
        } else if (f >= 0) {
            EXPECT_LT(f, 170) << "the old sound went on towards the time typed";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(jumped, 200);
    // Over the next second of sound the pictures go on from there, never back
    // to where the sound was before.
    size_t from = captured();
    long seen = jumped;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (captured() < from + BytesPerSecond && std::chrono::steady_clock::now() < end) {
        long f = frameNow();
        if (f >= 0) {
            EXPECT_GE(f, jumped);
            seen = std::max(seen, f);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GE(captured(), from + BytesPerSecond);
    EXPECT_GT(seen, jumped + 10);
    EXPECT_LT(seen, jumped + 60);
    EXPECT_NEAR(lastSoundCrossings(BytesPerSecond / 5), 400, 8);

    ASSERT_EQ(key("ctrl+q"), 0);
    EXPECT_EQ(viewer.wait(10000), 0) << readAll(folder / "err.txt");
}

// While a dialog is up the loop reads no frames and refills no sound, so
// playing pauses for it and plays on once it is closed.
TEST_F(ZtviewSoundOnX, PlayingPausesWhileADialogIsUp) {
    ASSERT_NO_FATAL_FAILURE(showViewer());
    ASSERT_NO_FATAL_FAILURE(startPlaying());

    ASSERT_EQ(key("F1"), 0);  // About
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    size_t held = captured();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(captured(), held) << "the sound ran on behind the dialog";

    ASSERT_EQ(key("Return"), 0);
    EXPECT_TRUE(waitForMoreSound(BytesPerSecond / 2)) << "playing did not go on after the dialog";
    long on = waitForFrame([](long f) { return f > 0; });
    EXPECT_GT(on, 0);

    ASSERT_EQ(key("ctrl+q"), 0);
    EXPECT_EQ(viewer.wait(10000), 0) << readAll(folder / "err.txt");
}

}  // namespace

#endif
