// Throughput of the per-frame pixel paths on 1920 x 1080 frames, beside the
// yardsticks they are measured against, and the ratios between them:
//   AlphaBlendBitmapZT (software 32 onto native 32) vs pixman OVER, a8r8g8b8 onto x8r8g8b8
//   CopyBitmapZT (32 to 32) vs memcpy of the same bytes
//   the blend rows of each kernel level vs the same pixman OVER
//   ScaleBitmapZT to 1280 x 720 and 3840 x 2160 vs a plain 16.16 loop, memcpy of
//   the output bytes and libswscale SWS_POINT
// Source alpha is uniform random, so neither side lives on its transparent or
// opaque shortcuts. ZT_BLIT_LEVEL=scalar or sse2 caps the library's kernels.
// On a busy machine run with --benchmark_repetitions=6
// --benchmark_enable_random_interleaving=true: the ratios then use medians.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>

#include "imaging/blit_kernels.h"
#include "zt_imaging.h"

#if defined(ZT_HAVE_PIXMAN)
#include <pixman.h>
#endif
#if defined(ZT_HAVE_SWSCALE)
extern "C" {
#include <libswscale/swscale.h>
}
#endif

namespace {

// At four bytes per pixel one frame is 8,294,400 bytes.
constexpr long Width = 1920, Height = 1080;

// Ties the library's lifetime to a scope. The benchmarks declare it first, so it is closed after
// their bitmaps have been freed.
struct Library {
    Library() { InitZT(nullptr, nullptr, nullptr, nullptr, static_cast<TagItem *>(nullptr)); }
    ~Library() { CleanUpZT(); }
};

// The fixed seed gives the same bytes on every run. The generator restarts on each call, so two
// buffers of equal size also start out with equal contents.
void randomBytes(uint8_t *p, size_t n) {
    std::mt19937 rng(7);
    for (size_t i = 0; i < n; ++i) p[i] = uint8_t(rng());
}

// Fills the whole allocation, so the fourth byte of each pixel is random as well; the blends read
// it as source alpha.
ZTBitmap *frame(long w, long h) {
    ZTBitmap *b = AllocBitmapZT(w, h, 32);
    randomBytes(b->pixels, b->byteSize);
    return b;
}

ZTNativeBitmap *nativeFrame(long w, long h) {
    ZTNativeBitmap *b = AllocNativeBitmapZT(w, h, 32);
    randomBytes(b->pixels, b->byteSize);
    return b;
}

// The library multiplies this counter by the iterations and divides by the time, so it gets the
// pixels of a single pass: 2.0736 million for a full frame.
void countPixels(benchmark::State &state, long pixels) {
    state.SetItemsProcessed(int64_t(state.iterations()) * pixels);
    state.counters["Mpix/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// --- blend -----------------------------------------------------------------

void BM_Blend_ZT(benchmark::State &state) {
    Library lib;
    long w = state.range(0), h = state.range(1);
    ZTBitmap *src = frame(w, h);
    ZTNativeBitmap *dst = nativeFrame(w, h);
    for (auto _ : state) {
        // The destination is not refilled between passes, so each one blends onto the previous
        // result. The source, and with it the mix of alpha values, stays the same.
        AlphaBlendBitmapZT(src, dst, 0, 0, -1, -1, 0, 0, nullptr);
        // Makes the compiler assume the written memory is read, so the stores cannot be dropped.
        benchmark::ClobberMemory();
    }
    countPixels(state, w * h);
    FreeBitmapZT(src);
    FreeBitmapZT(dst);
}
// The arguments become part of the run's name, as in BM_Blend_ZT/512/128, and main looks the times
// up by that name. The small size takes 256 KiB per bitmap, against about 8 MB for the full frame.
BENCHMARK(BM_Blend_ZT)->Args({Width, Height})->Args({512, 128})->Unit(benchmark::kMicrosecond);

#if defined(ZT_HAVE_PIXMAN)
void BM_Blend_PixmanOver(benchmark::State &state) {
    long w = state.range(0), h = state.range(1);
    // The pixman images only wrap these vectors and do not own them, so the vectors must outlive
    // both images.
    std::vector<uint32_t> src(size_t(w * h)), dst(size_t(w * h));
    randomBytes(reinterpret_cast<uint8_t *>(src.data()), src.size() * 4);
    randomBytes(reinterpret_cast<uint8_t *>(dst.data()), dst.size() * 4);
    // The last argument is the row stride in bytes, hence w * 4 for rows without padding.
    pixman_image_t *s = pixman_image_create_bits(PIXMAN_a8r8g8b8, int(w), int(h), src.data(), int(w * 4));
    pixman_image_t *d = pixman_image_create_bits(PIXMAN_x8r8g8b8, int(w), int(h), dst.data(), int(w * 4));
    for (auto _ : state) {
        // There is no mask, so the source's own alpha alone weights the blend. The zeros are the
        // source, mask and destination origins.
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, int(w), int(h));
        benchmark::ClobberMemory();
    }
    countPixels(state, w * h);
    pixman_image_unref(s);
    pixman_image_unref(d);
}
BENCHMARK(BM_Blend_PixmanOver)->Args({Width, Height})->Args({512, 128})->Unit(benchmark::kMicrosecond);
#endif

// The blend rows of one kernel level on the same frames, so one run compares
// every level this processor offers with pixman.
void BM_Blend_Level(benchmark::State &state) {
    Library lib;
    const zt::blit::Kernels *k = zt::blit::kernelsFor(zt::blit::Level(state.range(0)));
    // Returns before any bitmap is allocated, so there is nothing to free on this path.
    if (!k) return state.SkipWithError("level not available on this processor");
    ZTBitmap *src = frame(Width, Height);
    ZTNativeBitmap *dst = nativeFrame(Width, Height);
    for (auto _ : state) {
        // Bottom row first, as AlphaBlendBitmapZT walks a bottom-up destination.
        zt::blit::walkRows(k->blend, src->pixels + (Height - 1) * src->bytesPerRow, -ptrdiff_t(src->bytesPerRow),
                           dst->pixels + dst->firstRowOffset + (Height - 1) * dst->rowStep, -ptrdiff_t(dst->rowStep),
                           size_t(Width), size_t(Height));
        benchmark::ClobberMemory();
    }
    countPixels(state, Width * Height);
    FreeBitmapZT(src);
    FreeBitmapZT(dst);
}
// The argument is the level's integer value. It ends up in the run's name, and main rebuilds that
// name from the same enumerators.
BENCHMARK(BM_Blend_Level)
    ->Arg(int(zt::blit::Level::SSE2))
    ->Arg(int(zt::blit::Level::AVX2))
    ->Unit(benchmark::kMicrosecond);

// No ratio at the end refers to this benchmark; its figure appears only in the table.
void BM_AlphaCopy_ZT(benchmark::State &state) {
    Library lib;
    ZTBitmap *src = frame(Width, Height);
    ZTNativeBitmap *dst = nativeFrame(Width, Height);
    for (auto _ : state) {
        AlphaCopyBitmapZT(src, dst, 0x00336699, 0, 0, -1, -1, 0, 0);
        benchmark::ClobberMemory();
    }
    countPixels(state, Width * Height);
    FreeBitmapZT(src);
    FreeBitmapZT(dst);
}
BENCHMARK(BM_AlphaCopy_ZT)->Unit(benchmark::kMicrosecond);

// --- copy ------------------------------------------------------------------

void BM_Copy_ZT(benchmark::State &state) {
    Library lib;
    // Both frames come from the same seed, so the copy overwrites the destination with the bytes
    // it already holds.
    ZTBitmap *src = frame(Width, Height), *dst = frame(Width, Height);
    for (auto _ : state) {
        CopyBitmapZT(src, dst, 0, 0, -1, -1, 0, 0);
        benchmark::ClobberMemory();
    }
    countPixels(state, Width * Height);
    FreeBitmapZT(src);
    FreeBitmapZT(dst);
}
BENCHMARK(BM_Copy_ZT)->Unit(benchmark::kMicrosecond);

// One call over the whole contiguous block, with no row handling, as the yardstick for BM_Copy_ZT.
void BM_Copy_Memcpy(benchmark::State &state) {
    std::vector<uint8_t> src(Width * Height * 4), dst(Width * Height * 4);
    randomBytes(src.data(), src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::ClobberMemory();
    }
    countPixels(state, Width * Height);
}
BENCHMARK(BM_Copy_Memcpy)->Unit(benchmark::kMicrosecond);

// The same copy as BM_Copy_ZT but into a native bitmap. It is reported in the table and has no
// ratio of its own.
void BM_CopyToNative_ZT(benchmark::State &state) {
    Library lib;
    ZTBitmap *src = frame(Width, Height);
    ZTNativeBitmap *dst = nativeFrame(Width, Height);
    for (auto _ : state) {
        CopyBitmapZT(src, dst, 0, 0, -1, -1, 0, 0);
        benchmark::ClobberMemory();
    }
    countPixels(state, Width * Height);
    FreeBitmapZT(src);
    FreeBitmapZT(dst);
}
BENCHMARK(BM_CopyToNative_ZT)->Unit(benchmark::kMicrosecond);

// --- scale -----------------------------------------------------------------

// The plain loop: 16.16 stepping, one pixel at a time.
__attribute__((noinline)) void plainScale(const uint32_t *src, long sw, long sh, uint32_t *dst, long dw, long dh) {
    // Going from 1920 to 1280 the step is 98304, or 1.5, so outputs 0, 1, 2, 3 take source pixels
    // 0, 1, 3, 4. Up to 3840 it is 32768, so each source pixel is used twice. The division rounds
    // down, which keeps the last index inside the source.
    int32_t stepX = int32_t((sw << 16) / dw), stepY = int32_t((sh << 16) / dh);
    int32_t sy = 0;
    for (long y = 0; y < dh; ++y, sy += stepY) {
        // The source row is fixed for a whole output line; the top 16 bits of the stepped value
        // are its index.
        const uint32_t *row = src + (sy >> 16) * sw;
        uint32_t *out = dst + y * dw;
        int32_t sx = 0;
        for (long x = 0; x < dw; ++x, sx += stepX) out[x] = row[sx >> 16];
    }
}

void BM_Scale_ZT(benchmark::State &state) {
    Library lib;
    long dw = state.range(0), dh = state.range(1);
    ZTBitmap *src = frame(Width, Height), *dst = frame(dw, dh);
    for (auto _ : state) {
        ScaleBitmapZT(src, dst, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
    // Counts output pixels, 921600 for 1280 x 720, since the output size is what varies between
    // the runs.
    countPixels(state, dw * dh);
    FreeBitmapZT(src);
    FreeBitmapZT(dst);
}
// All the scale benchmarks register these same two sizes, because main joins each benchmark's name
// with the same size text to find its partner.
BENCHMARK(BM_Scale_ZT)->Args({1280, 720})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

void BM_ScaleToNative_ZT(benchmark::State &state) {
    Library lib;
    long dw = state.range(0), dh = state.range(1);
    ZTBitmap *src = frame(Width, Height);
    ZTNativeBitmap *dst = nativeFrame(dw, dh);
    for (auto _ : state) {
        ScaleBitmapZT(src, dst, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
    countPixels(state, dw * dh);
    FreeBitmapZT(src);
    FreeBitmapZT(dst);
}
BENCHMARK(BM_ScaleToNative_ZT)->Args({1280, 720})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

// Feeds the plain loop from tightly packed rows, as plainScale steps from row to row by the width
// alone.
void BM_Scale_Plain(benchmark::State &state) {
    long dw = state.range(0), dh = state.range(1);
    std::vector<uint32_t> src(Width * Height), dst(size_t(dw * dh));
    randomBytes(reinterpret_cast<uint8_t *>(src.data()), src.size() * 4);
    for (auto _ : state) {
        plainScale(src.data(), Width, Height, dst.data(), dw, dh);
        benchmark::ClobberMemory();
    }
    countPixels(state, dw * dh);
}
BENCHMARK(BM_Scale_Plain)->Args({1280, 720})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

// The output bytes copied: what the scale writes, at memory speed.
void BM_Scale_Memcpy(benchmark::State &state) {
    // 3,686,400 bytes for the smaller output and 33,177,600 for the larger. The source here has
    // the size of the output, not of a full frame.
    size_t bytes = size_t(state.range(0) * state.range(1)) * 4;
    std::vector<uint8_t> src(bytes), dst(bytes);
    randomBytes(src.data(), src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::ClobberMemory();
    }
    countPixels(state, state.range(0) * state.range(1));
}
BENCHMARK(BM_Scale_Memcpy)->Args({1280, 720})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

#if defined(ZT_HAVE_SWSCALE)
void BM_Scale_SwsPoint(benchmark::State &state) {
    int dw = int(state.range(0)), dh = int(state.range(1));
    std::vector<uint8_t> src(Width * Height * 4), dst(size_t(dw) * dh * 4);
    randomBytes(src.data(), src.size());
    // The same pixel format on both sides leaves no colour conversion to measure, only the
    // nearest-pixel scaling. The context is built outside the loop, so its set-up is not timed.
    SwsContext *ctx = sws_getContext(int(Width), int(Height), AV_PIX_FMT_BGRA, dw, dh, AV_PIX_FMT_BGRA, SWS_POINT,
                                     nullptr, nullptr, nullptr);
    const uint8_t *srcPlanes[1] = {src.data()};
    int srcStride[1] = {int(Width * 4)};
    uint8_t *dstPlanes[1] = {dst.data()};
    int dstStride[1] = {dw * 4};
    for (auto _ : state) {
        // The slice starts at row 0 and spans the full height, so one call scales the whole frame.
        sws_scale(ctx, srcPlanes, srcStride, 0, int(Height), dstPlanes, dstStride);
        benchmark::ClobberMemory();
    }
    countPixels(state, long(dw) * dh);
    sws_freeContext(ctx);
}
BENCHMARK(BM_Scale_SwsPoint)->Args({1280, 720})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);
#endif

// Keeps each run's time per iteration for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;  // per benchmark: the median when repeated
    std::set<std::string> medians;
    // Stores the times under the run's base name, which carries no aggregate suffix, so a median
    // lands on the same key as the single runs it sums up.
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            // Once a median is known, single runs no longer replace it. Without one, the last run
            // reported under a name is the one kept.
            if (r.run_type == Run::RT_Iteration && !medians.count(r.run_name.str()))
                times[r.run_name.str()] = r.GetAdjustedRealTime();
            // The other aggregates, such as the mean and the standard deviation, are passed over.
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                times[r.run_name.str()] = r.GetAdjustedRealTime();
                medians.insert(r.run_name.str());
            }
        }
        // Hands the runs on to the base class, which still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
    // How many times faster `ours` is than `theirs` (above 1: faster).
    void ratio(const char *label, const std::string &ours, const std::string &theirs, double target) {
        auto a = times.find(ours), b = times.find(theirs);
        // A benchmark that was filtered out or not built has no time, and its line is simply left
        // out.
        if (a == times.end() || b == times.end()) return;
        // Times are compared as they stand, so both benchmarks must be registered with the same
        // unit; here they all use microseconds. Theirs at 2000 and ours at 1000 gives 2.00x.
        double r = b->second / a->second;
        // A target of 0 means there is none, and the ratio is printed without a verdict.
        if (target > 0)
            std::printf("%-48s %6.2fx  (target %.2fx: %s)\n", label, r, target, r >= target ? "met" : "not met");
        else
            std::printf("%-48s %6.2fx\n", label, r);
    }
};

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    {
        // The benchmarks have each closed their own library by now, so this block opens it once
        // more to read the kernels' name.
        Library lib;
        std::printf("\nkernels: %s\n", zt::blit::kernels().name);
    }
    // The names must match the registered ones exactly, arguments included; a misspelt one would
    // only make its line disappear.
    reporter.ratio("AlphaBlendBitmapZT vs pixman OVER", "BM_Blend_ZT/1920/1080", "BM_Blend_PixmanOver/1920/1080", 1.0);
    reporter.ratio("  in cache, 512 x 128", "BM_Blend_ZT/512/128", "BM_Blend_PixmanOver/512/128", 0);
    reporter.ratio("  SSE2 blend rows vs pixman OVER", "BM_Blend_Level/" + std::to_string(int(zt::blit::Level::SSE2)),
                   "BM_Blend_PixmanOver/1920/1080", 1.0);
    reporter.ratio("  AVX2 blend rows vs pixman OVER", "BM_Blend_Level/" + std::to_string(int(zt::blit::Level::AVX2)),
                   "BM_Blend_PixmanOver/1920/1080", 1.5);
    reporter.ratio("CopyBitmapZT vs memcpy", "BM_Copy_ZT", "BM_Copy_Memcpy", 0.8);
    for (const char *size : {"1280/720", "3840/2160"}) {
        std::string zt = std::string("BM_Scale_ZT/") + size, ztn = std::string("BM_ScaleToNative_ZT/") + size;
        std::string plain = std::string("BM_Scale_Plain/") + size, sws = std::string("BM_Scale_SwsPoint/") + size;
        // The label is a temporary string that lives until the call returns, which is long enough
        // because ratio only prints it.
        reporter.ratio((std::string("ScaleBitmapZT vs plain loop, ") + size).c_str(), zt, plain, 2.5);
        reporter.ratio((std::string("ScaleBitmapZT vs memcpy of the output, ") + size).c_str(), zt,
                       std::string("BM_Scale_Memcpy/") + size, 0.5);
        reporter.ratio((std::string("ScaleBitmapZT vs swscale SWS_POINT, ") + size).c_str(), zt, sws, 0);
        reporter.ratio((std::string("  to native (fourth byte kept) vs plain loop, ") + size).c_str(), ztn, plain, 0);
    }
    benchmark::Shutdown();
    return 0;
}
