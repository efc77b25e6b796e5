// Channels and arrays: allocation, release, row lists, copying and clearing.
#include <bit>

#include "gbuffer_fixture.h"

namespace {

using namespace gbtest;

// Cleared depth is compared as raw bits, so an exact pattern is required and no float rounding or
// tolerance can hide a difference. The clearing test below ties the pattern to -1.0e30f.
constexpr uint32_t FarDepthBits = 0xF149F2CAu;

using GBufferModel = GBufferTest;

// Each case pairs a format with the element size allocation must derive from it. Row bytes and
// total size then follow: 640 x 480 pixels of GBF_RGB24 give 1920 bytes a row and 921600 in all.
TEST_F(GBufferModel, AllocationFixesSizesFromTheFormat) {
    struct Case {
        GBufferFormat format;
        int32_t elementSize;
    };
    const Case cases[] = {{GBF_UInt8, 1},  {GBF_UInt16, 2}, {GBF_Float, 4},  {GBF_UInt32, 4},
                          {GBF_RGB24, 3},  {GBF_Float2, 8}, {GBF_UInt64, 8}, {GBF_RGBE32, 4}};
    for (const Case &c : cases) {
        ZTGBuffer *b = AllocGBufferZT(640, 480, c.format);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->width, 640);
        EXPECT_EQ(b->height, 480);
        EXPECT_EQ(b->elementSize, c.elementSize);
        EXPECT_EQ(b->bytesPerRow, 640 * c.elementSize);
        EXPECT_EQ(b->dataSize, uint32_t(640 * 480 * c.elementSize));
        EXPECT_EQ(b->format, c.format);
        EXPECT_EQ(b->reserved, 0u);
        ASSERT_NE(b->data, nullptr);
        ASSERT_NE(b->layerRows, nullptr);
        // A new channel has one list header per image row, already carrying the element size but
        // holding no layers, so count 0 goes together with a null pointer.
        for (int y = 0; y < 480; ++y) {
            EXPECT_EQ(b->layerRows[y].count, 0u);
            EXPECT_EQ(b->layerRows[y].elements, nullptr);
            EXPECT_EQ(b->layerRows[y].elementSize, uint32_t(c.elementSize));
        }
        FreeGBufferZT(b);
    }
}

// Negative sizes and format numbers outside the enumeration are refused, and so are sizes whose
// byte count does not fit the 32-bit header fields. 70000 x 70000 floats would need 19.6 billion
// bytes, and 2^29 elements of 8 bytes make 2^32, one more than dataSize can hold.
TEST_F(GBufferModel, AllocationRefusesSizesAndFormatsItCannotDescribe) {
    struct Case {
        long width, height;
        int format;
    };
    const Case cases[] = {{-1, 10, GBF_UInt8},  {10, -1, GBF_UInt8},      {10, 10, 8},
                          {10, 10, -1},         {70000, 70000, GBF_Float}, {1L << 31, 1, GBF_UInt8},
                          {1L << 29, 1, GBF_Float2}};
    for (const Case &c : cases) {
        // Zeroed for every case, so that a code left behind by the previous refusal cannot satisfy
        // the check on this one.
        ZTEnv->errorCode = 0;
        EXPECT_EQ(AllocGBufferZT(c.width, c.height, GBufferFormat(c.format)), nullptr)
            << c.width << " x " << c.height << " format " << c.format;
        EXPECT_EQ(GetErrorZT(), ZTERR_BadFormat);
    }
}

// A 0 x 0 channel is a real object with a header, not a null result. Copying it over a 3 x 2
// channel must succeed and shrink the target to nothing, which shows that empty is treated as a
// shape like the others.
TEST_F(GBufferModel, EmptyChannelsAreValid) {
    ZTGBuffer *b = AllocGBufferZT(0, 0, GBF_Float);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->dataSize, 0u);
    ZTGBuffer *c = AllocGBufferZT(3, 2, GBF_Float);
    EXPECT_EQ(CopyGBufferZT(b, c), 1);
    EXPECT_EQ(c->width, 0);
    EXPECT_EQ(c->dataSize, 0u);
    FreeGBufferZT(b);
    FreeGBufferZT(c);
}

// Two kinds of channel are freed together, one of them with a filled row list, so planes, lists
// and headers are all involved. The slots must end up null because a pointer left in the array
// would be released a second time by the next free.
TEST_F(GBufferModel, FreeingAnArrayReleasesEveryChannelAndClearsTheSlots) {
    array_.channels[GBC_Depth] = AllocGBufferZT(4, 2, GBF_Float);
    array_.channels[GBC_LayerIndex] = makeIndex(4, {{0, 2, 0, 1}, {1, 1, 1, 1}});
    setLayers<float>(array_.channels[GBC_Depth], 0, {1, 2, 3});
    FreeGBufferArrayZT(&array_);
    for (ZTGBuffer *slot : array_.channels) EXPECT_EQ(slot, nullptr);
    // Both release functions accept null, so callers can free slots without testing them first.
    FreeGBufferArrayZT(nullptr);
    FreeGBufferZT(nullptr);
}

// The allocation counter is the evidence here: asking for the length a row already has must leave
// the block alone, while going from 3 to 5 elements costs exactly one new block. The final resize
// to 0 releases the storage and nulls the pointer, so this local row leaves nothing behind.
TEST_F(GBufferModel, RowResizingReallocatesOnlyWhenTheLengthChanges) {
    ZTGBufferRow row{0, 4, nullptr};
    zt::gbuf::resizeRow(row, 3, 4);
    ASSERT_NE(row.elements, nullptr);
    EXPECT_EQ(row.count, 3u);
    const uint32_t allocations = ZTEnv->allocCount;
    zt::gbuf::resizeRow(row, 3, 4);
    EXPECT_EQ(ZTEnv->allocCount, allocations);
    zt::gbuf::resizeRow(row, 5, 4);
    EXPECT_EQ(row.count, 5u);
    EXPECT_EQ(ZTEnv->allocCount, allocations + 1);
    zt::gbuf::resizeRow(row, 0, 4);
    EXPECT_EQ(row.count, 0u);
    EXPECT_EQ(row.elements, nullptr);
}

// An empty list answers with null even for element 0, whereas a filled list throws once the
// position reaches its count. Callers therefore have to handle both outcomes.
TEST_F(GBufferModel, LayerElementsAreReadOnlyInsideTheirList) {
    ZTGBuffer *b = array_.channels[GBC_Depth] = AllocGBufferZT(2, 2, GBF_Float);
    setLayers<float>(b, 1, {5.0f, 6.0f});
    EXPECT_EQ(zt::gbuf::layerElement(*b, 0, 0), nullptr);  // empty list
    // Elements are addressed in bytes: element 1 of a float list starts 1 x 4 bytes after the
    // beginning.
    EXPECT_EQ(zt::gbuf::layerElement(*b, 1, 1), b->layerRows[1].elements + 4);
    EXPECT_THROW(zt::gbuf::layerElement(*b, 1, 2), std::out_of_range);
}

// An index row is a running sum with one entry more than there are pixels. Counts 0, 2, 0, 1
// become 0, 0, 2, 2, 3, and pixel x owns the list entries from entry x up to, but not including,
// entry x + 1.
TEST_F(GBufferModel, LayerIndexEntriesTellWhichListEntriesBelongToAPixel) {
    // Pixel 1 has list entries 0 and 1, pixel 3 entry 2, pixels 0 and 2 none.
    ZTGBuffer *index = array_.channels[GBC_LayerIndex] = makeIndex(4, {{0, 2, 0, 1}});
    EXPECT_EQ(index->width, 5);
    EXPECT_EQ(indexEntries(index, 0), (std::vector<uint16_t>{0, 0, 2, 2, 3}));
}

// Every channel, the index among them, is copied onto a 3 x 3 byte channel that differs in size
// and mostly in format. The target also owns a layer list of its own, so old storage has to give
// way to the new shape.
TEST_F(GBufferModel, CopyMakesAnExactCopyOfAnotherShape) {
    std::mt19937 rng(7);
    randomArray(array_, 9, 5, GBM_All, rng);
    for (int c = 0; c < ZTGBufferChannelCount; ++c) {
        ZTGBuffer *copy = AllocGBufferZT(3, 3, GBF_UInt8);
        setLayers<uint8_t>(copy, 2, {1, 2, 3, 4});
        // Allocation sets this field to 0, so 77 makes the source header differ from a freshly
        // made one.
        array_.channels[c]->reserved = 77;
        ASSERT_EQ(CopyGBufferZT(array_.channels[c], copy), 1);
        expectSameChannel(array_.channels[c], copy);
        FreeGBufferZT(copy);
    }
}

// The target's lists are first given the source's lengths, after which a copy has nothing to
// allocate. Both the unchanged counter and the unchanged plane pointer are checked, since either
// alone could miss a block that was swapped.
TEST_F(GBufferModel, CopyBetweenEqualShapesReusesTheStorage) {
    std::mt19937 rng(3);
    randomArray(array_, 6, 4, GBM_Depth, rng);
    const ZTGBuffer *source = array_.channels[GBC_Depth];
    ZTGBuffer *copy = AllocGBufferZT(6, 4, GBF_Float);
    for (int y = 0; y < 4; ++y)
        zt::gbuf::resizeRow(copy->layerRows[y], source->layerRows[y].count, 4);
    uint8_t *plane = copy->data;
    const uint32_t allocations = ZTEnv->allocCount;
    ASSERT_EQ(CopyGBufferZT(source, copy), 1);
    EXPECT_EQ(ZTEnv->allocCount, allocations) << "matching shapes and row lengths need no new blocks";
    EXPECT_EQ(copy->data, plane);
    expectSameChannel(source, copy);

    // A row of another length is the only one made again.
    zt::gbuf::resizeRow(copy->layerRows[1], source->layerRows[1].count + 1, 4);
    const uint32_t before = ZTEnv->allocCount;
    ASSERT_EQ(CopyGBufferZT(source, copy), 1);
    // The target row is now one element too long. If the source row has layers, one block of the
    // right length replaces it; if the source row is empty, the old block is just released and the
    // counter stays where it was.
    EXPECT_EQ(ZTEnv->allocCount, before + (source->layerRows[1].count ? 1 : 0));
    expectSameChannel(source, copy);
    FreeGBufferZT(copy);
}

// Null on either side and copying a channel onto itself count as success, not as errors, and the
// stored value survives all three calls.
TEST_F(GBufferModel, CopyIgnoresNullAndSelf) {
    ZTGBuffer *b = array_.channels[GBC_Depth] = AllocGBufferZT(2, 2, GBF_Float);
    set<float>(b, 1, 1, 4.0f);
    EXPECT_EQ(CopyGBufferZT(nullptr, b), 1);
    EXPECT_EQ(CopyGBufferZT(b, nullptr), 1);
    EXPECT_EQ(CopyGBufferZT(b, b), 1);
    EXPECT_EQ(get<float>(b, 1, 1), 4.0f);
}

// The header is checked against itself before the target is touched: 4 x 2 floats need 32 bytes,
// not the 4 claimed here. The target keeping its width of 1 shows that the refusal comes before
// any reshaping.
TEST_F(GBufferModel, CopyRefusesAnInconsistentSource) {
    ZTGBuffer *source = array_.channels[GBC_Depth] = AllocGBufferZT(4, 2, GBF_Float);
    ZTGBuffer *copy = array_.channels[GBC_Id8] = AllocGBufferZT(1, 1, GBF_UInt8);
    source->dataSize = 4;  // header no longer agrees with itself
    EXPECT_EQ(CopyGBufferZT(source, copy), 0);
    EXPECT_EQ(GetErrorZT(), ZTERR_BadFormat);
    EXPECT_EQ(copy->width, 1);
    // Puts back the true size, 4 x 2 x 4 bytes, so the header is consistent again when the test
    // ends.
    source->dataSize = 32;
}

// An array of depth, 8-bit id, render id and colour over a 3 x 2 image whose rows hold 3 and 1 layers.
void fillClearable(ZTGBufferArray &a) {
    a.channels[GBC_Depth] = AllocGBufferZT(3, 2, GBF_Float);
    a.channels[GBC_Id8] = AllocGBufferZT(3, 2, GBF_UInt8);
    a.channels[GBC_RenderId] = AllocGBufferZT(3, 2, GBF_UInt16);
    a.channels[GBC_Color] = AllocGBufferZT(3, 2, GBF_RGB24);
    a.channels[GBC_Value8A] = AllocGBufferZT(3, 2, GBF_Float2);
    a.channels[GBC_LayerIndex] = makeIndex(3, {{1, 0, 2}, {0, 1, 0}});
    // Stopping before the index slot keeps the 0x11 fill away from the index entries, which must
    // stay valid running sums. The 8 bytes of layer data are enough for the widest element used
    // here.
    for (int c = 0; c < GBC_LayerIndex; ++c) {
        ZTGBuffer *b = a.channels[c];
        if (!b) continue;
        std::memset(b->data, 0x11, b->dataSize);
        setLayerBytes(b, 0, {std::vector<uint8_t>(8, 0x22)});
    }
}

// The index bit is left out of the mask, so the layers survive as a structure: each cleared row is
// resized to the index's total and filled with the clear value. Row 0 goes from one layer to 1 + 0
// + 2 = 3.
TEST_F(GBufferModel, ClearingWithTheIndexGivesEveryRowItsLayersOfTheClearValue) {
    fillClearable(array_);
    const std::vector<uint16_t> index0 = indexEntries(array_.channels[GBC_LayerIndex], 0);
    ASSERT_EQ(ClearGBuffersZT(&array_, GBM_Depth | GBM_RenderId | GBM_Color | GBM_Value8A), 1);

    const ZTGBuffer *depth = array_.channels[GBC_Depth];
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(get<uint32_t>(depth, x, y), FarDepthBits);
    EXPECT_EQ(std::bit_cast<float>(FarDepthBits), -1.0e30f);
    EXPECT_EQ(layers<uint32_t>(depth, 0), std::vector<uint32_t>(3, FarDepthBits));
    EXPECT_EQ(layers<uint32_t>(depth, 1), std::vector<uint32_t>(1, FarDepthBits));
    EXPECT_EQ(get<uint16_t>(array_.channels[GBC_RenderId], 2, 1), 0xFFFF);
    EXPECT_EQ(layers<uint16_t>(array_.channels[GBC_RenderId], 0), std::vector<uint16_t>(3, 0xFFFF));
    EXPECT_EQ(bytesAt(array_.channels[GBC_Color], 1, 0), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(layerBytes(array_.channels[GBC_Color], 0, 2), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(bytesAt(array_.channels[GBC_Value8A], 0, 0), std::vector<uint8_t>(8, 0));
    // Channels outside the mask and the index are untouched.
    EXPECT_EQ(get<uint8_t>(array_.channels[GBC_Id8], 0, 0), 0x11);
    EXPECT_EQ(array_.channels[GBC_Id8]->layerRows[0].count, 1u);
    EXPECT_EQ(indexEntries(array_.channels[GBC_LayerIndex], 0), index0);
}

// Setting the index bit asks for the layers to go: planes are cleared and lists emptied. The index
// bytes themselves stay as they were, so its entries still count layers that the cleared channel
// no longer holds.
TEST_F(GBufferModel, ClearingWithTheIndexBitDropsTheLayersButKeepsTheIndex) {
    fillClearable(array_);
    ZTGBuffer *index = array_.channels[GBC_LayerIndex];
    const std::vector<uint8_t> before(index->data, index->data + index->dataSize);
    ASSERT_EQ(ClearGBuffersZT(&array_, GBM_Depth | GBM_LayerIndex), 1);
    const ZTGBuffer *depth = array_.channels[GBC_Depth];
    EXPECT_EQ(get<uint32_t>(depth, 1, 1), FarDepthBits);
    EXPECT_EQ(depth->layerRows[0].count, 0u);
    EXPECT_EQ(depth->layerRows[0].elements, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(index->data, index->data + index->dataSize), before);
}

TEST_F(GBufferModel, ClearingWithoutAnIndexEmptiesTheRows) {
    fillClearable(array_);
    FreeGBufferZT(array_.channels[GBC_LayerIndex]);
    // The slot is nulled by hand after the free, so the array counts as having no index and holds
    // no pointer to released memory.
    array_.channels[GBC_LayerIndex] = nullptr;
    ASSERT_EQ(ClearGBuffersZT(&array_, GBM_All), 1);
    for (int c = 0; c < GBC_LayerIndex; ++c)
        if (array_.channels[c]) {
            EXPECT_EQ(array_.channels[c]->layerRows[0].count, 0u) << "channel " << c;
        }
    EXPECT_EQ(get<uint8_t>(array_.channels[GBC_Id8], 2, 1), 0);
    EXPECT_EQ(ClearGBuffersZT(nullptr, GBM_All), 1);
}

// An index with one row cannot describe a channel of two. Both channels in the mask keep their
// 0x11 bytes, which shows that the check comes before the first write and not after some channels
// have been cleared.
TEST_F(GBufferModel, ClearingRefusesAnIndexThatDoesNotCoverTheChannelAndChangesNothing) {
    fillClearable(array_);
    FreeGBufferZT(array_.channels[GBC_LayerIndex]);
    array_.channels[GBC_LayerIndex] = makeIndex(3, {{1, 0, 2}});  // one row for two
    ZTEnv->errorCode = 0;
    EXPECT_EQ(ClearGBuffersZT(&array_, GBM_Depth | GBM_Id8), 0);
    EXPECT_EQ(GetErrorZT(), ZTERR_BadFormat);
    EXPECT_EQ(get<uint8_t>(array_.channels[GBC_Id8], 0, 0), 0x11);
    EXPECT_EQ(get<uint32_t>(array_.channels[GBC_Depth], 0, 0), 0x11111111u);
}

// The field offsets and the widths of the format and the channel table are pinned, so a reordered,
// added or resized field shows up here rather than in code that relies on the binary layout.
TEST(GBufferLayout, RecordsKeepTheirFieldOrderAndWidths) {
    EXPECT_EQ(offsetof(ZTGBuffer, width), 0u);
    EXPECT_EQ(offsetof(ZTGBuffer, height), 4u);
    EXPECT_EQ(offsetof(ZTGBuffer, elementSize), 8u);
    EXPECT_EQ(offsetof(ZTGBuffer, bytesPerRow), 12u);
    EXPECT_EQ(offsetof(ZTGBuffer, format), 16u);
    EXPECT_EQ(offsetof(ZTGBuffer, dataSize), 32u);
    EXPECT_EQ(offsetof(ZTGBuffer, reserved), 36u);
    EXPECT_EQ(offsetof(ZTGBufferRow, elementSize), 4u);
    EXPECT_EQ(offsetof(ZTGBufferRow, elements), 8u);
    EXPECT_EQ(sizeof(ZTGBufferArray), ZTGBufferChannelCount * sizeof(void *));
    EXPECT_EQ(sizeof(GBufferFormat), 4u);
}

}  // namespace
