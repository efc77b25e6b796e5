// Every vector kernel against the scalar reference: random pixels with extra
// weight on 0x00 and 0xFF, every width from 1 to 70, odd byte offsets.
#include <tuple>

#include "imaging/blit_kernels.h"
#include "imaging_fixture.h"

using namespace zt::blit;

namespace {

// Wide enough for eight full AVX2 steps of eight 4-byte pixels plus a remainder of six, so the
// loops meet every tail length several times.
constexpr size_t MaxWidth = 70;

// Data for one comparison: expected starts as a copy of dst, then the scalar kernel writes the one
// and the vector kernel the other.
struct Buffers {
    std::vector<uint8_t> src, dst, expected;
    std::vector<int32_t> cols;
};

// A null set means that the level cannot be used here, so it is left out. With no vector level at
// all the list is empty and the comparisons pass without running a case.
std::vector<Level> vectorLevels() {
    std::vector<Level> levels;
    for (Level l : {Level::SSE2, Level::AVX2})
        if (kernelsFor(l)) levels.push_back(l);
    return levels;
}

// Calls run(kernels, src, cols, dst, n) twice on equal input, first with the scalar set and then
// with the vector set. The whole buffers are compared, not just n pixels, so a byte written before
// the offset or after the row also fails.
template <class Run>
void compareRows(const char *what, Run run) {
    const Kernels &scalar = *kernelsFor(Level::Scalar);
    std::mt19937 rng(99);
    for (Level level : vectorLevels()) {
        const Kernels &k = *kernelsFor(level);
        for (size_t n = 1; n <= MaxWidth; ++n)
            for (size_t offset : {0, 1, 3, 5}) {
                Buffers b;
                // Eight spare pixels leave room for the offset and for stray writes: 312 bytes, of
                // which a row of 70 at offset 5 ends at 285.
                b.src.resize(4 * (MaxWidth + 8));
                b.dst.resize(4 * (MaxWidth + 8));
                fillRandom(b.src.data(), b.src.size(), rng);
                fillRandom(b.dst.data(), b.dst.size(), rng);
                // Both results must start from the same bytes, since kernels such as blend read
                // the destination.
                b.expected = b.dst;
                b.cols.resize(n);
                // Columns come in any order and may repeat. The largest is 71, so the last byte
                // read at offset 5 is number 292, still inside the 312.
                std::uniform_int_distribution<int32_t> col(0, int32_t(MaxWidth + 1));
                for (int32_t &c : b.cols) c = col(rng);
                run(scalar, b.src.data() + offset, b.cols.data(), b.expected.data() + offset, n);
                run(k, b.src.data() + offset, b.cols.data(), b.dst.data() + offset, n);
                // A failed ASSERT leaves only this function; the caller goes on with its next
                // kernel.
                ASSERT_EQ(b.dst, b.expected) << what << " at " << k.name << ", width " << n << ", offset " << offset;
            }
    }
}

}  // namespace

TEST(BlitKernels, LevelsAreComplete) {
    for (Level l : {Level::Scalar, Level::SSE2, Level::AVX2}) {
        const Kernels *k = kernelsFor(l);
        // A level this machine or build lacks is no failure.
        if (!k) continue;
        // The kernels have different function types, so the pointers are cast to one type to share
        // a loop.
        for (const void *fn : {(const void *)k->softToNative, (const void *)k->nativeToSoft, (const void *)k->keepFourth,
                               (const void *)k->blend, (const void *)k->alphaCopy, (const void *)k->gather,
                               (const void *)k->gatherSoftToNative, (const void *)k->gatherNativeToSoft,
                               (const void *)k->gatherKeepFourth, (const void *)k->stream})
            EXPECT_NE(fn, nullptr) << k->name;
        // The window gathers come as a set or not at all.
        const bool windows = k->prepareWindows;
        // Callers test prepareWindows alone before using any window gather, so a set with only
        // some of them would lead to a call through null.
        for (const void *fn : {(const void *)k->windowGather, (const void *)k->windowGatherSoftToNative,
                               (const void *)k->windowGatherNativeToSoft, (const void *)k->windowGatherKeepFourth})
            EXPECT_EQ(fn != nullptr, windows) << k->name;
    }
    EXPECT_NE(kernels().name, nullptr);
}

TEST(BlitKernels, RowKernelsEqualTheScalarRules) {
    using Row = RowFn Kernels::*;
    // The first entry spells out the pair type; the remaining braces take theirs from it. A new
    // row kernel is covered once it is added to this list.
    for (auto [name, member] : {std::pair<const char *, Row>{"softToNative", &Kernels::softToNative},
                                {"nativeToSoft", &Kernels::nativeToSoft},
                                {"keepFourth", &Kernels::keepFourth},
                                {"blend", &Kernels::blend},
                                {"stream", &Kernels::stream}}) {
        // Row kernels take neighbouring pixels, so the column table goes unused.
        compareRows(name, [member](const Kernels &k, const uint8_t *s, const int32_t *, uint8_t *d, size_t n) {
            (k.*member)(s, d, n);
        });
    }
    // Black and white give the extremes, and three different channel values expose a background
    // applied in the wrong channel order.
    for (uint32_t bg : {0x000000u, 0xFFFFFFu, 0x123456u})
        compareRows("alphaCopy", [bg](const Kernels &k, const uint8_t *s, const int32_t *, uint8_t *d, size_t n) {
            k.alphaCopy(s, d, n, bg);
        });
}

TEST(BlitKernels, GatherKernelsEqualTheScalarRules) {
    using Gather = GatherFn Kernels::*;
    // These get the random, unsorted columns of compareRows, so a gather must not rely on a rising
    // table.
    for (auto [name, member] : {std::pair<const char *, Gather>{"gather", &Kernels::gather},
                                {"gatherSoftToNative", &Kernels::gatherSoftToNative},
                                {"gatherNativeToSoft", &Kernels::gatherNativeToSoft},
                                {"gatherKeepFourth", &Kernels::gatherKeepFourth}}) {
        compareRows(name, [member](const Kernels &k, const uint8_t *s, const int32_t *cols, uint8_t *d, size_t n) {
            (k.*member)(s, cols, d, n);
        });
    }
    using WindowGather = WindowGatherFn Kernels::*;
    // Each window gather is paired with the plain gather that must give the same pixels.
    for (auto [name, member, plain] :
         {std::tuple<const char *, WindowGather, Gather>{"windowGather", &Kernels::windowGather, &Kernels::gather},
          {"windowGatherSoftToNative", &Kernels::windowGatherSoftToNative, &Kernels::gatherSoftToNative},
          {"windowGatherNativeToSoft", &Kernels::windowGatherNativeToSoft, &Kernels::gatherNativeToSoft},
          {"windowGatherKeepFourth", &Kernels::windowGatherKeepFourth, &Kernels::gatherKeepFourth}}) {
        compareRows(name, [member, plain](const Kernels &k, const uint8_t *s, const int32_t *cols, uint8_t *d,
                                          size_t n) {
            // The lambda also runs for the scalar reference. A set without windows uses its plain
            // gather, so both sides still produce a full row to compare.
            if (!k.prepareWindows) return (k.*plain)(s, cols, d, n);
            std::vector<int32_t> windows(windowInts(n));
            // The window table belongs to these columns and this width, and has to be filled
            // before the gather reads it.
            k.prepareWindows(cols, n, windows.data());
            (k.*member)(s, cols, windows.data(), d, n);
        });
    }
}

// The tables the scaler builds: 16.16 steps from a start column, rising. Down
// to a third and up to four times, so the gathers take their window paths, the
// fallback for steps above 2 and the windows moved back at the row's end. The
// source row holds exactly the pixels up to the last column, so a window read
// past it shows up under the address sanitizer.
TEST(BlitKernels, GatherKernelsFollowScaleTables) {
    using Gather = GatherFn Kernels::*;
    using WindowGather = WindowGatherFn Kernels::*;
    // Name, plain gather and window gather, all three held to the same scalar result.
    const std::tuple<const char *, Gather, WindowGather> gathers[] = {
        {"gather", &Kernels::gather, &Kernels::windowGather},
        {"gatherSoftToNative", &Kernels::gatherSoftToNative, &Kernels::windowGatherSoftToNative},
        {"gatherNativeToSoft", &Kernels::gatherNativeToSoft, &Kernels::windowGatherNativeToSoft},
        {"gatherKeepFourth", &Kernels::gatherKeepFourth, &Kernels::windowGatherKeepFourth}};
    const Kernels &scalar = *kernelsFor(Level::Scalar);
    std::mt19937 rng(5);
    for (Level level : vectorLevels()) {
        const Kernels &k = *kernelsFor(level);
        // A step is the number of source columns per destination pixel in 16.16: 32768 shows each
        // column twice, 65536 copies, 131072 takes every second and 262144 every fourth. 65535 and
        // 131071 lie just below whole steps, so their columns now and then advance by one less.
        for (int64_t step : {21845, 32768, 43690, 65535, 65536, 98304, 131071, 131072, 196608, 262144})
            for (size_t n : {size_t(1), size_t(7), size_t(8), size_t(15), size_t(16), size_t(33), size_t(70),
                             size_t(203)})
                for (size_t offset : {0, 1, 3}) {
                    // The offset shifts the bytes and also the fraction of the start: offsets 0, 1
                    // and 3 begin at columns 3.0, 3.61 and 4.83. The source pixels before the
                    // start are never asked for.
                    const int64_t start = int64_t(offset) * 40000 + 3 * 65536;
                    std::vector<int32_t> cols(n);
                    // With offset 1 and step 98304, the positions 3.61, 5.11 and 6.61 give columns
                    // 3, 5 and 6.
                    for (size_t x = 0; x < n; ++x) cols[x] = int32_t((start + int64_t(x) * step) >> 16);
                    // The table rises, so its last entry is the largest column and fixes the size.
                    std::vector<uint8_t> src(offset + 4 * size_t(cols.back() + 1));
                    fillRandom(src.data(), src.size(), rng);
                    // The destination ends exactly with the row too, which leaves no slack for a
                    // write past it.
                    std::vector<uint8_t> dst(offset + 4 * n);
                    std::vector<int32_t> windows(windowInts(n));
                    // The windows depend on the columns alone, so one table serves all four
                    // gathers below.
                    if (k.prepareWindows) k.prepareWindows(cols.data(), n, windows.data());
                    for (auto [name, member, windowed] : gathers) {
                        fillRandom(dst.data(), dst.size(), rng);
                        // The plain gather overwrites dst, but the window gather must start from
                        // the same bytes as the reference did, or a kept fourth byte would differ.
                        const std::vector<uint8_t> before = dst;
                        std::vector<uint8_t> expected = dst;
                        (scalar.*member)(src.data() + offset, cols.data(), expected.data() + offset, n);
                        (k.*member)(src.data() + offset, cols.data(), dst.data() + offset, n);
                        ASSERT_EQ(dst, expected) << name << " at " << k.name << ", step " << step << ", width " << n
                                                 << ", offset " << offset;
                        // Only the plain gather can be checked at a level without windows.
                        if (!k.prepareWindows) continue;
                        dst = before;
                        (k.*windowed)(src.data() + offset, cols.data(), windows.data(), dst.data() + offset, n);
                        ASSERT_EQ(dst, expected) << name << " through windows at " << k.name << ", step " << step
                                                 << ", width " << n << ", offset " << offset;
                    }
                }
    }
}

TEST(BlitKernels, BlendOfEveryAlphaAndChannelPair) {
    // All 256 x 256 source/destination values at every alpha, through each level.
    std::vector<uint8_t> src(4 * 256), dst(4 * 256), expected;
    // The scalar set is tested here as well, because the expected value comes from the formula and
    // not from that set.
    for (Level level : {Level::Scalar, Level::SSE2, Level::AVX2}) {
        const Kernels *k = kernelsFor(level);
        if (!k) continue;
        for (int a = 0; a < 256; ++a)
            for (int s = 0; s < 256; ++s) {
                for (int d = 0; d < 256; ++d) {
                    // One source value fills all three colours, so each call blends a single alpha
                    // and source value with all 256 destination values.
                    const uint8_t sp[4] = {uint8_t(a), uint8_t(s), uint8_t(s), uint8_t(s)};
                    const uint8_t dp[4] = {uint8_t(d), uint8_t(d), uint8_t(d), 0x5A};
                    std::memcpy(&src[4 * d], sp, 4);
                    std::memcpy(&dst[4 * d], dp, 4);
                }
                k->blend(src.data(), dst.data(), 256);
                for (int d = 0; d < 256; ++d) {
                    // Alpha 0 needs its own case, as the formula would turn 255 into 254. For a =
                    // 128, s = 200 and d = 100 it gives 38300 >> 8 = 149.
                    int want = a == 0 ? d : (s * a + d * (255 - a)) >> 8;
                    if (dst[4 * d] != want || dst[4 * d + 2] != want || dst[4 * d + 3] != 0x5A) {
                        ADD_FAILURE() << k->name << " a=" << a << " s=" << s << " d=" << d;
                        // Stops at the first mismatch; a broken kernel could otherwise report up
                        // to 256 x 256 x 256 failures.
                        return;
                    }
                }
            }
    }
}

// Sources in runs of clear, opaque and mixed pixels, so the blends take their
// whole-run paths (skipped clear runs, opaque runs), and the switches between
// them fall at every place; the destination's start moves through the 16-byte
// boundaries, and source and destination offsets differ.
TEST(BlitKernels, BlendRunsOfClearAndOpaquePixels) {
    const Kernels &scalar = *kernelsFor(Level::Scalar);
    std::mt19937 rng(31);
    for (Level level : vectorLevels()) {
        const Kernels &k = *kernelsFor(level);
        // Runs of 8, 16 and 40 can fill whole 8-pixel vectors, while 3 and 21 put a switch inside
        // them. The odd offsets 1, 3 and 5 place pixels off their 4-byte boundaries.
        for (size_t run : {size_t(3), size_t(8), size_t(16), size_t(21), size_t(40)})
            for (size_t n = 1; n <= MaxWidth; ++n)
                for (auto [srcOffset, dstOffset] : {std::pair<size_t, size_t>{0, 0}, {4, 4}, {0, 8}, {12, 4}, {1, 3}, {5, 0}}) {
                    // Room for the largest case: offset 12 and 70 pixels end at byte 292 of 312.
                    std::vector<uint8_t> src(4 * (MaxWidth + 8)), dst(4 * (MaxWidth + 8));
                    fillRandom(src.data(), src.size(), rng);
                    fillRandom(dst.data(), dst.size(), rng);
                    // Runs cycle clear, opaque, mixed; the cycle starts at a random place.
                    const size_t phase = rng() % (3 * run);
                    for (size_t i = 0; i < n; ++i) {
                        // With run 3 and phase 4, pixels 0 and 1 are opaque, 2 to 4 mixed and 5 to
                        // 7 clear.
                        const size_t kind = (i + phase) / run % 3;
                        // Only the alpha byte is set. The colours stay random, so a clear pixel
                        // whose colours leak into the destination is caught. Mixed pixels keep
                        // their random alpha, which may itself be 0 or 255.
                        if (kind < 2) src[srcOffset + 4 * i] = kind == 0 ? 0x00 : 0xFF;
                    }
                    std::vector<uint8_t> expected = dst;
                    scalar.blend(src.data() + srcOffset, expected.data() + dstOffset, n);
                    k.blend(src.data() + srcOffset, dst.data() + dstOffset, n);
                    ASSERT_EQ(dst, expected) << k.name << ", runs of " << run << ", width " << n << ", offsets "
                                             << srcOffset << "/" << dstOffset;
                }
    }
}

// The row walk covers every pixel of every row once, in chunks, whichever way
// the steps point, and touches nothing outside the rows it was given.
TEST(BlitKernels, WalkRowsEqualsRowByRow) {
    std::mt19937 rng(17);
    const Kernels &k = kernels();
    // 255, 256 and 257 lie on both sides of a round chunk size, and 600 needs more than two chunks
    // of 256.
    for (size_t n : {size_t(1), size_t(255), size_t(256), size_t(257), size_t(600)})
        for (size_t rows : {size_t(1), size_t(2), size_t(5)})
            for (bool upwards : {false, true}) {
                // Twelve spare bytes separate the rows. They hold random data in both buffers, so
                // a write into the gap shows in the comparison.
                const size_t stride = 4 * n + 12;
                std::vector<uint8_t> src(stride * rows), dst(stride * rows);
                fillRandom(src.data(), src.size(), rng);
                fillRandom(dst.data(), dst.size(), rng);
                std::vector<uint8_t> expected = dst;
                // The same kernel makes the reference, one full row per call, so a difference
                // points to the walk and not to the arithmetic.
                for (size_t y = 0; y < rows; ++y) k.blend(src.data() + y * stride, expected.data() + y * stride, n);
                // The cast comes before the minus sign, since negating a size_t would wrap round
                // to a huge positive number.
                const ptrdiff_t step = upwards ? -ptrdiff_t(stride) : ptrdiff_t(stride);
                // Walking upwards starts at the last row: with five rows it goes from row 4 to row
                // 0. Source and destination step together, so each row keeps its partner and the
                // result is the same as downwards.
                const size_t first = upwards ? rows - 1 : 0;
                walkRows(k.blend, src.data() + first * stride, step, dst.data() + first * stride, step, n, rows);
                ASSERT_EQ(dst, expected) << "width " << n << ", rows " << rows << (upwards ? ", upwards" : "");
            }
}
