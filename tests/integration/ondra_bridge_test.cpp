// The bridge to the Ondra system against a stand-in transfer library that
// the tests build: loading through the machine value, the codec hold, and
// the handler's jobs, bins and bin records.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "audio/output_driver.h"
#include "integration/registry_store.h"
#include "support/fake_transfer_library.h"
#include "support/temp_folder.h"
#include "ztlib.h"

namespace {

using zt::test::TempFolder;

class OndraBridge : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ZTLIB_REGISTRY_ROOT", registry.path().c_str(), 1);
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, TagDone), nullptr);
        SetErrorModeZT(2);
        InitFormatModulesZT(nullptr);
        UnloadOVxferZT();
    }
    void TearDown() override {
        UnloadOVxferZT();
        if (held) dlclose(held);
        CleanUpZT();
        unsetenv("ZTLIB_REGISTRY_ROOT");
    }
    // The machine value naming the transfer library's folder.
    static void setFolder(const std::string &folder) {
        zt::registry::Value value;
        value.data = folder;
        ASSERT_TRUE(zt::registry::writeValue(zt::registry::Scope::Machine, "Software\\orvane\\ondra", "Main Directory", value));
    }
    // Points the machine value at a transfer library folder (no trailing "/").
    void install(const std::string &variant) {
        std::string folder = std::string(ZT_TEST_TRANSFER_DIR) + variant;
        setFolder(folder);
    }
    // The stand-in's record, from the library the bridge loaded (kept loaded
    // until the test ends, so it outlives an unload by the bridge).
    FakeTransfer *fake(const std::string &variant = "complete") {
        std::string path = std::string(ZT_TEST_TRANSFER_DIR) + variant + "/OVxferR.so";
        void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!handle) return nullptr;
        if (held) dlclose(held);
        held = handle;
        auto state = reinterpret_cast<FakeTransferStateFunction>(dlsym(handle, "FakeTransferState"));
        return state ? state() : nullptr;
    }
    TempFolder registry;
    void *held = nullptr;
};

TEST_F(OndraBridge, WithoutTheSystemEverythingIsOff) {
    EXPECT_EQ(IsOndraInstalledZT(), 0);
    EXPECT_EQ(RequestOndraCodecZT(7000), 1);
    ReleaseOndraCodecZT();
    unsigned int count = 5;
    EXPECT_EQ(OVxferLoadJobsZT(&count), 7u);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(OVxferSetCodecAvailableZT(), 7u);
    ZTOndraHandler handler;
    EXPECT_EQ(handler.error(), 7u);
    // A value naming no existing folder loads nothing either.
    setFolder(registry.path() + "missing");
    UnloadOVxferZT();
    EXPECT_EQ(IsOndraInstalledZT(), 0);
}

TEST_F(OndraBridge, LibrariesThatRefuseOrLackEntriesAreLeftOff) {
    install("incomplete");
    EXPECT_EQ(IsOndraInstalledZT(), 0);
    EXPECT_EQ(fake("incomplete"), nullptr);  // unloaded again
    install("complete");
    EXPECT_EQ(IsOndraInstalledZT(), 0);  // tried once already
    UnloadOVxferZT();
    EXPECT_EQ(IsOndraInstalledZT(), 1);
    FakeTransfer *state = fake();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->versionCalls, 1);
    UnloadOVxferZT();
    EXPECT_EQ(state->shutDownCalls, 1);
}

TEST_F(OndraBridge, TheCodecHoldIsCounted) {
    install("complete");
    ASSERT_EQ(IsOndraInstalledZT(), 1);
    FakeTransfer *state = fake();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(RequestOndraCodecZT(7000), 1);
    EXPECT_EQ(RequestOndraCodecZT(5000), 1);
    EXPECT_EQ(state->freeCalls, 1);
    EXPECT_EQ(state->lastWait, 7000u);
    ReleaseOndraCodecZT();
    EXPECT_EQ(state->availableCalls, 0);
    ReleaseOndraCodecZT();
    EXPECT_EQ(state->availableCalls, 1);

    // A refused request leaves the count where it was: the next one asks again.
    state->freeAnswer = 0;
    EXPECT_EQ(RequestOndraCodecZT(7000), 0);
    EXPECT_EQ(state->availableCalls, 2);  // the undone hold gives the codec back
    state->freeAnswer = 1;
    EXPECT_EQ(RequestOndraCodecZT(7000), 1);
    EXPECT_EQ(state->freeCalls, 3);
    ReleaseOndraCodecZT();

    // An open AVI file holds the codec until it is closed.
    std::string movie = registry / "hold.avi";
    ASSERT_EQ(std::system(("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=16x16:rate=25 -frames:v 1 "
                           "-c:v rawvideo -pix_fmt bgr24 '" + movie + "' >/dev/null 2>&1")
                              .c_str()),
              0);
    const int before = state->freeCalls;
    ZTClip *clip = OpenClipZT(const_cast<char *>(movie.c_str()), TagDone);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(state->freeCalls, before + 1);
    const int available = state->availableCalls;
    CloseClipZT(clip);
    EXPECT_EQ(state->availableCalls, available + 1);
    FreeClipZT(clip);
    // Refused, the open fails and releases everything.
    state->freeAnswer = 0;
    EXPECT_EQ(OpenClipZT(const_cast<char *>(movie.c_str()), TagDone), nullptr);
    state->freeAnswer = 1;
}

// Playback through the real-time null output with a short sound of 16-bit stereo.
class PlaybackSound {
public:
    PlaybackSound() {
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        zt::audio::forgetOutputDriverChoice();
        ZTAudioFormat format{44100, 2, 2, 0};
        sound = AllocAudioBufferZT(&format, 4410);
        if (sound) SetAudioPlaybackBufferZT(sound);
        SetAudioPlaybackRegionZT(0, 4410);
    }
    ~PlaybackSound() {
        SetAudioPlaybackBufferZT(nullptr);
        FreeAudioBufferZT(sound);
        unsetenv("SDL_AUDIODRIVER");
        zt::audio::forgetOutputDriverChoice();
    }
    ZTAudioBuffer *sound = nullptr;
};

TEST_F(OndraBridge, PlaybackHoldsTheCodecWhileItPlays) {
    install("complete");
    ASSERT_EQ(IsOndraInstalledZT(), 1);
    FakeTransfer *state = fake();
    ASSERT_NE(state, nullptr);
    PlaybackSound sound;
    ASSERT_NE(sound.sound, nullptr);

    ASSERT_EQ(StartAudioPlaybackZT(0), 1);
    EXPECT_EQ(state->freeCalls, 1);
    EXPECT_EQ(state->lastWait, 5000u);
    EXPECT_EQ(StartAudioPlaybackZT(0), 1) << "already playing";
    EXPECT_EQ(state->freeCalls, 1) << "one hold for one playback";
    StopAudioPlaybackZT();
    EXPECT_EQ(state->availableCalls, 1);
    StopAudioPlaybackZT();
    EXPECT_EQ(state->availableCalls, 1) << "a stop while stopped gives nothing back";

    // Replacing the buffer stops the playback and with it the hold.
    ASSERT_EQ(StartAudioPlaybackZT(1), 1);
    ZTAudioFormat format{44100, 2, 2, 0};
    ZTAudioBuffer *other = AllocAudioBufferZT(&format, 100);
    ASSERT_NE(other, nullptr);
    SetAudioPlaybackBufferZT(other);
    EXPECT_EQ(AudioIsPlayingZT(), 0);
    EXPECT_EQ(state->availableCalls, 2);
    SetAudioPlaybackBufferZT(sound.sound);
    FreeAudioBufferZT(other);

    // Refused, playback does not start and the hold is undone.
    state->freeAnswer = 0;
    EXPECT_EQ(StartAudioPlaybackZT(0), 0);
    EXPECT_EQ(AudioIsPlayingZT(), 0);
    EXPECT_EQ(state->availableCalls, 3);
    state->freeAnswer = 1;
    const int asked = state->freeCalls;
    EXPECT_EQ(RequestOndraCodecZT(7000), 1);
    EXPECT_EQ(state->freeCalls, asked + 1) << "nothing held: the next hold asks again";
    ReleaseOndraCodecZT();
}

TEST_F(OndraBridge, HandlerListsAndAddsBinsAndRecords) {
    install("complete");
    auto *handler = new ZTOndraHandler;
    ASSERT_EQ(handler->error(), 0u);
    FakeTransfer *state = fake();
    ASSERT_NE(state, nullptr);

    List *jobs = handler->make_job_list();
    ASSERT_NE(jobs, nullptr);
    EXPECT_EQ(handler->error(), 0u);
    ASSERT_EQ(List_Entries(jobs), 2);  // the job without a name is skipped
    auto *sport = reinterpret_cast<ZTOndraJobNode *>(List_Entry(jobs, 1));
    EXPECT_STREQ(sport->node.name, "Sport");
    EXPECT_EQ(sport->node.id, 2u);
    EXPECT_STREQ(sport->text, "weekend");
    EXPECT_EQ(sport->value, 72u);
    Free_List(jobs);
    FreeMemoryZT(jobs);

    handler->create_bin(0, "titles");  // names compare ignoring case
    EXPECT_EQ(handler->error(), 10u);
    EXPECT_EQ(state->bins[0].size(), 2u);
    handler->create_bin(0, "Promos");
    EXPECT_EQ(handler->error(), 0u);
    ASSERT_EQ(state->bins[0].size(), 3u);
    EXPECT_EQ(state->bins[0][2], "Promos");
    handler->create_bin(9, "Lost");
    EXPECT_EQ(handler->error(), 42u);  // the library's own status

    // A module that keeps a file per frame (no bit 2), for .vpb files.
    auto *pictures = static_cast<ZTFormatDesc *>(AllocMemoryZT(sizeof(ZTFormatDesc), ZTMEM_Clear));
    pictures->probe = [](ZTFormatDesc *, const char *, unsigned long, unsigned long, unsigned long ext) {
        return ext == 0x76706200 ? 1 : 0;
    };
    pictures->importProperties = [](ZTFormatDesc *) { return 12ul; };
    AddTail(&ZTEnv->formatModuleList, &pictures->node);
    std::string movie = registry.write("cut.avi", "x"), frame = registry.write("still.vpb", "x");
    handler->create_bin_record(2, 0, const_cast<char *>(movie.c_str()), "Cut", "two", nullptr, "four", 1.5, true);
    EXPECT_EQ(handler->error(), 0u);
    ASSERT_TRUE(state->recordMade);
    EXPECT_EQ(state->loadedJob, 2u);
    EXPECT_EQ(state->recordPath, movie);
    EXPECT_EQ(state->recordName, "Cut");
    EXPECT_EQ(state->recordA, "four");
    EXPECT_EQ(state->recordB, "two");
    EXPECT_EQ(state->recordC, "");
    EXPECT_EQ(state->recordDuration, 1500000);
    EXPECT_EQ(state->recordFlag, 1u);
    EXPECT_EQ(state->recordFrameFiles, 0u);
    handler->create_bin_record(0, 1, const_cast<char *>(frame.c_str()), "Still", nullptr, nullptr, nullptr, 0.0, false);
    EXPECT_EQ(state->recordFrameFiles, 1u);
    EXPECT_EQ(state->recordFlag, 0u);

    handler->create_bin_record(0, 0, const_cast<char *>(movie.c_str()), nullptr, nullptr, nullptr, nullptr, 1, false);
    EXPECT_EQ(handler->error(), 8u);
    std::string other = registry.write("notes.txt", "x");
    handler->create_bin_record(0, 0, const_cast<char *>(other.c_str()), "Notes", nullptr, nullptr, nullptr, 1, false);
    EXPECT_EQ(handler->error(), 17u);
    handler->create_bin_record(0, 7, const_cast<char *>(movie.c_str()), "Cut", nullptr, nullptr, nullptr, 1, false);
    EXPECT_EQ(handler->error(), 43u);
    delete handler;
}

// Playback started and stopped on one thread while a movie's hold comes and
// goes on another: the counter stays exact, so every first hold asks for the
// codec and every last release gives it back.
class OndraBridgeThreaded : public OndraBridge {};

TEST_F(OndraBridgeThreaded, PlaybackAndMoviesHoldTheCodecFromTwoThreads) {
    install("complete");
    ASSERT_EQ(IsOndraInstalledZT(), 1);
    FakeTransfer *state = fake();
    ASSERT_NE(state, nullptr);
    PlaybackSound sound;
    ASSERT_NE(sound.sound, nullptr);
    constexpr int Rounds = 25;
    int started = 0;
    std::thread player([&] {
        for (int i = 0; i < Rounds; ++i) {
            started += StartAudioPlaybackZT(i & 1);
            (void)GetAudioPositionZT();
            StopAudioPlaybackZT();
        }
    });
    int held = 0;
    for (int i = 0; i < Rounds * 4; ++i) {
        held += RequestOndraCodecZT(7000);
        std::this_thread::yield();
        ReleaseOndraCodecZT();
    }
    player.join();
    EXPECT_EQ(started, Rounds);
    EXPECT_EQ(held, Rounds * 4);
    EXPECT_EQ(AudioIsPlayingZT(), 0);
    EXPECT_GE(state->freeCalls, 1);
    EXPECT_EQ(state->freeCalls, state->availableCalls) << "every first hold was given back by a last release";
    const int asked = state->freeCalls;
    EXPECT_EQ(RequestOndraCodecZT(7000), 1);
    EXPECT_EQ(state->freeCalls, asked + 1) << "the counter is back at nothing held";
    ReleaseOndraCodecZT();
}

}  // namespace
