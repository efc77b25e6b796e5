// Memory running out at every allocation in turn: of the library's memory
// manager, and (with the allocator shim preloaded) of the system allocator
// under it and under the C++ library. Each run must end either as it would
// with memory enough or with a failure result and an error code; never with an
// exception escaping, a crash, a wrong answer or memory left behind.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/memory_internal.h"
#include "media/clip_support.h"

// Runs each scenario over and over, making a later allocation fail each time, until a run finishes
// without reaching the armed failure. arm and disarm bracket every run, first for the library's
// memory manager and then, if the shim is loaded, for the system allocator. A clip scenario
// reports an Outcome, and sweep judges it together with the library's block counts. The start-up
// test has a loop of its own, which starts and stops the library in each round.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {

using zt::test::ClipTest;

// The shim's controls when it is preloaded.
struct Shim {
    void (*failAfter)(long) = nullptr;
    int (*pending)() = nullptr;
    Shim() {
        // The controls are looked up by name at run time, so the test links without the shim; both
        // pointers are null when it is not in the process.
        failAfter = reinterpret_cast<void (*)(long)>(dlsym(RTLD_DEFAULT, "zt_shim_fail_after"));
        pending = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "zt_shim_failure_pending"));
    }
    bool loaded() const { return failAfter && pending; }
};

// Looked up once, on the first call. allocators() makes that call before a failure is armed, so
// the lookup is not disturbed by one.
const Shim &shim() {
    static Shim s;
    return s;
}

enum class Allocator { Library, System };

// The number is how many allocations still succeed: 0 fails the very next one. System may be
// passed only when the shim is loaded, which allocators() sees to.
void arm(Allocator a, long after) {
    if (a == Allocator::Library)
        zt::mem::failAllocationAfter(after);
    else
        shim().failAfter(after);
}

// True when the armed failure happened.
bool disarm(Allocator a) {
    // A failure still pending was never reached, so the answer is the opposite. It has to be read
    // before the counters are reset below.
    bool happened = a == Allocator::Library ? !zt::mem::allocationFailurePending() : !shim().pending();
    zt::mem::failAllocationAfter(-1);
    if (shim().loaded()) shim().failAfter(-1);
    return happened;
}

const char *nameOf(Allocator a) { return a == Allocator::Library ? "library" : "system"; }

std::vector<Allocator> allocators() {
    std::vector<Allocator> all{Allocator::Library};
    if (shim().loaded()) all.push_back(Allocator::System);
    return all;
}

// Failed is an acceptable end only while an allocation was really made to fail; Wrong never is,
// and covers both a bad result and a failure without an error code.
enum class Outcome { Complete, Failed, Wrong };

// The outcome of a step that failed: reported only when an error code says why.
Outcome failed() { return GetErrorZT() != ZTERR_None ? Outcome::Failed : Outcome::Wrong; }

// Runs `scenario` with the n-th allocation failing, for n = 0, 1, ... until a
// run passes every allocation. `check` runs with memory enough after a complete run.
void sweep(const std::function<Outcome(std::string *)> &scenario, const std::function<void()> &check = {}) {
    for (Allocator a : allocators()) {
        long runs = 0;
        // A scenario with 5 allocations fails at n = 0 to 4; at n = 5 nothing fails, so it must be
        // Complete and the loop breaks with runs at 5. The upper bound only stops a scenario that
        // never gets that far.
        for (long n = 0; n < 100000; ++n, ++runs) {
            SCOPED_TRACE(std::string(nameOf(a)) + " allocation " + std::to_string(n) + " failing");
            // Blocks in use before the run. The difference must be the same afterwards whatever
            // the outcome, so a failed scenario has to free what it had made.
            const unsigned long held = ZTEnv->allocCount - ZTEnv->freeCount;
            std::string why;
            Outcome outcome = Outcome::Wrong;
            // Armed after the trace text is built, so the strings made for it are not counted
            // among the scenario's allocations.
            arm(a, n);
            try {
                // ZT_TEST_STOP_AT_THROW: an escaping exception stops the program where it was thrown.
                if (std::getenv("ZT_TEST_STOP_AT_THROW"))
                    outcome = [&]() noexcept { return scenario(&why); }();
                else
                    outcome = scenario(&why);
            } catch (...) {
                // Disarmed before the failure is reported, since building the message allocates
                // too.
                disarm(a);
                FAIL() << "an exception left the library";
            }
            bool happened = disarm(a);
            ASSERT_NE(outcome, Outcome::Wrong) << why;
            EXPECT_EQ(ZTEnv->allocCount - ZTEnv->freeCount, held) << "library blocks left behind";
            // A run can be Complete although an allocation failed, when the library found another
            // way; its result is checked as well.
            if (outcome == Outcome::Complete && check) check();
            if (!happened) {
                EXPECT_EQ(outcome, Outcome::Complete) << "the run with memory enough failed: " << why;
                break;
            }
        }
        // At least four allocations must have been made to fail, or the sweep would have tested
        // next to nothing.
        EXPECT_GT(runs, 3) << nameOf(a);
        // The symbol is weak, so its address is null unless the leak sanitizer is linked in.
        if (__lsan_do_recoverable_leak_check) {
            EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << nameOf(a);
        }
    }
}

class AllocationFailures : public ClipTest {
protected:
    void SetUp() override {
        ClipTest::SetUp();
        pictures = {randomPicture(24, 10, 1), randomPicture(24, 10, 2), randomPicture(24, 10, 3)};
        // Every fourth byte from offset 0 gets i * 7 cut to 8 bits: offsets 4 and 8 get 28 and 56,
        // and offset 40 gets 280 - 256 = 24.
        for (ZTBitmap *p : pictures)
            for (uint32_t i = 0; i < p->byteSize; i += 4) p->pixels[i] = uint8_t(i * 7);  // varied alpha
        for (const char *name : {"in.ei", "in.flm"})
            ASSERT_TRUE(writeClip(folder / name, pictures, [](ZTClip *c) {
                // openReadWrite expects to find this mode again on opening and calls any other
                // Wrong.
                c->alphaMode = ZTAlphaStored;
                c->alphaPremultiplied = 0;
            }));
    }

    // Opens `in`, reads every frame, checks what it got, and writes them to `out`.
    Outcome openReadWrite(const std::string &in, const std::string &out, std::string *why) {
        ZTClip *clip = OpenClipZT(in.c_str(), TagDone);
        // The comma stores the reason first, then returns what failed() makes of the error code.
        if (!clip) return *why = "open", failed();
        Outcome outcome = Outcome::Complete;
        ZTBitmap *frame = nullptr;
        ZTClip *copy = nullptr;
        // Called straight after the failing step, because failed() reads the error code as it
        // stands at that moment, ahead of the cleanup calls.
        auto fail = [&](const char *step) {
            *why = step;
            outcome = failed();
        };
        // Opening with wrong properties is Wrong even if an allocation failed: the library
        // reported success, so no error code can excuse it.
        if (clip->frameCount != 3 || clip->width != 24 || clip->alphaMode != ZTAlphaStored) {
            *why = "opened with the wrong properties: alpha mode " + std::to_string(clip->alphaMode);
            outcome = Outcome::Wrong;
        } else if (!BeginClipIOZT(clip, TagDone)) {
            fail("begin reading");
        } else if (!(frame = AllocBitmapZT(24, 10, 32))) {
            fail("frame bitmap");
        } else if (!(copy = NewClipZT())) {
            fail("new clip");
        } else {
            copy->fileSpec = MakeFileSpecZT(out.c_str());
            copy->format = nullptr;  // the name's extension chooses the module
            copy->width = 24;
            copy->height = 10;
            copy->contents = 1;
            copy->alphaMode = ZTAlphaStored;
            copy->alphaPremultiplied = 0;
            if (!copy->fileSpec) {
                fail("output name");
            } else if (!CreateClipZT(copy, 0) || !BeginClipIOZT(copy, TagDone)) {
                fail("create");
            } else {
                for (int i = 0; i < 3 && outcome == Outcome::Complete; ++i) {
                    ZTTimeValue time{double(i), clip->frameRate};
                    if (!GetFrameZT(clip, frame, &time, nullptr, TagDone)) {
                        fail("read");
                    } else if (!samePixels(frame, pictures[size_t(i)])) {
                        *why = "frame " + std::to_string(i) + " read wrong";
                        outcome = Outcome::Wrong;
                    } else if (!AddFrameZT(copy, frame, &time, nullptr, TagDone)) {
                        fail("write");
                    }
                }
                // Ended even after a failed frame. Its own failure counts only when nothing went
                // wrong before, so the first reason is the one kept.
                if (!EndClipIOZT(copy, TagDone) && outcome == Outcome::Complete) fail("finish");
            }
            CloseClipZT(copy);
            FreeClipZT(copy);
        }
        // Every path after a successful open comes through here, since sweep compares the block
        // counts of failed runs too.
        FreeBitmapZT(frame);
        EndClipIOZT(clip, TagDone);
        CloseClipZT(clip);
        FreeClipZT(clip);
        return outcome;
    }

    // Reads the file back with no failure armed, which catches a copy that reported success but
    // stored wrong frames.
    void expectCopied(const std::string &out) {
        ZTClip *clip = openStored(out);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->frameCount, 3);
        ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(samePixels(readFrame(clip, i), pictures[size_t(i)])) << i;
        EndClipIOZT(clip, TagDone);
        FreeClipZT(clip);
    }

    std::vector<ZTBitmap *> pictures;
};

TEST_F(AllocationFailures, OpeningReadingAndWritingClips) {
    for (auto [in, out] : {std::pair{"in.ei", "out.flm"}, std::pair{"in.flm", "out.ei"}}) {
        SCOPED_TRACE(in);
        // All runs of a sweep share one output name, so a run may find a file there from an
        // earlier one.
        const std::string from = folder / in, to = folder / out;
        sweep([&](std::string *why) { return openReadWrite(from, to, why); }, [&] { expectCopied(to); });
    }
}

// Puts pictures[2] in place of frame 1, which held pictures[1], and reads it back through the same
// open clip; getting the old frame again would be Wrong.
TEST_F(AllocationFailures, ReplacingFramesInTheScratchFolder) {
    const std::string in = folder / "in.ei";
    sweep([&](std::string *why) {
        ZTClip *clip = OpenClipZT(in.c_str(), TagDone);
        if (!clip) return *why = "open", failed();
        Outcome outcome = Outcome::Complete;
        ZTBitmap *frame = AllocBitmapZT(24, 10, 32);
        ZTTimeValue one{1.0, clip->frameRate};
        if (!frame || !BeginClipIOZT(clip, TagDone)) {
            *why = "begin", outcome = failed();
        } else if (!ModifyFrameZT(clip, pictures[2], &one, nullptr, TagDone)) {
            *why = "modify", outcome = failed();
        } else if (!GetFrameZT(clip, frame, &one, nullptr, TagDone)) {
            *why = "read back", outcome = failed();
        } else if (!samePixels(frame, pictures[2])) {
            *why = "the replaced frame read wrong", outcome = Outcome::Wrong;
        }
        FreeBitmapZT(frame);
        EndClipIOZT(clip, TagDone);
        CloseClipZT(clip);
        FreeClipZT(clip);
        return outcome;
    });
}

// Starting and stopping the library, with its string file, window layer and workers.
ZTEnvironment *startFromBuildFolder() {
    // The build folder holds the library's string file.
    return InitZT(nullptr, nullptr, nullptr, nullptr, ZTI_HomeFolder, reinterpret_cast<unsigned long>(ZT_BUILD_DIR),
                  TagDone);
}

TEST(AllocationFailuresAtStart, StartingTheLibrary) {
    // Whether the library's string file is found from here at all.
    ASSERT_NE(startFromBuildFolder(), nullptr);
    // Learned from one start with memory enough. If the texts were found then, a later start that
    // returns an environment without them is an error, not a missing file.
    const bool texts = *GetStringZT(500000) != 0;
    CleanUpZT();
    for (Allocator a : allocators()) {
        long runs = 0;
        for (long n = 0; n < 100000; ++n, ++runs) {
            SCOPED_TRACE(std::string(nameOf(a)) + " allocation " + std::to_string(n) + " failing");
            arm(a, n);
            ZTEnvironment *env = nullptr;
            try {
                if (std::getenv("ZT_TEST_STOP_AT_THROW"))
                    env = []() noexcept { return startFromBuildFolder(); }();
                else
                    env = startFromBuildFolder();
            } catch (...) {
                disarm(a);
                FAIL() << "an exception left InitZT";
            }
            // Disarmed before the checks and CleanUpZT, so neither runs into the armed failure.
            bool happened = disarm(a);
            if (env) {
                if (texts) {
                    EXPECT_STRNE(GetStringZT(500000), "") << "started without its texts";
                }
                // Each successful start is undone before the next round, so the leak check after
                // the loop also covers what those starts allocated.
                CleanUpZT();
            }
            if (!happened) {
                // Nothing was made to fail in this round, so a null environment has no excuse.
                EXPECT_NE(env, nullptr);
                break;
            }
        }
        EXPECT_GT(runs, 3);
        if (__lsan_do_recoverable_leak_check) {
            EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << nameOf(a);
        }
    }
}

}  // namespace
