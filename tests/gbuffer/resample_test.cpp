// Scaling and cropping channels, the layer index and whole arrays.
#include <bit>

#include "gbuffer/gbuffer_resample.h"
#include "gbuffer_fixture.h"

namespace {

using namespace gbtest;
using GBufferScale = GBufferTest;
using GBufferCrop = GBufferTest;

// The bit pattern of -1.0e30f, the cleared depth. Comparing bits makes the match exact.
constexpr uint32_t FarDepthBits = 0xF149F2CAu;

// A 4 x 1 channel of 16-bit values 10, 20, 30, 40 where pixel 1 has layers 21, 22 and pixel 3 has 41.
struct FourPixels {
    ZTGBuffer *values;
    ZTGBuffer *index;
    explicit FourPixels(ZTGBufferArray &a) {
        values = a.channels[GBC_Id16] = AllocGBufferZT(4, 1, GBF_UInt16);
        for (int x = 0; x < 4; ++x) set<uint16_t>(values, x, 0, uint16_t(10 * (x + 1)));
        // The list is in pixel order without gaps. With the index row 0, 0, 2, 2, 3, pixel 1 owns
        // entries 0 and 1, and pixel 3 owns entry 2.
        setLayers<uint16_t>(values, 0, {21, 22, 41});
        index = a.channels[GBC_LayerIndex] = makeIndex(4, {{0, 2, 0, 1}});
    }
};

// Scaling by two makes every source pixel appear twice side by side, and its layers are repeated
// as a group: 21, 22, 21, 22 and not 21, 21, 22, 22.
TEST_F(GBufferScale, DoublingTheWidthRepeatsElementsAndTheirLayers) {
    FourPixels source(array_);
    OwnedArray out;
    ZTGBuffer *wide = out[0] = AllocGBufferZT(8, 1, GBF_UInt16);
    ZTGBuffer *wideIndex = out[1] = AllocGBufferZT(9, 1, GBF_UInt16);
    ASSERT_EQ(ScaleGBufferZT(source.values, wide, source.index), 1);
    std::vector<uint16_t> row;
    for (int x = 0; x < 8; ++x) row.push_back(get<uint16_t>(wide, x, 0));
    EXPECT_EQ(row, (std::vector<uint16_t>{10, 10, 20, 20, 30, 30, 40, 40}));
    EXPECT_EQ(layers<uint16_t>(wide, 0), (std::vector<uint16_t>{21, 22, 21, 22, 41, 41}));

    // The index is scaled on its own and must match the list above. The counts 0, 0, 2, 2, 0, 0,
    // 1, 1 add up to 0, 0, 0, 2, 4, 4, 4, 5, 6, and the last entry equals the six layers written.
    zt::gbuf::scaleLayerIndex(*source.index, *wideIndex);
    EXPECT_EQ(indexEntries(wideIndex, 0), (std::vector<uint16_t>{0, 0, 0, 2, 4, 4, 4, 5, 6}));
}

// Each source value encodes its own position as y * 8 + x, so a wrong pick is visible at once.
// Target (3, 1) must hold 2 * 8 + 6 = 22.
TEST_F(GBufferScale, HalvingTakesEverySecondRowAndColumn) {
    ZTGBuffer *source = array_.channels[GBC_Id8] = AllocGBufferZT(8, 8, GBF_UInt8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) set<uint8_t>(source, x, y, uint8_t(y * 8 + x));
    ZTGBuffer *small = array_.channels[GBC_Coverage] = AllocGBufferZT(4, 4, GBF_UInt8);
    ASSERT_EQ(ScaleGBufferZT(source, small, nullptr), 1);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(get<uint8_t>(small, i, j), (2 * j) * 8 + 2 * i);
}

// Position steps that are not whole pixels are truncated, not rounded: column 2 sits at 2 x 109226
// / 65536 = 3.33 and takes source column 3, while column 1 at 1.67 takes column 1. The constant
// third byte shows that whole elements are moved.
TEST_F(GBufferScale, ThreeByteElementsAndOddRatiosPickTheTruncatedPosition) {
    ZTGBuffer *source = array_.channels[GBC_Color] = AllocGBufferZT(5, 3, GBF_RGB24);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) setBytes(source, x, y, {uint8_t(x), uint8_t(y), 7});
    ZTGBuffer *target = array_.channels[GBC_Transparency] = AllocGBufferZT(3, 2, GBF_RGB24);
    ASSERT_EQ(ScaleGBufferZT(source, target, nullptr), 1);
    // stepX = (5 << 16) / 3 = 109226, stepY = (3 << 16) / 2 = 98304.
    const int columns[] = {0, 1, 3}, rows[] = {0, 1};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bytesAt(target, i, j), (std::vector<uint8_t>{uint8_t(columns[i]), uint8_t(rows[j]), 7}));
}

// A null index means that just the plane is scaled. The target keeps its own list with 99 in it,
// even though the source has layers that could have been copied.
TEST_F(GBufferScale, WithoutAnIndexTheDestinationListsStay) {
    FourPixels source(array_);
    ZTGBuffer *target = array_.channels[GBC_RenderId] = AllocGBufferZT(2, 1, GBF_UInt16);
    setLayers<uint16_t>(target, 0, {99});
    ASSERT_EQ(ScaleGBufferZT(source.values, target, nullptr), 1);
    // Going from four pixels to two, target 1 reads source column 2, which holds 30.
    EXPECT_EQ(get<uint16_t>(target, 1, 0), 30);
    EXPECT_EQ(layers<uint16_t>(target, 0), (std::vector<uint16_t>{99}));
}

// The index still counts three layers, but the source row's list is empty. That combination stands
// for a channel without layers and succeeds; a filled list that is shorter than the index says is
// refused further down.
TEST_F(GBufferScale, AChannelWithoutLayersStaysWithoutLayers) {
    FourPixels source(array_);
    zt::gbuf::emptyRow(source.values->layerRows[0]);
    ZTGBuffer *target = array_.channels[GBC_RenderId] = AllocGBufferZT(8, 1, GBF_UInt16);
    ASSERT_EQ(ScaleGBufferZT(source.values, target, source.index), 1);
    EXPECT_EQ(target->layerRows[0].count, 0u);
}

// With equal sizes the step is exactly 65536, so each position maps to itself. Planes, lists and
// index must come through unchanged for every channel.
TEST_F(GBufferScale, ScalingBySizeOneIsTheIdentity) {
    std::mt19937 rng(11);
    randomArray(array_, 13, 7, GBM_All, rng);
    for (int c = 0; c < GBC_LayerIndex; ++c) {
        const ZTGBuffer *source = array_.channels[c];
        ZTGBuffer *copy = AllocGBufferZT(13, 7, source->format);
        ASSERT_EQ(ScaleGBufferZT(source, copy, array_.channels[GBC_LayerIndex]), 1);
        expectSameChannel(source, copy);
        FreeGBufferZT(copy);
    }
    // 13 pixels need 14 index entries.
    ZTGBuffer *index = AllocGBufferZT(14, 7, GBF_UInt16);
    zt::gbuf::scaleLayerIndex(*array_.channels[GBC_LayerIndex], *index);
    expectSameChannel(array_.channels[GBC_LayerIndex], index);
    FreeGBufferZT(index);
}

// The rule later readers depend on: in every row of a scaled array the last index entry equals the
// length of the channel's list. The sizes mix reduction and enlargement, down to a single column
// or a single row.
TEST_F(GBufferScale, ScaledListsAlwaysAgreeWithTheScaledIndex) {
    std::mt19937 rng(5);
    randomArray(array_, 17, 9, GBM_Depth, rng);
    const int sizes[][2] = {{5, 3}, {40, 20}, {17, 1}, {1, 9}, {33, 18}};
    for (const auto &size : sizes) {
        OwnedArray out;
        // The output slots start empty, so scaleArray has to create both the depth channel and the
        // index, the latter one entry wider than the requested size.
        zt::gbuf::scaleArray(array_, out.a, GBM_Depth | GBM_LayerIndex, size[0], size[1]);
        ASSERT_TRUE(out[GBC_Depth] && out[GBC_LayerIndex]);
        EXPECT_EQ(out[GBC_LayerIndex]->width, size[0] + 1);
        for (int y = 0; y < size[1]; ++y) {
            const std::vector<uint16_t> entries = indexEntries(out[GBC_LayerIndex], y);
            EXPECT_EQ(entries[0], 0);
            EXPECT_EQ(out[GBC_Depth]->layerRows[y].count, entries.back()) << size[0] << " x " << size[1];
        }
    }
}

// Layer ranges come from the index, so bad entries would turn into reads outside the list. Each of
// these inputs has to end in a return of 0.
TEST_F(GBufferScale, RefusesDataThatWouldBeReadOutsideItsLists) {
    FourPixels source(array_);
    ZTGBuffer *target = array_.channels[GBC_RenderId] = AllocGBufferZT(8, 1, GBF_UInt16);
    struct Case {
        const char *what;
        std::vector<uint16_t> entries;
    };
    // The first row ends at 4 while the list has three layers. The second ends at the correct 3
    // but falls from 2 to 1 on the way, so checking the last entry alone would not catch it.
    const Case cases[] = {{"beyond the list", {0, 0, 2, 2, 4}}, {"decreasing", {0, 2, 1, 1, 3}}};
    for (const Case &c : cases) {
        // Overwrites all five entries of the index row, 5 x 2 bytes, while its shape stays valid.
        std::memcpy(source.index->data, c.entries.data(), 10);
        ZTEnv->errorCode = 0;
        EXPECT_EQ(ScaleGBufferZT(source.values, target, source.index), 0) << c.what;
        EXPECT_EQ(GetErrorZT(), ZTERR_BadFormat) << c.what;
    }
    // An index too narrow for the source.
    ZTGBuffer *narrow = array_.channels[GBC_Depth] = makeIndex(2, {{0, 1}});
    EXPECT_EQ(ScaleGBufferZT(source.values, target, narrow), 0);
    // Element sizes that differ, and the index as the destination.
    ZTGBuffer *bytes = array_.channels[GBC_Id8] = AllocGBufferZT(8, 1, GBF_UInt8);
    EXPECT_EQ(ScaleGBufferZT(source.values, bytes, nullptr), 0);
    EXPECT_EQ(ScaleGBufferZT(source.values, source.index, source.index), 0);
    EXPECT_EQ(GetErrorZT(), ZTERR_BadFormat);
}

// One pixel holds 65535 layers, the most a 16-bit entry can express. Doubling the width would need
// 131070, which must be refused rather than wrapped to a small count.
TEST_F(GBufferScale, RefusesRowsWithMoreLayersThanTheIndexCanCount) {
    ZTGBuffer *source = array_.channels[GBC_Id8] = AllocGBufferZT(1, 1, GBF_UInt8);
    ZTGBuffer *index = array_.channels[GBC_LayerIndex] = makeIndex(1, {{0xFFFF}});
    setLayers<uint8_t>(source, 0, std::vector<uint8_t>(0xFFFF, 3));
    ZTGBuffer *target = array_.channels[GBC_Coverage] = AllocGBufferZT(2, 1, GBF_UInt8);
    EXPECT_EQ(ScaleGBufferZT(source, target, index), 0);
    EXPECT_EQ(GetErrorZT(), ZTERR_BadFormat);
    ZTGBuffer *targetIndex = array_.channels[GBC_Depth] = AllocGBufferZT(3, 1, GBF_UInt16);
    // The internal function reports the same overflow by throwing, while ScaleGBufferZT returns 0
    // and leaves an error code.
    EXPECT_THROW(zt::gbuf::scaleLayerIndex(*index, *targetIndex), std::out_of_range);
}

// Null channels, empty ones and a channel scaled onto itself all return 1 and write nothing.
// Success here therefore does not mean that the target was filled.
TEST_F(GBufferScale, NullAndEmptyChannelsChangeNothing) {
    ZTGBuffer *b = array_.channels[GBC_Depth] = AllocGBufferZT(2, 2, GBF_Float);
    ZTGBuffer *empty = array_.channels[GBC_Value4] = AllocGBufferZT(0, 3, GBF_Float);
    set<float>(b, 0, 0, 1.5f);
    EXPECT_EQ(ScaleGBufferZT(nullptr, b, nullptr), 1);
    EXPECT_EQ(ScaleGBufferZT(b, nullptr, nullptr), 1);
    EXPECT_EQ(ScaleGBufferZT(empty, b, nullptr), 1);
    EXPECT_EQ(ScaleGBufferZT(b, empty, nullptr), 1);
    EXPECT_EQ(ScaleGBufferZT(b, b, nullptr), 1);
    EXPECT_EQ(get<float>(b, 0, 0), 1.5f);
}

// A 10 x 10 depth channel (value y * 10 + x) where pixel (0, 0) has one layer and (1, 0) two.
struct TenByTen {
    ZTGBuffer *depth;
    ZTGBuffer *index;
    explicit TenByTen(ZTGBufferArray &a) {
        depth = a.channels[GBC_Depth] = AllocGBufferZT(10, 10, GBF_Float);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) set<float>(depth, x, y, float(y * 10 + x));
        // Counts are addressed by row first and column second, and rows 1 to 9 have no layers at
        // all.
        std::vector<std::vector<int>> counts(10, std::vector<int>(10, 0));
        counts[0][0] = 1;
        counts[0][1] = 2;
        counts[0][9] = 1;
        index = a.channels[GBC_LayerIndex] = makeIndex(10, counts);
        setLayers<float>(depth, 0, {0.5f, 1.25f, 1.5f, 9.5f});
    }
};

// With the corner at (-2, -2), target pixel (x, y) shows source pixel (x - 2, y - 2). The first
// two rows and columns have no source and get the far depth.
TEST_F(GBufferCrop, ARectangleOverTheTopLeftCornerClearsWhatLiesOutside) {
    TenByTen source(array_);
    OwnedArray out;
    zt::gbuf::cropArray(array_, out.a, GBM_Depth | GBM_LayerIndex, {-2, -2, 4, 4});
    const ZTGBuffer *depth = out[GBC_Depth];
    ASSERT_TRUE(depth && out[GBC_LayerIndex]);
    EXPECT_EQ(depth->width, 4);
    EXPECT_EQ(out[GBC_LayerIndex]->width, 5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            if (x < 2 || y < 2)
                EXPECT_EQ(get<uint32_t>(depth, x, y), FarDepthBits) << x << "," << y;
            else
                EXPECT_EQ(get<float>(depth, x, y), float((y - 2) * 10 + x - 2));
        }
    // Source row 0 lands on row 2: the layers of source columns 0 and 1.
    EXPECT_EQ(layers<float>(depth, 2), (std::vector<float>{0.5f, 1.25f, 1.5f}));
    // The two columns outside add nothing, so the entries stay at 0 until source pixels 0 and 1
    // bring in one layer and then two.
    EXPECT_EQ(indexEntries(out[GBC_LayerIndex], 2), (std::vector<uint16_t>{0, 0, 0, 1, 3}));
    EXPECT_EQ(indexEntries(out[GBC_LayerIndex], 0), (std::vector<uint16_t>(5, 0)));
    EXPECT_EQ(depth->layerRows[0].count, 0u);
}

// Columns 8 and 9 lie inside and 10 and 11 beyond the edge. Pixel 8 has no layers and pixel 9 has
// one, and the entries past the edge repeat that total of 1, so the outside pixels read as having
// none.
TEST_F(GBufferCrop, ARectangleOverTheRightEdgeKeepsTheSpanTotal) {
    TenByTen source(array_);
    OwnedArray out;
    zt::gbuf::cropArray(array_, out.a, GBM_Depth | GBM_LayerIndex, {8, 0, 4, 1});
    const ZTGBuffer *depth = out[GBC_Depth];
    EXPECT_EQ(get<float>(depth, 0, 0), 8.0f);
    EXPECT_EQ(get<float>(depth, 1, 0), 9.0f);
    EXPECT_EQ(get<uint32_t>(depth, 2, 0), FarDepthBits);
    EXPECT_EQ(get<uint32_t>(depth, 3, 0), FarDepthBits);
    EXPECT_EQ(layers<float>(depth, 0), (std::vector<float>{9.5f}));
    EXPECT_EQ(indexEntries(out[GBC_LayerIndex], 0), (std::vector<uint16_t>{0, 0, 1, 1, 1}));
}

TEST_F(GBufferCrop, RectanglesOutsideTheSourceGiveClearValuesAndNoLayers) {
    TenByTen source(array_);
    // In order: beyond both the right and lower edges, right of the source, left of it, and above
    // it. The last one spans every source column but covers rows -10 to -7, so overlap in one
    // direction alone must not copy anything.
    const ZTRectT<long> rects[] = {{20, 20, 3, 3}, {12, 0, 3, 2}, {-5, 0, 3, 2}, {-3, -10, 20, 4}};
    for (const ZTRectT<long> &rect : rects) {
        OwnedArray out;
        zt::gbuf::cropArray(array_, out.a, GBM_Depth | GBM_LayerIndex, rect);
        for (int y = 0; y < rect.height; ++y) {
            for (int x = 0; x < rect.width; ++x) EXPECT_EQ(get<uint32_t>(out[GBC_Depth], x, y), FarDepthBits);
            EXPECT_EQ(out[GBC_Depth]->layerRows[y].count, 0u);
            EXPECT_EQ(indexEntries(out[GBC_LayerIndex], y), std::vector<uint16_t>(size_t(rect.width) + 1, 0));
        }
    }
}

// The rectangle begins at the last pixel of a 2 x 2 source, so just target pixel (0, 0) has a
// source and the other three show the clear value.
TEST_F(GBufferCrop, EveryChannelGetsItsOwnClearValue) {
    array_.channels[GBC_RenderId] = AllocGBufferZT(2, 2, GBF_UInt16);
    array_.channels[GBC_Color] = AllocGBufferZT(2, 2, GBF_RGB24);
    std::memset(array_.channels[GBC_RenderId]->data, 1, 8);
    std::memset(array_.channels[GBC_Color]->data, 1, 12);
    OwnedArray out;
    zt::gbuf::cropArray(array_, out.a, GBM_All, {1, 1, 2, 2});
    // Two bytes of 0x01 read back as one 16-bit value, in either byte order.
    EXPECT_EQ(get<uint16_t>(out[GBC_RenderId], 0, 0), 0x0101);
    EXPECT_EQ(get<uint16_t>(out[GBC_RenderId], 1, 0), 0xFFFF);
    EXPECT_EQ(bytesAt(out[GBC_Color], 0, 1), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(out[GBC_LayerIndex], nullptr);  // the source has no index
}

// A rectangle equal to the image must reproduce every channel, the index included, since all layer
// spans are then taken over in full.
TEST_F(GBufferCrop, CroppingTheWholeIsTheIdentity) {
    std::mt19937 rng(19);
    randomArray(array_, 11, 6, GBM_All, rng);
    OwnedArray out;
    zt::gbuf::cropArray(array_, out.a, GBM_All, {0, 0, 11, 6});
    for (int c = 0; c < ZTGBufferChannelCount; ++c) expectSameChannel(array_.channels[c], out[c]);
}

// Depth and colour share one cropped index, so both lists must have the length given by its last
// entry. Rectangles are random and often reach over the edges of the 12 x 8 source.
TEST_F(GBufferCrop, CroppedListsAlwaysAgreeWithTheCroppedIndex) {
    std::mt19937 rng(23);
    randomArray(array_, 12, 8, GBM_Depth | GBM_Color, rng);
    for (int trial = 0; trial < 50; ++trial) {
        const ZTRectT<long> rect{long(rng() % 30) - 15, long(rng() % 20) - 10, long(rng() % 20) + 1,
                                 long(rng() % 12) + 1};
        OwnedArray out;
        zt::gbuf::cropArray(array_, out.a, GBM_All, rect);
        for (int y = 0; y < rect.height; ++y) {
            const std::vector<uint16_t> entries = indexEntries(out[GBC_LayerIndex], y);
            EXPECT_EQ(entries[0], 0);
            // Entries that fell would describe a negative layer count, a case the scaling code
            // refuses.
            EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
            EXPECT_EQ(out[GBC_Depth]->layerRows[y].count, entries.back());
            EXPECT_EQ(out[GBC_Color]->layerRows[y].count, entries.back());
        }
    }
}

// An occupied slot of a different size is skipped without an error: neither cropArray nor
// scaleArray replaces, resizes or fills it. Callers who want a new size have to free the slot
// first.
TEST_F(GBufferCrop, AnOutputSlotOfAnotherSizeIsLeftAsItWas) {
    TenByTen source(array_);
    OwnedArray out;
    ZTGBuffer *other = out[GBC_Depth] = AllocGBufferZT(3, 3, GBF_Float);
    // A recognisable fill and a one-entry list make a write to the plane or to the lists visible
    // afterwards.
    std::memset(other->data, 0x5A, other->dataSize);
    setLayers<float>(other, 1, {7.0f});
    zt::gbuf::cropArray(array_, out.a, GBM_Depth, {0, 0, 4, 4});
    zt::gbuf::scaleArray(array_, out.a, GBM_Depth, 4, 4);
    EXPECT_EQ(out[GBC_Depth], other);
    EXPECT_EQ(other->width, 3);
    for (uint32_t i = 0; i < other->dataSize; ++i) EXPECT_EQ(other->data[i], 0x5A);
    EXPECT_EQ(layers<float>(other, 1), (std::vector<float>{7.0f}));

    // A slot of the right size is reused.
    ZTGBuffer *right = out[GBC_Depth] = AllocGBufferZT(4, 4, GBF_Float);
    FreeGBufferZT(other);
    zt::gbuf::cropArray(array_, out.a, GBM_Depth, {0, 0, 4, 4});
    EXPECT_EQ(out[GBC_Depth], right);
    // The rectangle starts at the origin, so the pixel keeps its source value 3 * 10 + 3.
    EXPECT_EQ(get<float>(right, 3, 3), 33.0f);
}

TEST_F(GBufferCrop, RefusesAnIndexThatPointsBeyondTheRowList) {
    TenByTen source(array_);
    // Entry 10 closes row 0, so pixel 9 now claims list entries 3 to 8 although the list ends
    // after entry 3.
    set<uint16_t>(source.index, 10, 0, 9);  // the row has four layers
    ZTGBuffer *target = array_.channels[GBC_Value4] = AllocGBufferZT(10, 1, GBF_Float);
    // The whole of row 0 is requested, so the bad span is within the copied range and must raise
    // an exception before it is read.
    EXPECT_THROW(zt::gbuf::cropChannel(*source.depth, *target, 0, 0, source.index, zt::gbuf::clearValue(0)),
                 std::out_of_range);
}

}  // namespace
