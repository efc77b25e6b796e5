// The audio converter against memcpy of the same bytes, and how far the
// playback position strays from the sound actually played by the null output
// (against the clock) and by SDL's disk driver (against its capture file,
// which SDL writes through a stdio buffer: it trails the device by up to one
// device period, so that figure is an upper bound).
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "audio/output_driver.h"
#include "support/ratio_reporter.h"
#include "ztlib.h"

namespace {

// One second of sound at 44100 Hz.
constexpr uint32_t Frames = 44100;

// Writes 16-bit values whatever the format says, so callers must pass two bytes per sample. The
// wave runs on across the interleaved samples, so left and right differ slightly.
ZTAudioBuffer *sine(ZTAudioFormat format, uint32_t frames) {
    ZTAudioBuffer *b = AllocAudioBufferZT(&format, (unsigned long)frames);
    auto *s = reinterpret_cast<int16_t *>(b->samples);
    for (uint32_t i = 0; i < frames * format.channels; ++i)
        s[i] = int16_t(std::lround(20000 * std::sin(i * 0.01)));
    return b;
}

// The destination's length follows the rates: 48000 frames for 44100 to 48000, and an unchanged
// 44100 for equal rates. Only the rate benchmark therefore reaches the resampler.
void convert(benchmark::State &state, ZTAudioFormat from, ZTAudioFormat to) {
    ZTAudioBuffer *src = sine(from, Frames);
    ZTAudioBuffer *dst = AllocAudioBufferZT(&to, (unsigned long)(uint64_t(Frames) * to.sampleRate / from.sampleRate));
    for (auto _ : state) {
        ConvertAudioZT(src, dst);
        benchmark::DoNotOptimize(dst->samples);
    }
    // Counts source bytes, 176400 per pass, even when the output is smaller, so the figure lines
    // up with the memcpy benchmark.
    state.SetBytesProcessed(int64_t(state.iterations()) * Frames * 4);
    FreeAudioBufferZT(src);
    FreeAudioBufferZT(dst);
}

void BM_ConvertByteOrder(benchmark::State &state) { convert(state, {44100, 2, 2, 0}, {44100, 2, 2, ZTAF_BigEndian16}); }
void BM_ConvertToMono8(benchmark::State &state) { convert(state, {44100, 2, 2, 0}, {44100, 1, 1, ZTAF_Unsigned8}); }
void BM_ConvertRate(benchmark::State &state) { convert(state, {44100, 2, 2, 0}, {48000, 2, 2, 0}); }

void BM_SameBytesMemcpy(benchmark::State &state) {
    std::vector<uint8_t> a(Frames * 4, 1), b(Frames * 4);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * Frames * 4);
}

// The index of the last frame in the capture: frame i holds i + 1.
long lastCaptured(const std::string &path) {
    struct stat info {};
    // Less than four bytes is not yet one stereo 16-bit frame; -1 tells the caller to skip this
    // reading.
    if (stat(path.c_str(), &info) != 0 || info.st_size < 4) return -1;
    std::ifstream in(path, std::ios::binary);
    in.seekg(info.st_size - 4);
    char w[2] = {};
    // The left sample is enough, since positionError writes the same value to both channels.
    in.read(w, 2);
    return long(int16_t(uint8_t(w[0]) | uint8_t(w[1]) << 8)) - 1;
}

void positionError(benchmark::State &state, bool sdl) {
    std::string capture = std::filesystem::temp_directory_path() / "ztbench-audio.raw";
    // Set before StartAudioPlaybackZT fetches its driver; a name SDL does not know leaves SDL
    // without a driver to open.
    setenv("SDL_AUDIODRIVER", sdl ? "disk" : "no-such-driver", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    zt::audio::forgetOutputDriverChoice();
    ZTAudioFormat format{44100, 2, 2, 0};
    // Five seconds of sound, while one pass sleeps for about 350 ms, so playback normally stays
    // far from the region's end.
    ZTAudioBuffer *b = AllocAudioBufferZT(&format, 5ul * Frames);
    auto *s = reinterpret_cast<int16_t *>(b->samples);
    // The ramp runs from 1 to 30000 and starts again, so it fits a positive 16-bit sample and no
    // frame looks like silence.
    for (uint32_t i = 0; i < 5 * Frames; ++i) s[2 * i] = s[2 * i + 1] = int16_t(i % 30000 + 1);
    SetAudioPlaybackBufferZT(b);
    // The engine's region is empty until it is set, and regionRule answers 0 for every position in
    // an empty region.
    SetAudioPlaybackRegionZT(0, 5 * Frames);
    double worst = 0, total = 0;
    long samples = 0;
    for (auto _ : state) {
        // The start resumes from the stored position. Without this reset the second pass would
        // begin where the first stopped, while the truth counts from zero again.
        SetAudioPositionZT(0);
        StartAudioPlaybackZT(0);
        auto started = std::chrono::steady_clock::now();
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(7));
            long position = GetAudioPositionZT();
            double truth;
            if (sdl) {
                long captured = lastCaptured(capture);
                // Nothing captured yet: the reading is left out of the mean and the maximum alike.
                if (captured < 0) continue;
                truth = double(captured);
                // The capture only tells the index modulo 30000, so the position is folded the
                // same way: frame 30000 holds 1, which reads back as 0.
                position %= 30000;
            } else {
                truth = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() * 44100;
            }
            // 44.1 frames last one millisecond, so an error of 441 frames is 10 ms.
            double error = std::fabs(double(position) - truth) / 44.1;
            worst = std::max(worst, error);
            total += error;
            ++samples;
        }
        StopAudioPlaybackZT();
    }
    state.counters["mean_error_ms"] = samples ? total / samples : 0;
    state.counters["max_error_ms"] = worst;
    // Detaches the buffer before it is freed, because the engine holds a bare pointer to its
    // samples.
    SetAudioPlaybackBufferZT(nullptr);
    FreeAudioBufferZT(b);
    std::filesystem::remove(capture);
}

void BM_PositionErrorNull(benchmark::State &state) { positionError(state, false); }
void BM_PositionErrorSdlDisk(benchmark::State &state) { positionError(state, true); }

BENCHMARK(BM_ConvertByteOrder);
BENCHMARK(BM_ConvertToMono8);
BENCHMARK(BM_ConvertRate);
BENCHMARK(BM_SameBytesMemcpy);
// The count is fixed because a pass is mostly sleep: three passes take a little over a second.
BENCHMARK(BM_PositionErrorNull)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PositionErrorSdlDisk)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (!InitZT(nullptr, nullptr, nullptr, nullptr, TagDone)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // The reporter gathers its times during the run, so the ratios can only be printed after it.
    reporter.printRatio("BM_ConvertByteOrder", "BM_SameBytesMemcpy");
    reporter.printRatio("BM_ConvertToMono8", "BM_SameBytesMemcpy");
    reporter.printRatio("BM_ConvertRate", "BM_SameBytesMemcpy");
    CleanUpZT();
    benchmark::Shutdown();
    return 0;
}
