// Reading 1080p25 movies through GetFrameZT against `ffmpeg -threads 1 -f null`
// on the same files (counter ratio_vs_ffmpeg: our frames per second over
// ffmpeg's), and random access against sequential decoding of a key frame
// interval (counter ratio_vs_interval: the cost of one random frame over the
// cost of decoding one interval). The movies are made with ffmpeg first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "ztlib.h"

namespace {

std::string folder;

struct Movie {
    const char *name;
    const char *args;   // ffmpeg encoding arguments
    int frames;
    int keyInterval;    // frames from one key frame to the next
};

const Movie Movies[] = {
    {"mjpeg.avi", "-c:v mjpeg -pix_fmt yuvj420p -q:v 3", 50, 1},
    {"qtrle.mov", "-c:v qtrle", 25, 1},
    {"raw.avi", "-c:v rawvideo -pix_fmt bgr24", 20, 1},
    {"ffvhuff.avi", "-c:v ffvhuff -pix_fmt bgra", 25, 1},  // decodes with frame threads
    {"h264.mp4", "-c:v libx264 -preset veryfast -g 12 -bf 0 -pix_fmt yuv420p", 48, 12},
};

std::string pathOf(const Movie &m) { return folder + m.name; }

bool makeMovies() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ztbench-movies-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return false;
    folder = pattern + "/";
    for (const Movie &m : Movies) {
        std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 "
                              "-frames:v " + std::to_string(m.frames) + " " + m.args + " '" + pathOf(m) + "'";
        if (std::system(command.c_str()) != 0) return false;
    }
    return true;
}

// ffmpeg's frames per second decoding the file on one thread (its own real time).
double ffmpegFramesPerSecond(const Movie &m) {
    static std::map<std::string, double> known;
    auto it = known.find(m.name);
    if (it != known.end()) return it->second;
    std::string log = folder + "ffmpeg.log";
    std::string command = "ffmpeg -hide_banner -benchmark -threads 1 -i '" + pathOf(m) + "' -f null - > '" + log +
                          "' 2>&1";
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        if (std::system(command.c_str()) != 0) return 0;
        FILE *f = std::fopen(log.c_str(), "r");
        char line[512];
        double seconds = 0;
        while (f && std::fgets(line, sizeof line, f))
            if (const char *r = std::strstr(line, "rtime=")) seconds = std::atof(r + 6);
        if (f) std::fclose(f);
        if (seconds > 0) best = std::max(best, m.frames / seconds);
    }
    return known[m.name] = best;
}

ZTClip *openMovie(const Movie &m) {
    ZTClip *clip = OpenClipZT(const_cast<char *>(pathOf(m).c_str()), ZTOC_NoAlphaGuess, 1ul, TagDone);
    if (clip && !BeginClipIOZT(clip, TagDone)) {
        FreeClipZT(clip);
        return nullptr;
    }
    return clip;
}

void closeMovie(ZTClip *clip) {
    EndClipIOZT(clip, TagDone);
    CloseClipZT(clip);
    FreeClipZT(clip);
}

void BM_Sequential(benchmark::State &state) {
    const Movie &m = Movies[state.range(0)];
    state.SetLabel(m.name);
    ZTClip *clip = openMovie(m);
    if (!clip) {
        state.SkipWithError("cannot open the movie");
        return;
    }
    ZTBitmap *frame = AllocBitmapZT(clip->width, clip->height, 32);
    double elapsed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < m.frames; ++i) {
            ZTTimeValue time{double(i), clip->frameRate};
            if (!GetFrameZT(clip, frame, &time, nullptr, TagDone)) state.SkipWithError("frame failed");
        }
        benchmark::ClobberMemory();
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * m.frames);
    const double ours = double(state.iterations() * m.frames) / std::max(elapsed, 1e-9);
    const double theirs = ffmpegFramesPerSecond(m);
    state.counters["fps"] = ours;
    state.counters["ffmpeg_fps"] = theirs;
    state.counters["ratio_vs_ffmpeg"] = theirs > 0 ? ours / theirs : 0;
    FreeBitmapZT(frame);
    closeMovie(clip);
}

// Random frames against the cost of decoding one key frame interval in order.
void BM_RandomAccess(benchmark::State &state) {
    const Movie &m = Movies[state.range(0)];
    state.SetLabel(m.name);
    ZTClip *clip = openMovie(m);
    if (!clip) {
        state.SkipWithError("cannot open the movie");
        return;
    }
    ZTBitmap *frame = AllocBitmapZT(clip->width, clip->height, 32);
    const auto read = [&](int i) {
        ZTTimeValue time{double(i), clip->frameRate};
        GetFrameZT(clip, frame, &time, nullptr, TagDone);
    };
    // One interval, decoded in order from its key frame.
    const auto start = std::chrono::steady_clock::now();
    constexpr int Rounds = 3;
    for (int round = 0; round < Rounds; ++round) {
        read(m.frames - 1);  // somewhere else first, so the interval starts with a seek
        for (int i = 0; i < m.keyInterval; ++i) read(i);
    }
    const double interval =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / Rounds;
    std::mt19937 random(5);
    double elapsed = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        for (int k = 0; k < 100; ++k) read(int(random() % unsigned(m.frames)));
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    state.SetItemsProcessed(state.iterations() * 100);
    const double perFrame = elapsed / double(std::max<int64_t>(state.iterations() * 100, 1));
    state.counters["seconds_per_frame"] = perFrame;
    state.counters["interval_seconds"] = interval;
    state.counters["ratio_vs_interval"] = interval > 0 ? perFrame / interval : 0;
    FreeBitmapZT(frame);
    closeMovie(clip);
}

}  // namespace

BENCHMARK(BM_Sequential)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RandomAccess)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (!makeMovies()) {
        std::fprintf(stderr, "bench_movies: ffmpeg could not make the movies\n");
        return 1;
    }
    if (!InitZT(nullptr, nullptr, nullptr, nullptr, TagDone)) return 1;
    SetErrorModeZT(2);
    InitFormatModulesZT(nullptr);
    benchmark::RunSpecifiedBenchmarks();
    CleanUpZT();
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);  // some hundred megabytes of movies
    return 0;
}
