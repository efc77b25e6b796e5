// Writing and reading 100 frames of 1920 x 1080 at 32 bits as a film strip and
// as a run-length frame file, against read() of the same files, and
// run-length decoding against memcpy of the decoded bytes. One core.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "media/formats/frame_file/frame_codec.h"
#include "ztlib.h"

namespace {

// Times clip writing, reading and run-length decoding, then compares pairs of throughputs. The
// file benchmarks share one temporary folder, which main creates and stores in `folder` before
// anything asks for a path. main also writes both clips once up front with writeClip, so readClip
// and rawRead find them, and the write benchmarks later replace them with the same pictures. The
// decode benchmark stays in memory: it encodes one picture once and decodes it repeatedly. Results
// pass through ThroughputReporter, which keeps bytes per second by benchmark name until main
// divides them.
constexpr int Width = 1920, Height = 1080, Frames = 100;
// The cast comes first so the whole product is computed in 64 bits: 1920 * 1080 * 4 = 8,294,400
// bytes.
constexpr uint64_t FrameBytes = uint64_t(Width) * Height * 4;

std::string folder;
std::string filmPath() { return folder + "bench.flm"; }
std::string framesPath() { return folder + "bench.ei"; }

// A picture-like frame: smooth gradients, a flat area, a little noise; moves with n.
void paint(ZTBitmap *b, int n) {
    // Seeded from n alone, so the same n paints the same picture on every run and the encoded
    // sizes stay comparable.
    uint32_t noise = 12345u + uint32_t(n);
    for (int y = 0; y < Height; ++y) {
        // Rows are found through bytesPerRow, so padding at the end of a row does no harm.
        uint8_t *p = b->pixels + size_t(y) * size_t(b->bytesPerRow);
        for (int x = 0; x < Width; ++x, p += 4) {
            // Relies on unsigned wraparound. It advances in the flat area too, where the value
            // goes unused.
            noise = noise * 1103515245u + 12345u;
            bool flat = x > 1200 && y > 600;
            p[0] = flat ? 0 : 255;
            p[1] = flat ? 40 : uint8_t((x + n * 3) >> 3);
            // The cast keeps the low eight bits, so the gradient restarts near the bottom: with n
            // = 0, y = 1079 gives 269, stored as 13.
            p[2] = flat ? 40 : uint8_t((y + n) >> 2);
            p[3] = flat ? 40 : uint8_t(((x + y) >> 4) + ((noise >> 29) & 1));
        }
    }
}

ZTBitmap *picture(int n) {
    // Painted on the first call and kept until the process ends, so callers must not free the
    // result. main's first writeClip fills it, which keeps painting out of the measured times.
    // Frames repeat every four: frame 5 gets picture 1.
    static std::vector<ZTBitmap *> cache;
    if (cache.empty())
        for (int i = 0; i < 4; ++i) {
            cache.push_back(AllocBitmapZT(Width, Height, 32));
            paint(cache.back(), i);
        }
    return cache[size_t(n) % cache.size()];
}

bool writeClip(const std::string &path) {
    ZTClip *clip = NewClipZT();
    clip->fileSpec = MakeFileSpecZT(path.c_str());
    clip->format = nullptr;  // the name's extension chooses the module
    clip->width = Width, clip->height = Height, clip->contents = 1;
    clip->alphaMode = ZTAlphaStored;
    clip->alphaPremultiplied = 0;
    // The first failure turns `ok` false, which skips the remaining steps and frames but still
    // reaches the closing calls below.
    bool ok = CreateClipZT(clip, 0) && BeginClipIOZT(clip, TagDone);
    for (int i = 0; ok && i < Frames; ++i) {
        ZTTimeValue t{double(i), clip->frameRate};
        ok = AddFrameZT(clip, picture(i), &t, nullptr, TagDone);
    }
    EndClipIOZT(clip, TagDone);
    CloseClipZT(clip);
    FreeClipZT(clip);
    return ok;
}

bool readClip(const std::string &path, ZTBitmap *frame) {
    ZTClip *clip = OpenClipZT(path.c_str(), ZTOC_NoAlphaGuess, 1ul, TagDone);
    if (!clip) return false;
    bool ok = BeginClipIOZT(clip, TagDone);
    // The count comes from the opened clip, not from Frames, and every frame is decoded into the
    // caller's one bitmap, so no bitmap is allocated per frame here.
    for (int i = 0; ok && i < clip->sourceFrames; ++i) {
        ZTTimeValue t{double(i), clip->frameRate};
        ok = GetFrameZT(clip, frame, &t, nullptr, TagDone);
        benchmark::DoNotOptimize(frame->pixels[0]);
    }
    EndClipIOZT(clip, TagDone);
    CloseClipZT(clip);
    FreeClipZT(clip);
    return ok;
}

// Reads to the end in pieces of the block's size, which both callers set to one frame. The block
// must not be empty, since a zero-length read returns 0 and ends the loop at once.
void rawRead(const std::string &path, std::vector<uint8_t> &block, benchmark::State &state) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        state.SkipWithError("cannot open");
        return;
    }
    while (read(fd, block.data(), block.size()) > 0) benchmark::DoNotOptimize(block[0]);
    close(fd);
}

void countFrames(benchmark::State &state) {
    // Call this after the timing loop, when iterations() is final. kIsRate divides by the measured
    // time: 3 iterations of 100 frames in 6 seconds show as 50 per second.
    state.counters["frames_per_second"] =
        benchmark::Counter(double(state.iterations()) * Frames, benchmark::Counter::kIsRate);
}

void BM_FilmStripWrite(benchmark::State &state) {
    for (auto _ : state)
        if (!writeClip(filmPath())) state.SkipWithError("write failed");
    countFrames(state);
}
// Fixed at three iterations because one alone handles 100 frames, about 829 MB of pixels.
BENCHMARK(BM_FilmStripWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FilmStripRead(benchmark::State &state) {
    ZTBitmap *frame = AllocBitmapZT(Width, Height, 32);
    for (auto _ : state)
        if (!readClip(filmPath(), frame)) state.SkipWithError("read failed");
    countFrames(state);
    // Counts bytes on disk rather than pixels, the same figure BM_FilmStripRawRead uses, so the
    // two rates can be divided.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(filmPath())));
    FreeBitmapZT(frame);
}
// MinTime adds "/min_time:2.000" to the reported name, and main looks results up by that full
// name. Changing the time here means changing the strings there.
BENCHMARK(BM_FilmStripRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FilmStripRawRead(benchmark::State &state) {
    std::vector<uint8_t> block(FrameBytes);
    for (auto _ : state) rawRead(filmPath(), block, state);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(filmPath())));
}
BENCHMARK(BM_FilmStripRawRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FrameFileWrite(benchmark::State &state) {
    for (auto _ : state)
        if (!writeClip(framesPath())) state.SkipWithError("write failed");
    countFrames(state);
}
BENCHMARK(BM_FrameFileWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FrameFileRead(benchmark::State &state) {
    ZTBitmap *frame = AllocBitmapZT(Width, Height, 32);
    for (auto _ : state)
        if (!readClip(framesPath(), frame)) state.SkipWithError("read failed");
    countFrames(state);
    // For this compressed format the file size differs from the decoded size, so this rate is not
    // a pixel rate.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(framesPath())));
    FreeBitmapZT(frame);
}
BENCHMARK(BM_FrameFileRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FrameFileRawRead(benchmark::State &state) {
    std::vector<uint8_t> block(FrameBytes);
    for (auto _ : state) rawRead(framesPath(), block, state);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(framesPath())));
}
BENCHMARK(BM_FrameFileRawRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One frame's run-length data decoded from memory into a bitmap.
void BM_RunLengthDecode(benchmark::State &state) {
    using namespace zt::media::framefile;
    struct Collect : FrameOutput {
        std::vector<uint8_t> bytes;
        // Always accepts the data, so the encoder is never stopped by its output.
        bool write(const uint8_t *from, size_t n) override {
            bytes.insert(bytes.end(), from, from + n);
            return true;
        }
    } encoded;
    FrameHeader header;
    // Filled in by hand to describe the picture encoded below: 24 colour bits plus 8 alpha bits
    // make the 32 passed to encodeFrame.
    header.right = Width, header.bottom = Height, header.colourBits = 24, header.alphaBits = 8;
    header.compression = 1;
    // The encoded size is not known yet, so the buffer is sized with the largest possible value;
    // the decoder below passes the real size.
    encodeFrame(picture(1), 32, true, workingBufferBytes(header, UINT64_MAX), encoded);
    ColourTable table{};
    ZTBitmap *frame = AllocBitmapZT(Width, Height, 32);
    for (auto _ : state) {
        // Made anew in each iteration so that decoding starts at the first encoded byte again.
        MemoryFrameInput input(encoded.bytes.data(), encoded.bytes.size());
        if (!decodeFrame(header, table, input, workingBufferBytes(header, encoded.bytes.size()), frame))
            state.SkipWithError("decode failed");
        benchmark::ClobberMemory();
    }
    // Counts decoded bytes, not encoded ones, to match what BM_DecodedBytesMemcpy copies.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FrameBytes));
    state.counters["compressed_percent"] = 100.0 * double(encoded.bytes.size()) / double(FrameBytes);
    FreeBitmapZT(frame);
}
BENCHMARK(BM_RunLengthDecode)->Unit(benchmark::kMicrosecond);

void BM_DecodedBytesMemcpy(benchmark::State &state) {
    ZTBitmap *frame = AllocBitmapZT(Width, Height, 32);
    std::vector<uint8_t> from(FrameBytes, 7);
    for (auto _ : state) {
        // Copies the frame as one block, treating its 1080 rows of 7680 bytes as contiguous.
        std::memcpy(frame->pixels, from.data(), FrameBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(FrameBytes));
    FreeBitmapZT(frame);
}
BENCHMARK(BM_DecodedBytesMemcpy)->Unit(benchmark::kMicrosecond);

// Keeps each run's bytes per second so throughputs can be compared.
class ThroughputReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        // With --benchmark_repetitions the median stands for the benchmark.
        for (const Run &run : runs) {
            // Benchmarks that set no byte count, such as the two writers, are printed but not
            // kept.
            if (!run.counters.count("bytes_per_second")) continue;
            // This name lacks the aggregate's suffix, so a median and its single repetitions share
            // one key.
            std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                rates[name] = run.counters.at("bytes_per_second");
                // Marks the name so that a later single run cannot replace the median. Without a
                // median, the last run with iterations wins.
                medians.insert(name);
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !medians.count(name)) {
                rates[name] = run.counters.at("bytes_per_second");
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void ratio(const char *label, const std::string &ours, const std::string &base, double target) {
        auto a = rates.find(ours), b = rates.find(base);
        // Prints nothing if either benchmark was filtered out or its name does not match, and
        // avoids dividing by zero.
        if (a == rates.end() || b == rates.end() || b->second <= 0) return;
        // For example, 3 GB/s against 4 GB/s gives 0.75, which misses a target of 0.8.
        double r = a->second / b->second;
        std::printf("%-52s %6.2fx  (target %.2fx: %s)\n", label, r, target, r >= target ? "met" : "not met");
    }
    std::map<std::string, double> rates;
    std::set<std::string> medians;
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/ztbench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    folder = std::string(pattern) + "/";
    if (!InitZT(nullptr, nullptr, nullptr, nullptr, TagDone)) return 1;
    // Has to precede the first writeClip, which leaves the choice of module to the file extension.
    InitFormatModulesZT(nullptr);
    // The read benchmarks need the files even when the write benchmarks are filtered out.
    if (!writeClip(filmPath()) || !writeClip(framesPath())) return 1;
    ThroughputReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.ratio("film strip reading vs read() of the file", "BM_FilmStripRead/min_time:2.000",
                   "BM_FilmStripRawRead/min_time:2.000", 0.8);
    // Neither benchmark sets MinTime, so these names carry no suffix.
    reporter.ratio("run-length decoding vs memcpy of the decoded bytes", "BM_RunLengthDecode",
                   "BM_DecodedBytesMemcpy", 1.0 / 3.0);
    reporter.ratio("frame file reading vs read() of the file (bytes on disk)", "BM_FrameFileRead/min_time:2.000",
                   "BM_FrameFileRawRead/min_time:2.000", 0.25);
    CleanUpZT();
    std::filesystem::remove_all(folder);
    benchmark::Shutdown();
    return 0;
}
