// The branch-light extraction against the reference written one pixel and
// element at a time: colour images and every rebuilt channel byte for byte,
// for every width 1-70, on random frames, apart and in place.
#include "extract_reference.h"
#include "gbuffer/stream_copy.h"
#include "gbuffer_fixture.h"

namespace {

using namespace gbtest;
// Both ways of writing results: into the cache and streamed past it.
class ExtractKernels : public GBufferTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        GBufferTest::SetUp();
        zt::gbuf::setStreamingThreshold(GetParam() ? 1 : 0);
    }
    void TearDown() override {
        zt::gbuf::setStreamingThreshold(0);
        GBufferTest::TearDown();
    }
};
INSTANTIATE_TEST_SUITE_P(Streamed, ExtractKernels, testing::Bool());

// A copy of every channel of an array, planes and lists alike.
void copyArray(const ZTGBufferArray &from, ZTGBufferArray &to) {
    for (int c = 0; c < ZTGBufferChannelCount; ++c) {
        const ZTGBuffer *a = from.channels[c];
        if (!a) continue;
        ZTGBuffer *b = to.channels[c] = AllocGBufferZT(a->width, a->height, a->format);
        std::memcpy(b->data, a->data, a->dataSize);
        for (int y = 0; y < a->height; ++y) {
            zt::gbuf::resizeRow(b->layerRows[y], a->layerRows[y].count, a->elementSize);
            if (a->layerRows[y].count)
                std::memcpy(b->layerRows[y].elements, a->layerRows[y].elements,
                            size_t(a->layerRows[y].count) * size_t(a->elementSize));
        }
    }
}

TEST_P(ExtractKernels, EqualTheReferenceForEveryWidth) {
    std::mt19937 rng(41);
    for (int width = 1; width <= 70; ++width) {
        ZTGBufferArray frame{};
        // Every tenth width runs over several bands of rows, the last one short.
        const int height = width % 10 == 0 ? 37 : 3 + width % 4;
        randomArray(frame, width, height, GBM_All & ~GBM_LayerIndex, rng);
        // Few identifiers, so that every kind of pixel turns up: kept, cleared, moved.
        for (int c : {GBC_Id8, GBC_Id16, GBC_RenderId}) {
            ZTGBuffer *ids = frame.channels[c];
            const size_t size = size_t(ids->elementSize);
            // Every second width keeps few fronts (the sparse path), the others a third.
            const uint32_t values = width % 2 ? 3 : 17;
            for (uint32_t i = 0; i < ids->dataSize; i += uint32_t(size)) ids->data[i] = uint8_t(rng() % values);
            for (int y = 0; y < height; ++y)
                for (uint32_t i = 0; i < ids->layerRows[y].count * size; i += uint32_t(size))
                    ids->layerRows[y].elements[i] = uint8_t(rng() % 3);
        }
        if (width % 5 == 0) zt::gbuf::emptyRow(frame.channels[GBC_Color]->layerRows[1]);  // a row without colour layers
        HandBitmap image(width, height);
        for (uint8_t &b : image.pixels) b = uint8_t(rng());

        const int kinds[] = {GBC_Id8, GBC_Id16, GBC_RenderId};
        const int kind = kinds[width % 3];
        const ZTGBuffer &ids = *frame.channels[kind];
        const zt::gbuf::ExtractSources sources{&ids,
                                               frame.channels[GBC_Coverage],
                                               frame.channels[GBC_Transparency],
                                               width % 2 ? frame.channels[GBC_Color] : nullptr,
                                               width % 4 == 1 ? frame.channels[GBC_ColorHDR] : nullptr,
                                               width % 7 ? frame.channels[GBC_LayerIndex] : nullptr};
        const zt::gbuf::Selector select{ids.elementSize, ids.elementSize == 1 ? 0xFFu : 0xFFFFu, 1u, width % 6 != 0};
        SCOPED_TRACE(testing::Message() << "width " << width);

        HandBitmap expected(width, height), got(width, height);
        const int left = width > 2 ? 1 : 0, right = width;
        reference::compositeSelected(image.bitmap, expected.bitmap, sources, select, left, 0, right, height);
        zt::gbuf::compositeSelected(image.bitmap, got.bitmap, sources, select, left, 0, right, height);
        ASSERT_EQ(expected.pixels, got.pixels);
        // In place: the destination is the source image.
        HandBitmap inPlace = image;
        inPlace.bitmap.pixels = inPlace.pixels.data();
        zt::gbuf::compositeSelected(inPlace.bitmap, inPlace.bitmap, sources, select, left, 0, right, height);
        for (int y = 0; y < height; ++y)
            for (int x = left; x < right; ++x) ASSERT_EQ(inPlace.at(x, y), expected.at(x, y)) << x << ", " << y;

        // The G-buffers apart, then in place over a copy of the frame.
        // All three start as copies of the frame, as the weights' plane is not rebuilt.
        ZTGBufferArray expectedOut{}, gotOut{}, own{};
        copyArray(frame, expectedOut);
        copyArray(frame, gotOut);
        copyArray(frame, own);
        reference::extractSelected(frame, expectedOut, GBM_All, sources, select, 0, height);
        zt::gbuf::extractSelected(frame, gotOut, GBM_All, sources, select, 0, height);
        zt::gbuf::ExtractSources ownSources = sources;
        auto mine = [&](const ZTGBuffer *b) -> const ZTGBuffer * {
            for (int c = 0; c < ZTGBufferChannelCount; ++c)
                if (b && b == frame.channels[c]) return own.channels[c];
            return nullptr;
        };
        ownSources = {mine(sources.ids), mine(sources.coverage), mine(sources.transparency), mine(sources.color),
                      mine(sources.hdr), mine(sources.index)};
        zt::gbuf::extractSelected(own, own, GBM_All, ownSources, select, 0, height);
        for (int c = 0; c < ZTGBufferChannelCount; ++c) {
            SCOPED_TRACE(testing::Message() << "channel " << c);
            expectSameChannel(expectedOut.channels[c], gotOut.channels[c]);
            expectSameChannel(expectedOut.channels[c], own.channels[c]);
        }
        FreeGBufferArrayZT(&expectedOut);
        FreeGBufferArrayZT(&gotOut);
        FreeGBufferArrayZT(&own);
        FreeGBufferArrayZT(&frame);
    }
}

// The selected fronts in whole registers against one identifier at a time:
// both identifier sizes, both modes, masks, values wider than the identifiers.
TEST(SelectionBits, FrontsEqualTheSelectorForEveryWidth) {
    std::mt19937 rng(43);
    struct Case {
        int32_t idSize;
        uint32_t mask, value;
    };
    const Case cases[] = {{1, 0xFF, 1}, {1, 0xFF, 0x101}, {1, 0x0F, 0x03}, {1, 0x0F, 0x13},
                          {2, 0xFFFF, 1}, {2, 0xFF, 0x201}, {2, 0xFFFF, 0x10001}, {2, 0x00FF, 0x02}};
    for (const Case &c : cases)
        for (const bool equal : {true, false})
            for (size_t width = 1; width <= 70; ++width) {
                std::vector<uint8_t> front(width * size_t(c.idSize) + 1);
                for (uint8_t &b : front) b = uint8_t(rng() % 4);
                const zt::gbuf::Selector select{c.idSize, c.mask, c.value, equal};
                std::vector<uint8_t> keep(width, 0x55);
                std::vector<uint64_t> bits((width + 63) / 64, ~uint64_t(0));
                // One byte on, so that the identifiers lie at an odd address.
                const uint8_t *at = front.data() + 1;
                zt::gbuf::markFronts(at, width, size_t(c.idSize), select, keep.data(), bits.data());
                for (size_t x = 0; x < width; ++x) {
                    const bool set = select(at + x * size_t(c.idSize));
                    ASSERT_EQ(keep[x], set ? 0xFF : 0) << width << ", " << x;
                    ASSERT_EQ((bits[x / 64] >> (x % 64)) & 1, uint64_t(set)) << width << ", " << x;
                }
                for (size_t x = width; x < bits.size() * 64; ++x) ASSERT_EQ((bits[x / 64] >> (x % 64)) & 1, 0u);
            }
}

}  // namespace
