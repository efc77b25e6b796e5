// The vector paths of scaling and cropping against element-by-element
// references: the column shuffle against the plain gather for every width
// 1-70 and element size, at odd offsets; whole arrays against pixel-by-pixel
// nearest sampling, over band and row-group boundaries.
#include <algorithm>

#include "gbuffer/column_shuffle.h"
#include "gbuffer/element_ops.h"
#include "gbuffer/gbuffer_resample.h"
#include "gbuffer/layer_counts.h"
#include "gbuffer/stream_copy.h"
#include "gbuffer_fixture.h"

namespace {

using namespace gbtest;

// Source position for each of n target positions, in 16.16 fixed point with a truncated step.
// Truncation matters: 3 source pixels on 9 targets give step 21845, so target 3 lands at 65535 >>
// 16 = 0, not at 1 as exact division would. Rounding down also keeps the last position inside the
// source. n must be above zero.
std::vector<int32_t> positions(int32_t source, int32_t n) {
    std::vector<int32_t> at(static_cast<size_t>(n));
    const int64_t step = (int64_t(source) << 16) / n;
    for (int32_t i = 0; i < n; ++i) at[size_t(i)] = int32_t((int64_t(i) * step) >> 16);
    return at;
}

// The plain gather is the reference, and the shuffle must match it byte for byte. Widths up to 70
// cover rows shorter than a step, exact multiples of the steps and every kind of remainder after
// them.
TEST(ColumnShuffle, EqualsTheElementGatherForEveryWidthSizeAndRatio) {
    std::mt19937 rng(5);
    constexpr uint8_t Guard = 0xA5;
    for (size_t size = 1; size <= 8; ++size)
        for (int32_t width = 1; width <= 70; ++width) {
            // Ratios run from repeating a single source pixel to skipping six out of seven. The
            // neighbours of the width itself, one less and one more, give steps just below and
            // just above one pixel.
            const int32_t sources[] = {1, 2, 3, width / 3 + 1, width / 2 + 1, width - 1, width, width + 1,
                                       (3 * width) / 2 + 1, 2 * width, 3 * width + 1, 7 * width};
            for (int32_t sourceWidth : sources) {
                // For width 1 the entry width - 1 is zero, and there is no row to sample from.
                if (sourceWidth < 1) continue;
                const std::vector<int32_t> columns = positions(sourceWidth, width);
                // Gives 1, 3 or 5 depending on the width, so neither row starts on a register
                // boundary of its block.
                const size_t offset = 1 + 2 * (size_t(width) % 3);  // odd starts
                // Exactly sized blocks, so a read or write past either row is caught by ASan.
                std::vector<uint8_t> source(offset + size_t(sourceWidth) * size);
                for (uint8_t &b : source) b = uint8_t(rng());
                std::vector<uint8_t> expected(size_t(width) * size);
                zt::gbuf::gatherElements(expected.data(), source.data() + offset, columns.data(), size_t(width), size);
                // Every step width this processor has, a row being fetched ahead or not.
                for (size_t step : {size_t(16), size_t(64)}) {
                    // The maximum with 16 lets the 16-byte step run on every processor, while the
                    // 64-byte step is skipped where the widest supported step is smaller.
                    if (step > std::max<size_t>(zt::gbuf::ColumnShuffle::widestStep(), 16)) continue;
                    // The same number of guard bytes stands before and after the result, so a
                    // store that spills over either end changes one of them.
                    std::vector<uint8_t> got(offset + size_t(width) * size + offset, Guard);
                    zt::gbuf::ColumnShuffle shuffle(columns.data(), size_t(width), sourceWidth, size, step);
                    // The last argument names a row to fetch ahead. It is given with the 64-byte
                    // step and null with the 16-byte one, so both forms are exercised and neither
                    // may change the result.
                    shuffle.gather(got.data() + offset, source.data() + offset, step == 64 ? source.data() : nullptr);
                    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), got.begin() + long(offset)))
                        << "size " << size << " width " << width << " from " << sourceWidth << " step " << step;
                    for (size_t i = 0; i < offset; ++i) {
                        ASSERT_EQ(got[i], Guard);
                        ASSERT_EQ(got[got.size() - 1 - i], Guard);
                    }
                }
            }
        }
}

// The rebuilt index row of chosen pixels against the counts one at a time, for
// every length 1-70 and a few long rows (the registers' carry), both paths.
TEST(LayerCounts, EqualTheRunningSumForEveryLengthBothWays) {
    std::mt19937 rng(11);
    std::vector<size_t> lengths;
    for (size_t n = 1; n <= 70; ++n) lengths.push_back(n);
    // These lengths lie at and around a power of two, and far enough out that the running sum has
    // to pass through many blocks.
    for (size_t n : {127, 128, 129, 1000, 4097}) lengths.push_back(n);
    for (size_t n : lengths)
        for (int kind = 0; kind < 4; ++kind) {
            // Sparse layers, dense ones, counts that wrap 16 bits, one decreasing pair.
            std::vector<uint16_t> lows(n), highs(n);
            for (size_t i = 0; i < n; ++i) {
                lows[i] = uint16_t(rng());
                const uint32_t count = kind == 0 ? (rng() % 10 == 0 ? 2 : 0) : kind == 1 ? rng() % 4 : rng() % 65536;
                // Clamping at 65535 keeps the upper bound from wrapping below the lower one, so
                // the first three kinds contain no decreasing pair.
                highs[i] = uint16_t(std::min<uint32_t>(lows[i] + count, 65535));
            }
            // Swapping the middle pair makes it decrease, unless the two bounds happen to be
            // equal. That is why the expected flag is worked out from the data below instead of
            // being taken from the kind.
            if (kind == 3) std::swap(lows[n / 2], highs[n / 2]);
            std::vector<uint16_t> expected(n + 1, 0);
            // One bit per pixel, set where the pixel has layers, packed 64 to a word and rounded
            // up: 70 pixels take two words.
            std::vector<uint64_t> expectedBits((n + 63) / 64, 0);
            // The sum is kept in 64 bits while the entries hold its low 16 bits. The wide total is
            // what reveals a row with more layers than a 16-bit entry can count.
            uint64_t total = 0;
            bool decreasing = false;
            for (size_t i = 0; i < n; ++i) {
                decreasing |= highs[i] < lows[i];
                if (highs[i] > lows[i]) expectedBits[i / 64] |= uint64_t(1) << (i % 64);
                total += uint32_t(highs[i] - lows[i]);
                expected[i + 1] = uint16_t(total);
            }
            for (bool vector : {false, true}) {
                // Both outputs start with junk. Entry 0 must be written as zero, and the bits past
                // pixel n in the last word must be cleared, or the comparison of whole vectors
                // fails.
                std::vector<uint16_t> entries(n + 1, 0x5A5A);
                std::vector<uint64_t> bits((n + 63) / 64, ~uint64_t(0));
                const zt::gbuf::LayerCounts got =
                    zt::gbuf::countLayers(lows.data(), highs.data(), n, entries.data(), bits.data(), vector);
                SCOPED_TRACE(testing::Message() << "length " << n << " kind " << kind << " vector " << vector);
                ASSERT_EQ(got.decreasing, decreasing);
                if (decreasing) continue;  // the rest is refused then
                ASSERT_EQ(got.total, total);
                ASSERT_EQ(entries, expected);
                ASSERT_EQ(bits, expectedBits);
            }
        }
}

// Every length below 300 is tried, then steps of 37 up to 596, so the head, the body and the tail
// of the streamed copy all vary against four different alignments.
TEST(StreamCopy, EqualsMemcpyForEveryLengthAndOffset) {
    std::mt19937 rng(3);
    for (size_t n = 0; n <= 600; n += (n < 300 ? 1 : 37))
        for (size_t offset : {0, 1, 7, 31}) {
            // The target has offset bytes of 0x5A on both sides of the copied range. With offset 0
            // there are no margins, and the blocks are exactly as long as the copy.
            std::vector<uint8_t> from(offset + n), to(offset + n + offset, 0x5A);
            for (uint8_t &b : from) b = uint8_t(rng());
            zt::gbuf::copyBytes(to.data() + offset, from.data() + offset, n, true);
            // The unnamed fence object lives just for this statement, so it has been created and
            // destroyed before the bytes are read back.
            zt::gbuf::StreamFence{true};
            ASSERT_TRUE(std::equal(from.begin() + long(offset), from.end(), to.begin() + long(offset))) << n;
            for (size_t i = 0; i < offset; ++i) ASSERT_EQ(to[i], 0x5A);
            for (size_t i = offset + n; i < to.size(); ++i) ASSERT_EQ(to[i], 0x5A);
        }
}

// Both ways of writing results: into the cache and streamed past it.
class ResampleBothWays : public GBufferTest, public testing::WithParamInterface<bool> {
protected:
    // The threshold is set after the base setup, and a parameter of true selects 1, the streamed
    // run. Every test of this class thus runs twice on the same data.
    void SetUp() override {
        GBufferTest::SetUp();
        zt::gbuf::setStreamingThreshold(GetParam() ? 1 : 0);
    }
    // The threshold is not part of the fixture and would outlast it, so it goes back to 0 before
    // the next test starts.
    void TearDown() override {
        zt::gbuf::setStreamingThreshold(0);
        GBufferTest::TearDown();
    }
};
INSTANTIATE_TEST_SUITE_P(Streamed, ResampleBothWays, testing::Bool());

// Nearest sampling pixel by pixel, layers appended in order: what scaleArray gives.
void expectScaled(const ZTGBufferArray &from, const ZTGBufferArray &to, int32_t width, int32_t height) {
    const ZTGBuffer *index = from.channels[GBC_LayerIndex];
    // An index is one entry wider than the image it describes, so its width less one is the pixel
    // count.
    const int32_t sourceWidth = index->width - 1, sourceHeight = index->height;
    const std::vector<int32_t> columns = positions(sourceWidth, width), rows = positions(sourceHeight, height);
    for (int c = 0; c < GBC_LayerIndex; ++c) {
        const ZTGBuffer *a = from.channels[c], *b = to.channels[c];
        if (!a) continue;
        ASSERT_TRUE(b && b->width == width && b->height == height);
        const size_t size = size_t(a->elementSize);
        for (int32_t j = 0; j < height; ++j) {
            const int32_t y = rows[size_t(j)];
            std::vector<uint8_t> plane, list;
            for (int32_t i = 0; i < width; ++i) {
                const int32_t x = columns[size_t(i)];
                const uint8_t *e = elementAt(a, x, y);
                plane.insert(plane.end(), e, e + size);
                const uint16_t lo = get<uint16_t>(index, x, y), hi = get<uint16_t>(index, x + 1, y);
                const uint8_t *layers = a->layerRows[y].elements;
                // The layers of a source pixel are appended once for each target pixel that
                // samples it, so enlarging repeats them and reducing drops those of skipped
                // pixels.
                if (hi > lo) list.insert(list.end(), layers + lo * size, layers + hi * size);
            }
            ASSERT_EQ(0, std::memcmp(plane.data(), elementAt(b, 0, j), plane.size())) << "channel " << c << " row " << j;
            ASSERT_EQ(b->layerRows[j].count * size, list.size()) << "channel " << c << " row " << j;
            // An empty list has a null pointer, which memcmp must not be given even for zero
            // bytes.
            if (!list.empty()) {
                ASSERT_EQ(0, std::memcmp(list.data(), b->layerRows[j].elements, list.size()));
            }
        }
    }
    const ZTGBuffer *scaledIndex = to.channels[GBC_LayerIndex];
    for (int32_t j = 0; j < height; ++j) {
        uint16_t total = 0;
        ASSERT_EQ(get<uint16_t>(scaledIndex, 0, j), 0);
        for (int32_t i = 0; i < width; ++i) {
            const int32_t x = columns[size_t(i)], y = rows[size_t(j)];
            // Sums the pixel's layer count with 16-bit wrapping, the same width the stored entries
            // have, so each entry must equal the counts of all pixels to its left.
            total = uint16_t(total + get<uint16_t>(index, x + 1, y) - get<uint16_t>(index, x, y));
            ASSERT_EQ(get<uint16_t>(scaledIndex, i + 1, j), total);
        }
    }
}

TEST_P(ResampleBothWays, ScaledArraysEqualNearestSamplingPixelByPixel) {
    std::mt19937 rng(31);
    randomArray(array_, 37, 45, GBM_All, rng);
    // From a 37 x 45 source these sizes cover a single pixel, strong reduction in one direction
    // with enlargement in the other, near misses of the original size, the identity, exact
    // doubling and a tripled width.
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1},  {3, 70},  {70, 3},  {24, 30}, {25, 31}, {37, 45},
                                                 {38, 44}, {55, 67}, {74, 90}, {70, 100}, {111, 46}};
    for (auto [width, height] : sizes) {
        OwnedArray out;
        zt::gbuf::scaleArray(array_, out.a, GBM_All, width, height);
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        expectScaled(array_, out.a, width, height);
        // Into the same slots again: the lists already have their sizes.
        zt::gbuf::scaleArray(array_, out.a, GBM_All, width, height);
        expectScaled(array_, out.a, width, height);
    }
}

TEST_P(ResampleBothWays, CroppedArraysEqualPixelByPixelCopies) {
    std::mt19937 rng(37);
    randomArray(array_, 41, 75, GBM_All, rng);
    const ZTGBuffer *index = array_.channels[GBC_LayerIndex];
    for (int trial = 0; trial < 24; ++trial) {
        // Corners fall between -10 and 50 across and -10 and 80 down, so some rectangles overhang
        // one or more edges and others can miss the 41 x 75 source entirely. The generator's
        // result is unsigned, hence the cast to long before 10 is taken away.
        const ZTRectT<long> rect{long(rng() % 61) - 10, long(rng() % 91) - 10, long(rng() % 70) + 1,
                                 long(rng() % 80) + 1};
        OwnedArray out;
        zt::gbuf::cropArray(array_, out.a, GBM_All, rect);
        SCOPED_TRACE(testing::Message() << rect.x << ", " << rect.y << ", " << rect.width << " x " << rect.height);
        for (int c = 0; c < GBC_LayerIndex; ++c) {
            const ZTGBuffer *a = array_.channels[c], *b = out[c];
            const size_t size = size_t(a->elementSize);
            for (int r = 0; r < rect.height; ++r) {
                const long y = r + rect.y;
                std::vector<uint8_t> list;
                for (int i = 0; i < rect.width; ++i) {
                    const long x = i + rect.x;
                    const bool inside = x >= 0 && x < a->width && y >= 0 && y < a->height;
                    // Outside the source the expected bytes are the channel's own clear value, and
                    // such a pixel adds nothing to the expected list.
                    const uint8_t *e = inside ? elementAt(a, int(x), int(y)) : zt::gbuf::clearValue(c);
                    ASSERT_EQ(0, std::memcmp(e, elementAt(b, i, r), size)) << "channel " << c;
                    if (!inside) continue;
                    const uint16_t lo = get<uint16_t>(index, int(x), int(y)), hi = get<uint16_t>(index, int(x) + 1, int(y));
                    list.insert(list.end(), a->layerRows[y].elements + lo * size, a->layerRows[y].elements + hi * size);
                }
                ASSERT_EQ(b->layerRows[r].count * size, list.size()) << "channel " << c << " row " << r;
                if (!list.empty()) {
                    ASSERT_EQ(0, std::memcmp(list.data(), b->layerRows[r].elements, list.size()));
                }
            }
        }
        for (int r = 0; r < rect.height; ++r) {
            const long y = r + rect.y;
            uint16_t total = 0;
            // The entry is compared before pixel i is added, so entry i counts the pixels left of
            // it. The loop runs one past the last pixel for the closing entry, and the width test
            // below keeps that extra step from adding a pixel beyond the rectangle.
            for (int i = 0; i <= rect.width; ++i) {
                ASSERT_EQ(get<uint16_t>(out[GBC_LayerIndex], i, r), total) << "entry " << i << " row " << r;
                const long x = i + rect.x;
                if (i < rect.width && x >= 0 && x < index->width - 1 && y >= 0 && y < index->height)
                    total = uint16_t(total + get<uint16_t>(index, int(x) + 1, int(y)) - get<uint16_t>(index, int(x), int(y)));
            }
        }
    }
}

}  // namespace
