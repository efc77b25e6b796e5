// Reading a 1920 x 1080 PNG sequence and an OpenEXR (half RGBA) sequence
// through GetFrameZT, against OpenImageIO's own read of the same files into a
// buffer of 8-bit RGBA, in one run. Frames per second of each, and the ratios.
#include <OpenImageIO/imageio.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ztlib.h"

namespace {

// Frames is both the number of files written and the modulus the readers wrap by, and the opened
// clip must report the same count.
constexpr int Width = 1920, Height = 1080, Frames = 8;
// Has to end in a slash, because frameName appends the file name directly; main sets it before any
// file is written or read.
std::string folder;

// File numbers start at 1 while indices start at 0: index 0 with "png" gives shot.0001.png.
std::string frameName(const char *extension, int i) {
    char name[64];
    std::snprintf(name, sizeof name, "shot.%04d.%s", i + 1, extension);
    return folder + name;
}

// A picture-like frame: gradients, a flat area, a little noise, some alpha.
bool writeSequence(const char *extension) {
    std::vector<float> samples(size_t(Width) * Height * 4);
    for (int i = 0; i < Frames; ++i) {
        // Seeding from the frame index makes the noise differ between frames yet repeat exactly
        // from run to run.
        uint32_t noise = 12345u + uint32_t(i);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                noise = noise * 1103515245u + 12345u;
                float *s = samples.data() + (size_t(y) * Width + size_t(x)) * 4;
                const bool flat = x > 1200 && y > 600;
                s[0] = flat ? 0.2f : float((x + i * 3) % 256) / 255.0f;
                s[1] = flat ? 0.2f : float((y + i) % 256) / 255.0f;
                // The diagonal ramp steps once every 16 pixels and one high bit of the generator
                // adds 0 or 1. At x = 100, y = 60 that is 160 >> 4 = 10, so blue is 10/256 or
                // 11/256.
                s[2] = flat ? 0.2f : float(((x + y) >> 4) % 256 + ((noise >> 29) & 1)) / 256.0f;
                s[3] = flat ? 0.5f : 1.0f;
            }
        const std::string path = frameName(extension, i);
        auto out = OIIO::ImageOutput::create(path);
        if (!out) return false;
        OIIO::ImageSpec spec(Width, Height, 4, std::string(extension) == "exr" ? OIIO::TypeDesc::HALF : OIIO::TypeDesc::UINT8);
        spec.alpha_channel = 3;
        // Declares the colour as not multiplied by alpha, which matters in the flat area where
        // alpha is 0.5.
        spec.attribute("oiio:UnassociatedAlpha", 1);
        if (!out->open(path, spec) || !out->write_image(OIIO::TypeDesc::FLOAT, samples.data()) || !out->close())
            return false;
    }
    return true;
}

void readThroughClip(benchmark::State &state, const char *extension) {
    std::string first = frameName(extension, 0);
    ZTClip *clip = OpenClipZT(first.data(), ZTOC_NoSequenceDialog, 1ul, TagDone);
    ZTBitmap *frame = clip ? AllocBitmapZT(clip->width, clip->height, 32) : nullptr;
    // The null test on frame also covers a null clip, so clip is only dereferenced after it. The
    // count check confirms that all the files were found from the first one's name.
    if (!frame || !BeginClipIOZT(clip, TagDone) || clip->frameCount != Frames) {
        state.SkipWithError("the sequence did not open");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        // Frame numbers run 0 to 7 and then start again at 0, so the ninth iteration reads the
        // first file again.
        ZTTimeValue time{double(i++ % Frames), clip->frameRate};
        if (!GetFrameZT(clip, frame, &time, nullptr, TagDone)) state.SkipWithError("a frame failed");
        benchmark::DoNotOptimize(frame->pixels[0]);
    }
    // Each iteration reads one frame, so the iteration count divided by the measured time is the
    // frame rate: 200 iterations in 2 seconds give 100.
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    EndClipIOZT(clip, TagDone);
    CloseClipZT(clip);
    FreeClipZT(clip);
    FreeBitmapZT(frame);
}

void readThroughOiio(benchmark::State &state, const char *extension) {
    // Allocated once outside the loop, so the timing covers opening, decoding and conversion but
    // not this buffer.
    std::vector<uint8_t> buffer(size_t(Width) * Height * 4);
    OIIO::ImageSpec config;
    // Asks the reader to leave colour unmultiplied by alpha, sparing it that extra pass over the
    // pixels.
    config.attribute("oiio:UnassociatedAlpha", 1);
    int i = 0;
    for (auto _ : state) {
        auto in = OIIO::ImageInput::open(frameName(extension, i++ % Frames), &config);
        if (!in || !in->read_image(0, 0, 0, 4, OIIO::TypeDesc::UINT8, buffer.data())) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer[0]);
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PngGetFrame(benchmark::State &state) { readThroughClip(state, "png"); }
void BM_PngOpenImageIO(benchmark::State &state) { readThroughOiio(state, "png"); }
void BM_ExrGetFrame(benchmark::State &state) { readThroughClip(state, "exr"); }
void BM_ExrOpenImageIO(benchmark::State &state) { readThroughOiio(state, "exr"); }
// MinTime becomes part of the reported name as "/min_time:2.000". The names passed to ratio in
// main must change with it, or the lookup finds nothing.
BENCHMARK(BM_PngGetFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PngOpenImageIO)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ExrGetFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ExrOpenImageIO)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Collects the rates while the console output goes on as usual, so that main can compare pairs
// once all runs are done.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.iterations > 0 && run.counters.count("frames_per_second"))
                rates[run.benchmark_name()] = run.counters.at("frames_per_second");
        ConsoleReporter::ReportRuns(runs);
    }
    void ratio(const char *label, const std::string &ours, const std::string &base, double target) {
        auto a = rates.find(ours), b = rates.find(base);
        // A benchmark left out by a command-line filter has no entry, so its ratio is skipped
        // silently; a zero base rate is skipped too, avoiding a division by zero.
        if (a == rates.end() || b == rates.end() || b->second <= 0) return;
        const double r = a->second / b->second;
        std::printf("%-52s %6.2fx  (target %.2fx: %s)\n", label, r, target, r >= target ? "met" : "not met");
    }
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    // A writable array is required, since mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/ztbench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    folder = std::string(pattern) + "/";
    if (!InitZT(nullptr, nullptr, nullptr, nullptr, TagDone)) return 1;
    InitFormatModulesZT(nullptr);
    if (!writeSequence("png") || !writeSequence("exr")) return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.ratio("PNG sequence: GetFrameZT vs OpenImageIO's read", "BM_PngGetFrame/min_time:2.000",
                   "BM_PngOpenImageIO/min_time:2.000", 0.9);
    reporter.ratio("EXR sequence: GetFrameZT vs OpenImageIO's read", "BM_ExrGetFrame/min_time:2.000",
                   "BM_ExrOpenImageIO/min_time:2.000", 0.9);
    CleanUpZT();
    std::filesystem::remove_all(folder);
    benchmark::Shutdown();
    return 0;
}
