// G-buffer throughput on a 1920 x 1080 frame of all fourteen channels, a tenth
// of whose pixels hold two layers: scaling and cropping the whole array and
// extracting one object. Each reports output megapixels per second and
// `vs_memcpy`, its rate over memcpy's for the bytes of the result (the time
// memcpy takes over its own; 1.0 would be the limit). The ratios and their
// targets are printed at the end (medians with --benchmark_repetitions).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gbuffer/gbuffer_resample.h"
#include "zt_gbuffer.h"

namespace {

constexpr int Width = 1920, Height = 1080;
constexpr int ObjectCount = 16;

constexpr GBufferFormat roleFormats[ZTGBufferChannelCount] = {
    GBF_Float, GBF_UInt8,  GBF_UInt16, GBF_Float2, GBF_UInt32, GBF_RGBE32, GBF_UInt8,
    GBF_RGB24, GBF_UInt16, GBF_RGB24,  GBF_RGB24,  GBF_UInt64, GBF_RGB24,  GBF_UInt16};

void fillRandom(uint8_t *at, size_t n, std::mt19937 &rng) {
    for (size_t i = 0; i < n; ++i) at[i] = uint8_t(rng());
}

// The frame, built once: random planes, identifiers of a few objects, layer lists matching the index.
struct Frame {
    ZTGBufferArray array{};
    std::vector<uint8_t> image;
    ZTBitmap bitmap{};

    Frame() {
        InitZT(nullptr, nullptr, nullptr, nullptr, TagDone);
        std::mt19937 rng(1);
        ZTGBuffer *index = array.channels[GBC_LayerIndex] = AllocGBufferZT(Width + 1, Height, GBF_UInt16);
        for (int y = 0; y < Height; ++y) {
            auto *entries = reinterpret_cast<uint16_t *>(index->data + size_t(y) * index->bytesPerRow);
            entries[0] = 0;
            for (int x = 0; x < Width; ++x) entries[x + 1] = uint16_t(entries[x] + (rng() % 10 == 0 ? 2 : 0));
        }
        for (int c = 0; c < GBC_LayerIndex; ++c) {
            ZTGBuffer *b = array.channels[c] = AllocGBufferZT(Width, Height, roleFormats[c]);
            fillRandom(b->data, b->dataSize, rng);
            for (int y = 0; y < Height; ++y) {
                uint32_t total = reinterpret_cast<uint16_t *>(index->data + size_t(y) * index->bytesPerRow)[Width];
                ZTGBufferRow &row = b->layerRows[y];
                row.elements = static_cast<uint8_t *>(AllocMemoryZT(total * size_t(b->elementSize), 0));
                row.count = total;
                fillRandom(row.elements, total * size_t(b->elementSize), rng);
            }
        }
        // Identifiers of a few objects, so that one is a fraction of the frame.
        ZTGBuffer *ids = array.channels[GBC_Id16];
        auto setIds = [&](uint8_t *at, size_t n) {
            for (size_t i = 0; i < n; ++i) {
                uint16_t id = uint16_t(rng() % ObjectCount);
                std::memcpy(at + 2 * i, &id, 2);
            }
        };
        setIds(ids->data, size_t(Width) * Height);
        for (int y = 0; y < Height; ++y) setIds(ids->layerRows[y].elements, ids->layerRows[y].count);

        image.resize(size_t(Width) * Height * 4);
        fillRandom(image.data(), image.size(), rng);
        bitmap.width = Width;
        bitmap.height = Height;
        bitmap.depth = 32;
        bitmap.bytesPerRow = Width * 4;
        bitmap.bytesPerPixel = 4;
        bitmap.pixels = image.data();
        bitmap.byteSize = uint32_t(image.size());
    }
};

Frame &frame() {
    static Frame f;
    return f;
}

size_t arrayBytes(const ZTGBufferArray &a) {
    size_t bytes = 0;
    for (const ZTGBuffer *b : a.channels) {
        if (!b) continue;
        bytes += b->dataSize;
        for (int y = 0; y < b->height; ++y) bytes += size_t(b->layerRows[y].count) * b->elementSize;
    }
    return bytes;
}

// Seconds memcpy takes for `bytes`, the best of a few runs.
double memcpySeconds(size_t bytes) {
    static std::vector<uint8_t> from, to;
    from.assign(bytes, 1);
    to.assign(bytes, 0);
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Runs `step` for the benchmark's iterations and reports the counters for a
// result of `pixels` pixels held in `out`.
template <class Step>
void measure(benchmark::State &state, double pixels, const ZTGBufferArray &out, Step &&step) {
    step();  // the output slots and lists reach their steady sizes
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        step();
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perIteration = seconds / double(state.iterations());
    state.counters["MPix/s"] = benchmark::Counter(pixels / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB"] = double(arrayBytes(out)) / 1e6;
    state.counters["vs_memcpy"] = memcpySeconds(arrayBytes(out)) / perIteration;
}

void BM_ScaleArray(benchmark::State &state) {
    const long width = state.range(0), height = state.range(1);
    ZTGBufferArray out{};
    measure(state, double(width) * height, out,
            [&] { zt::gbuf::scaleArray(frame().array, out, GBM_All, width, height); });
    FreeGBufferArrayZT(&out);
}
BENCHMARK(BM_ScaleArray)->Args({1280, 720})->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

void BM_CropArray(benchmark::State &state) {
    const ZTRectT<long> rect{320, 180, 1280, 720};
    ZTGBufferArray out{};
    measure(state, double(rect.width) * rect.height, out,
            [&] { zt::gbuf::cropArray(frame().array, out, GBM_All, rect); });
    FreeGBufferArrayZT(&out);
}
BENCHMARK(BM_CropArray)->Unit(benchmark::kMillisecond);

void BM_ExtractObject(benchmark::State &state) {
    Frame &f = frame();
    ZTGBufferArray out{};
    for (int c = 0; c < ZTGBufferChannelCount; ++c)
        out.channels[c] = AllocGBufferZT(f.array.channels[c]->width, Height, roleFormats[c]);
    std::vector<uint8_t> pixels(f.image.size());
    ZTBitmap destination = f.bitmap;
    destination.pixels = pixels.data();
    const ZTRectT<long> whole{0, 0, Width, Height};
    measure(state, double(Width) * Height, out, [&] {
        ExtractGBufferLayerZT(&f.bitmap, &destination, 3, GBM_Id16, f.array, GBSEL_Equal, whole, &out, GBM_All);
    });
    FreeGBufferArrayZT(&out);
}
BENCHMARK(BM_ExtractObject)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's ratio (its median when repeated) to print against the targets.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            if (!run.counters.count("vs_memcpy")) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                ratios[name] = run.counters.at("vs_memcpy");
                medians.insert(name);
            } else if (run.run_type == Run::RT_Iteration && !medians.count(name)) {
                ratios[name] = run.counters.at("vs_memcpy");
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void print(const char *name, double target) const {
        auto at = ratios.find(name);
        if (at == ratios.end()) return;
        std::printf("%-40s %6.2fx memcpy  (target %.2fx: %s)\n", name, at->second, target,
                    at->second >= target ? "met" : "not met");
    }

private:
    std::map<std::string, double> ratios;
    std::set<std::string> medians;
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    for (const char *name : {"BM_ScaleArray/1280/720", "BM_ScaleArray/1920/1080", "BM_ScaleArray/3840/2160",
                             "BM_CropArray"})
        reporter.print(name, 0.5);
    reporter.print("BM_ExtractObject", 0.3);
    benchmark::Shutdown();
    return 0;
}
