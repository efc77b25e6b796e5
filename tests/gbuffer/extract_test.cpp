// Pulling one object out of a rendered frame: the composited colour image and
// the rebuilt G-buffers, on small frames worked out by hand.
#include "gbuffer_fixture.h"

namespace {

using namespace gbtest;
using GBufferExtract = GBufferTest;

// Depth is checked as raw bits through get<uint32_t>, so the expected value must match this exact
// pattern. It is what a rebuilt depth front holds where a pixel has no selected sample.
constexpr uint32_t FarDepthBits = 0xF149F2CAu;
using Bytes = std::vector<uint8_t>;

// A frame one row high: 16-bit identifiers, optional role channels and layers.
struct Frame {
    // Borrowed, not owned: the channels stay in the caller's array, which must outlive the Frame
    // and frees them.
    ZTGBufferArray &a;
    int width;

    // Stores the new identifier channel without freeing an old one, so the slot must be empty on
    // entry. `ids` needs at least `w` entries, one per pixel.
    Frame(ZTGBufferArray &array, int w, const std::vector<uint16_t> &ids) : a(array), width(w) {
        a.channels[GBC_Id16] = AllocGBufferZT(w, 1, GBF_UInt16);
        for (int x = 0; x < w; ++x) set<uint16_t>(a.channels[GBC_Id16], x, 0, ids[size_t(x)]);
    }
    // Allocates a channel on first use, in the format of its role, and then returns the same one,
    // so fronts and layer lists can be set in either order. The layer index needs one more column
    // than the image, so it is built by layerCounts instead.
    ZTGBuffer *channel(int c) {
        if (!a.channels[c]) a.channels[c] = AllocGBufferZT(width, 1, roleFormats[c]);
        return a.channels[c];
    }
    // Front elements, one per pixel, as bytes.
    Frame &front(int c, const std::vector<Bytes> &values) {
        // setBytes copies as many bytes as each value holds, so every value must have exactly the
        // channel's element size: one byte for coverage, three for colour, two for a 16-bit
        // identifier.
        ZTGBuffer *b = channel(c);
        for (int x = 0; x < width; ++x) setBytes(b, x, 0, values[size_t(x)]);
        return *this;
    }
    // Replaces the row's whole list. The values run pixel by pixel from left to right, and nothing
    // in them says where a pixel's layers begin; only the counts given to layerCounts split them.
    // 16-bit identifiers are written low byte first, so {7, 0} is 7.
    Frame &layerList(int c, const std::vector<Bytes> &values) {
        setLayerBytes(channel(c), 0, values);
        return *this;
    }
    Frame &layerCounts(const std::vector<int> &counts) {
        // The index holds running totals: counts {1, 2, 0} become 0, 1, 3, 3, and pixel x owns the
        // list entries from index[x] up to, but not including, index[x + 1].
        a.channels[GBC_LayerIndex] = makeIndex(width, {counts});
        return *this;
    }
};

// Takes the identifier before the kind, in the reverse order of a reader's likely guess from the
// library call, which receives them as id, kind, array, mode. The default rectangle is far larger
// than any test image and relies on being clipped.
int extract(HandBitmap *source, HandBitmap &destination, short id, const ZTGBufferArray &array,
            int mode = GBSEL_Equal, unsigned long kind = GBM_Id16, ZTRectT<long> rect = {0, 0, 1000, 1000},
            ZTGBufferArray *out = nullptr, unsigned long outMask = 0) {
    // A null source reaches the library as a null bitmap, while a destination is always supplied
    // here; tests that want neither bitmap call the library directly.
    return ExtractGBufferLayerZT(source ? &source->bitmap : nullptr, &destination.bitmap, id, kind, array, mode,
                                 rect, out, outMask);
}

TEST_F(GBufferExtract, FrontSamplesWithoutLayers) {
    // Selected opaque; not selected; selected with no coverage; selected with red fully transparent.
    Frame f(array_, 4, {7, 3, 7, 7});
    f.front(GBC_Coverage, {{255}, {255}, {0}, {255}});
    f.front(GBC_Color, {{200, 100, 50}, {200, 100, 50}, {200, 100, 50}, {10, 20, 30}});
    f.front(GBC_Transparency, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 0, 0}});
    // The 0x33 fill makes the zero results meaningful: an unselected or uncovered pixel has to be
    // written as zero, not merely left alone. The 0x77 source would show up if colour were taken
    // from it despite the colour channel.
    HandBitmap source(4, 1, 0x77), destination(4, 1, 0x33);
    ASSERT_EQ(extract(&source, destination, 7, array_), 1);
    EXPECT_EQ(destination.at(0, 0), (Bytes{255, 200, 100, 50}));
    EXPECT_EQ(destination.at(1, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(destination.at(2, 0), (Bytes{0, 0, 0, 0}));
    // Opacities (0, 1, 1): alpha is their mean, red has none and so no colour.
    EXPECT_EQ(destination.at(3, 0), (Bytes{170, 0, 20, 30}));
}

// Colour is averaged by how much each selected sample contributes, not darkened by missing
// opacity. In the last pixel opacity is only 127 of 255, yet the colour stays at 100. An
// unselected sample neither adds colour nor hides what lies behind it, as the third pixel shows.
TEST_F(GBufferExtract, LayersAreCompositedBehindTheFront) {
    Frame f(array_, 5, {7, 7, 3, 7, 7});
    // One layer per pixel, so entry x of each list below belongs to pixel x.
    f.layerCounts({1, 1, 1, 1, 1});
    // In pixel 0 the front contributes 128/255 = 0.502 and the layer the remaining 0.498, which
    // add up to full opacity.
    f.front(GBC_Coverage, {{128}, {255}, {255}, {255}, {255}});
    f.layerList(GBC_Coverage, {{255}, {255}, {255}, {255}, {255}});
    f.front(GBC_Transparency, {{0, 0, 0}, {255, 0, 0}, {0, 0, 0}, {0, 0, 0}, {128, 128, 128}});
    f.layerList(GBC_Transparency, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    f.front(GBC_Color, {{200, 100, 50}, {10, 20, 30}, {1, 2, 3}, {9, 9, 9}, {100, 100, 100}});
    f.layerList(GBC_Color, {{200, 100, 50}, {200, 100, 50}, {40, 50, 60}, {200, 100, 50}, {1, 1, 1}});
    f.layerList(GBC_Id16, {{7, 0}, {7, 0}, {7, 0}, {7, 0}, {3, 0}});
    HandBitmap source(5, 1), destination(5, 1);
    ASSERT_EQ(extract(&source, destination, 7, array_), 1);
    // Half coverage over an opaque layer of the same colour: opaque, colour unchanged.
    EXPECT_EQ(destination.at(0, 0), (Bytes{255, 200, 100, 50}));
    // The layer shows through the front's transparent red only.
    EXPECT_EQ(destination.at(1, 0), (Bytes{255, 200, 20, 30}));
    // An unselected front: the selected layer alone.
    EXPECT_EQ(destination.at(2, 0), (Bytes{255, 40, 50, 60}));
    // An opaque front hides its layers.
    EXPECT_EQ(destination.at(3, 0), (Bytes{255, 9, 9, 9}));
    // Half transparent, the layer behind not selected: alpha trunc(3 x 0.498 x 85 + 0.5).
    EXPECT_EQ(destination.at(4, 0), (Bytes{127, 100, 100, 100}));
}

TEST_F(GBufferExtract, ColourComesFromHighDynamicRangeThenColourThenTheSourceImage) {
    Frame f(array_, 3, {7, 7, 7});
    // Each exponent step doubles the scale: 129 multiplies the mantissa by 2, 130 by 4, so 200
    // becomes 800 and is clamped to 255.
    f.front(GBC_ColorHDR, {{100, 50, 25, 129}, {100, 50, 25, 0}, {200, 200, 200, 130}});
    // Nearly black on purpose: if this channel were used in place of the high dynamic range one,
    // the results would read 1.
    f.front(GBC_Color, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    HandBitmap source(3, 1), destination(3, 1);
    ASSERT_EQ(extract(&source, destination, 7, array_), 1);
    EXPECT_EQ(destination.at(0, 0), (Bytes{255, 200, 100, 50}));  // mantissa x 2
    EXPECT_EQ(destination.at(1, 0), (Bytes{255, 0, 0, 0}));       // exponent 0 is black
    EXPECT_EQ(destination.at(2, 0), (Bytes{255, 255, 255, 255}));  // 800 is clamped

    // A second array with identifiers only, so that the source image is the one place left to take
    // colour from.
    OwnedArray plain;
    Frame g(plain.a, 1, {7});
    HandBitmap picture(1, 1), result(1, 1);
    // The picture's own alpha of 9 is not carried over; the result's 255 comes from the selected
    // sample, which counts as fully covering without a coverage channel.
    picture.put(0, 0, {9, 11, 22, 33});
    ASSERT_EQ(extract(&picture, result, 7, plain.a), 1);
    EXPECT_EQ(result.at(0, 0), (Bytes{255, 11, 22, 33}));
}

TEST_F(GBufferExtract, IdentifierKindsAndSelectionModes) {
    // Channel 8 with 0xFFFF ("none") in pixel 0; channel 1 with 8-bit ids.
    array_.channels[GBC_RenderId] = AllocGBufferZT(2, 1, GBF_UInt16);
    set<uint16_t>(array_.channels[GBC_RenderId], 0, 0, 0xFFFF);
    set<uint16_t>(array_.channels[GBC_RenderId], 1, 0, 5);
    array_.channels[GBC_Id8] = AllocGBufferZT(2, 1, GBF_UInt8);
    set<uint8_t>(array_.channels[GBC_Id8], 0, 0, 4);
    set<uint8_t>(array_.channels[GBC_Id8], 1, 0, 200);
    // The two alphas are enough to show which pixels were selected: 255 if selected, 0 if not.
    struct Case {
        unsigned long kind;
        short id;
        int mode;
        uint8_t alpha0, alpha1;
    };
    // An id of -1 matches the stored 0xFFFF. For 8-bit identifiers, 200 must match as an unsigned
    // value, and 0x104 must match nothing: cut to its low byte it would be 4 and select pixel 0.
    // The mode given as a plain 2 selects the samples that differ from the id.
    const Case cases[] = {
        {GBM_RenderId, -1, GBSEL_Equal, 255, 0},  {GBM_RenderId, -1, GBSEL_Other, 0, 255},
        {GBM_RenderId, 5, 2, 255, 0},             {GBM_Id8, 200, GBSEL_Equal, 0, 255},
        {GBM_Id8, 4, GBSEL_Other, 0, 255},        {GBM_Id8, 0x104, GBSEL_Equal, 0, 0},
    };
    for (const Case &c : cases) {
        HandBitmap source(2, 1), destination(2, 1);
        ASSERT_EQ(extract(&source, destination, c.id, array_, c.mode, c.kind), 1);
        EXPECT_EQ(destination.at(0, 0)[0], c.alpha0) << c.kind << " " << c.id << " " << c.mode;
        EXPECT_EQ(destination.at(1, 0)[0], c.alpha1) << c.kind << " " << c.id << " " << c.mode;
    }
}

TEST_F(GBufferExtract, AnUnknownKindChangesNothing) {
    Frame f(array_, 2, {7, 7});
    HandBitmap source(2, 1, 0x10), destination(2, 1, 0x20);
    // Refused are no bit at all, the bit of a channel that holds no identifiers, and two bits at
    // once.
    for (unsigned long kind : {0ul, (unsigned long)GBM_Coverage, GBM_Id8 | GBM_Id16, 3ul})
        EXPECT_EQ(extract(&source, destination, 7, array_, GBSEL_Equal, kind), 0);
    EXPECT_EQ(destination.at(1, 0), (Bytes{0x20, 0x20, 0x20, 0x20}));
}

TEST_F(GBufferExtract, AMissingIdentifierChannelCopiesTheSource) {
    Frame f(array_, 2, {7, 7});  // channel 2 only
    // The sizes differ so that only the shared 2 x 2 corner is copied; the fill value must survive
    // outside it.
    HandBitmap source(2, 2), destination(3, 3, 0x20);
    source.put(1, 1, {1, 2, 3, 4});
    // A return of 0 does not mean the destination is untouched: here the source has been copied
    // into it, unlike with an unknown kind.
    EXPECT_EQ(extract(&source, destination, 7, array_, GBSEL_Equal, GBM_RenderId), 0);
    EXPECT_EQ(destination.at(1, 1), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(destination.at(0, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(destination.at(2, 2), (Bytes{0x20, 0x20, 0x20, 0x20}));
    // With no source there is nothing to copy, and the call still returns 0 without needing one.
    EXPECT_EQ(extract(nullptr, destination, 7, array_, GBSEL_Equal, GBM_RenderId), 0);
}

TEST_F(GBufferExtract, OnlyTheRectangleInsideBothBitmapsIsWritten) {
    ZTGBuffer *ids = array_.channels[GBC_Id16] = AllocGBufferZT(4, 3, GBF_UInt16);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) set<uint16_t>(ids, x, y, 7);
    HandBitmap source(4, 3), small(2, 2, 0x20);
    // The rectangle is x, y, width, height. This one starts at -5 and ends at 95, so it is cut on
    // all sides to the 2 x 2 destination, which is smaller than the source.
    ASSERT_EQ(extract(&source, small, 7, array_, GBSEL_Equal, GBM_Id16, {-5, -5, 100, 100}), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(small.at(x, y)[0], 255);

    HandBitmap destination(4, 3, 0x20);
    // Covers x from 1 to 2 in row 1 only; the end, x + width, is exclusive.
    ASSERT_EQ(extract(&source, destination, 7, array_, GBSEL_Equal, GBM_Id16, {1, 1, 2, 1}), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(destination.at(x, y)[0], (y == 1 && (x == 1 || x == 2)) ? 255 : 0x20) << x << "," << y;
    // A rectangle of zero width is not an error: the call succeeds and writes nothing.
    ASSERT_EQ(extract(&source, destination, 7, array_, GBSEL_Equal, GBM_Id16, {0, 0, 0, 3}), 1);
    EXPECT_EQ(destination.at(0, 0)[0], 0x20);
}

// Three pixels: a selected front with one selected layer; an unselected front
// whose second layer is selected; an unselected front without layers.
void outputFrame(ZTGBufferArray &a) {
    Frame f(a, 3, {7, 3, 3});
    // The running totals are 0, 1, 3, 3: list entry 0 belongs to pixel 0, entries 1 and 2 to pixel
    // 1, and pixel 2 has none.
    f.layerCounts({1, 2, 0});
    f.layerList(GBC_Id16, {{7, 0}, {3, 0}, {7, 0}});
    ZTGBuffer *depth = f.channel(GBC_Depth);
    for (int x = 0; x < 3; ++x) set<float>(depth, x, 0, float(x + 1));
    // Each sample has its own depth, so a rebuilt value tells exactly which one was kept: 2.75 can
    // only be pixel 1's second layer.
    setLayers<float>(depth, 0, {1.5f, 2.5f, 2.75f});
    f.front(GBC_Coverage, {{128}, {255}, {255}});
    f.layerList(GBC_Coverage, {{255}, {255}, {64}});
    f.channel(GBC_Weight);
    // Nine bytes are the whole front: three pixels of three bytes. No weight list is given
    // although the index counts three layers, since the weights are worked out by the extraction.
    std::memset(a.channels[GBC_Weight]->data, 0, 9);
}

// Copies shapes only, neither pixels nor layer lists, so each test can fill the output with its
// own marker values. Slots of `to` must be empty, as whatever they held would not be freed.
void allocLike(const ZTGBufferArray &from, ZTGBufferArray &to) {
    for (int c = 0; c < ZTGBufferChannelCount; ++c)
        if (from.channels[c])
            to.channels[c] = AllocGBufferZT(from.channels[c]->width, from.channels[c]->height, from.channels[c]->format);
}

// Pixel 0 keeps its front and its layer. Pixel 1 loses its front and first layer, so its second
// layer becomes the front and none remains behind it. Pixel 2 keeps nothing and gets each
// channel's empty value: the far depth, identifier 0, coverage 0. One layer is left in total,
// which gives the index 0, 1, 1, 1.
void expectOutputFrame(const ZTGBufferArray &out) {
    const ZTGBuffer *depth = out.channels[GBC_Depth];
    EXPECT_EQ(get<float>(depth, 0, 0), 1.0f);
    EXPECT_EQ(get<float>(depth, 1, 0), 2.75f);  // the selected second layer moved to the front
    EXPECT_EQ(get<uint32_t>(depth, 2, 0), FarDepthBits);
    EXPECT_EQ(layers<float>(depth, 0), (std::vector<float>{1.5f}));
    const ZTGBuffer *ids = out.channels[GBC_Id16];
    EXPECT_EQ(get<uint16_t>(ids, 1, 0), 7);
    EXPECT_EQ(get<uint16_t>(ids, 2, 0), 0);
    EXPECT_EQ(layers<uint16_t>(ids, 0), (std::vector<uint16_t>{7}));
    const ZTGBuffer *coverage = out.channels[GBC_Coverage];
    EXPECT_EQ(bytesAt(coverage, 1, 0), (Bytes{64}));
    EXPECT_EQ(bytesAt(coverage, 2, 0), (Bytes{0}));
    EXPECT_EQ(layers<uint8_t>(coverage, 0), (Bytes{255}));
    EXPECT_EQ(indexEntries(out.channels[GBC_LayerIndex], 0), (std::vector<uint16_t>{0, 1, 1, 1}));
    // Behind a front of coverage 128: (1 - 0.50196) x 255 = 127.
    const ZTGBuffer *weight = out.channels[GBC_Weight];
    // Stops here if the list is short, because the next line reads element 0 directly.
    ASSERT_EQ(weight->layerRows[0].count, 1u);
    EXPECT_EQ(layerBytes(weight, 0, 0), (Bytes{127, 127, 127}));
}

TEST_F(GBufferExtract, OutputGBuffersKeepOnlyTheSelectedSamples) {
    outputFrame(array_);
    OwnedArray out;
    allocLike(array_, out.a);
    // Weights are written only for layers; this marker shows that the weight front is left as it
    // was.
    std::memset(out[GBC_Weight]->data, 0x5A, out[GBC_Weight]->dataSize);
    HandBitmap source(3, 1), destination(3, 1);
    ASSERT_EQ(extract(&source, destination, 7, array_, GBSEL_Equal, GBM_Id16, {0, 0, 3, 1}, &out.a, GBM_All), 1);
    expectOutputFrame(out.a);
    for (uint32_t i = 0; i < out[GBC_Weight]->dataSize; ++i) EXPECT_EQ(out[GBC_Weight]->data[i], 0x5A);
    // The colour image of the same call.
    EXPECT_EQ(destination.at(1, 0)[0], 64);  // coverage 64 of a layer behind nothing
    EXPECT_EQ(destination.at(2, 0)[0], 0);
}

TEST_F(GBufferExtract, TheOutputMayBeTheSourceArray) {
    outputFrame(array_);
    // Both bitmaps may be null when only G-buffers are wanted. With the output in the source
    // array, pixel 1's front is overwritten by one of its own layers, and the result must still
    // equal that of a separate output.
    ASSERT_EQ(ExtractGBufferLayerZT(nullptr, nullptr, 7, GBM_Id16, array_, GBSEL_Equal, {0, 0, 3, 1}, &array_,
                                    GBM_All),
              1);
    expectOutputFrame(array_);
}

TEST_F(GBufferExtract, OutputChannelsOutsideTheMaskOrOfAnotherSizeStay) {
    outputFrame(array_);
    OwnedArray out;
    allocLike(array_, out.a);
    // The old channel is freed before its slot is reused; otherwise TearDown would count its
    // memory as not returned.
    FreeGBufferZT(out[GBC_Coverage]);
    out[GBC_Coverage] = AllocGBufferZT(2, 1, GBF_UInt8);
    std::memset(out[GBC_Coverage]->data, 9, 2);
    // A value no sample has, so any rebuild of the masked-out depth would show.
    set<float>(out[GBC_Depth], 1, 0, -4.0f);
    ASSERT_EQ(ExtractGBufferLayerZT(nullptr, nullptr, 7, GBM_Id16, array_, GBSEL_Equal, {0, 0, 3, 1}, &out.a,
                                    GBM_All & ~GBM_Depth),
              1);
    EXPECT_EQ(get<float>(out[GBC_Depth], 1, 0), -4.0f);
    // The two-pixel coverage channel does not fit the three-pixel frame, so it is skipped without
    // failing the call and keeps its 9s.
    EXPECT_EQ(bytesAt(out[GBC_Coverage], 0, 0), (Bytes{9}));
    // Without a rebuilt coverage every sample counts as fully covering: the front hides the layer.
    EXPECT_EQ(layerBytes(out[GBC_Weight], 0, 0), (Bytes{0, 0, 0}));
}

TEST_F(GBufferExtract, WeightsAccountForTransparencyPerColourChannel) {
    // One pixel: a selected front of coverage 0.2 with two selected layers, the
    // first of them transparent in red.
    Frame f(array_, 1, {7});
    f.layerCounts({2});
    f.layerList(GBC_Id16, {{7, 0}, {7, 0}});
    // 51/255 is 0.2, so 0.8 of the light passes the front: 0.8 x 255 = 204 for the first layer in
    // all three colours.
    f.front(GBC_Coverage, {{51}});
    f.layerList(GBC_Coverage, {{255}, {255}});
    f.front(GBC_Transparency, {{0, 0, 0}});
    f.layerList(GBC_Transparency, {{255, 0, 0}, {0, 0, 0}});
    f.channel(GBC_Weight);
    OwnedArray out;
    allocLike(array_, out.a);
    ASSERT_EQ(ExtractGBufferLayerZT(nullptr, nullptr, 7, GBM_Id16, array_, GBSEL_Equal, {0, 0, 1, 1}, &out.a,
                                    GBM_All),
              1);
    ASSERT_EQ(out[GBC_Weight]->layerRows[0].count, 2u);
    EXPECT_EQ(layerBytes(out[GBC_Weight], 0, 0), (Bytes{204, 204, 204}));
    // The first layer covers fully but lets red through, so red keeps 204 while green and blue are
    // blocked and drop to 0.
    EXPECT_EQ(layerBytes(out[GBC_Weight], 0, 1), (Bytes{204, 0, 0}));
}

TEST_F(GBufferExtract, OnlyTheRectanglesRowsOfTheOutputAreRebuilt) {
    ZTGBuffer *ids = array_.channels[GBC_Id16] = AllocGBufferZT(2, 3, GBF_UInt16);
    ZTGBuffer *depth = array_.channels[GBC_Depth] = AllocGBufferZT(2, 3, GBF_Float);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) {
            // No sample has identifier 7, so every rebuilt pixel must receive the far depth; the
            // zeros set below mark the rows that were not rebuilt.
            set<uint16_t>(ids, x, y, 3);
            set<float>(depth, x, y, 1.0f);
        }
    OwnedArray out;
    allocLike(array_, out.a);
    std::memset(out[GBC_Depth]->data, 0, out[GBC_Depth]->dataSize);
    ASSERT_EQ(ExtractGBufferLayerZT(nullptr, nullptr, 7, GBM_Id16, array_, GBSEL_Equal, {1, 1, 1, 1}, &out.a,
                                    GBM_Depth),
              1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)  // the whole width of row 1, nothing else
            EXPECT_EQ(get<uint32_t>(out[GBC_Depth], x, y), y == 1 ? FarDepthBits : 0u) << x << "," << y;
}

TEST_F(GBufferExtract, DisagreeingChannelsAreRefusedBeforeAnythingIsWritten) {
    // `spoil` is a plain function pointer, so the lambdas in the table cannot capture anything and
    // work only on the array they are given.
    struct Case {
        const char *what;
        void (*spoil)(ZTGBufferArray &);
    };
    // Every case starts from outputFrame's index 0, 1, 3, 3, which needs three entries per list.
    // The first two cut a list to two entries or one, the third makes the index 0, 1, 0, 3, and
    // the last leaves it three entries wide where a three-pixel image needs four.
    const Case cases[] = {
        {"index beyond the coverage list",
         [](ZTGBufferArray &a) { zt::gbuf::resizeRow(a.channels[GBC_Coverage]->layerRows[0], 2, 1); }},
        {"index beyond the identifier list",
         [](ZTGBufferArray &a) { zt::gbuf::resizeRow(a.channels[GBC_Id16]->layerRows[0], 1, 2); }},
        {"decreasing index", [](ZTGBufferArray &a) { set<uint16_t>(a.channels[GBC_LayerIndex], 2, 0, 0); }},
        {"coverage of another size",
         [](ZTGBufferArray &a) {
             FreeGBufferZT(a.channels[GBC_Coverage]);
             a.channels[GBC_Coverage] = AllocGBufferZT(2, 1, GBF_UInt8);
         }},
        {"colour of one byte",
         [](ZTGBufferArray &a) {
             FreeGBufferZT(a.channels[GBC_Color]);
             a.channels[GBC_Color] = AllocGBufferZT(3, 1, GBF_UInt8);
         }},
        {"narrow index",
         [](ZTGBufferArray &a) {
             FreeGBufferZT(a.channels[GBC_LayerIndex]);
             a.channels[GBC_LayerIndex] = makeIndex(2, {{1, 2}});
         }},
    };
    for (const Case &c : cases) {
        // Spoiling is destructive, so each case builds its own frame.
        OwnedArray frame;
        outputFrame(frame.a);
        // Has to come before the spoiling, because one case frees this channel and puts another in
        // its place.
        frame[GBC_Color] = AllocGBufferZT(3, 1, GBF_RGB24);
        c.spoil(frame.a);
        OwnedArray out;
        // Allocated after the spoiling, so the output has the same shapes as the spoiled frame and
        // the disagreement lies within the source.
        allocLike(frame.a, out.a);
        std::memset(out[GBC_Depth]->data, 0x44, out[GBC_Depth]->dataSize);
        HandBitmap source(3, 1), destination(3, 1, 0x20);
        // The previous case leaves its error code behind; without the reset, a refusal that sets
        // no error would still pass.
        ZTEnv->errorCode = 0;
        EXPECT_EQ(extract(&source, destination, 7, frame.a, GBSEL_Equal, GBM_Id16, {0, 0, 3, 1}, &out.a, GBM_All), 0)
            << c.what;
        EXPECT_EQ(GetErrorZT(), ZTERR_BadFormat) << c.what;
        EXPECT_EQ(destination.at(0, 0), (Bytes{0x20, 0x20, 0x20, 0x20})) << c.what;
        EXPECT_EQ(out[GBC_Depth]->data[0], 0x44) << c.what;
    }
}

TEST_F(GBufferExtract, ResultsAgreeWithTheSourceOnRandomFrames) {
    // Selecting with "differs from" a value no sample has keeps everything: the
    // rebuilt channels equal the source and every pixel's colour is composited.
    std::mt19937 rng(31);
    // Neither coverage nor transparency is included, so every sample is opaque and each pixel's
    // colour is exactly that of its front, whatever layers lie behind.
    randomArray(array_, 15, 6, GBM_Depth | GBM_Id8 | GBM_Color | GBM_Value3, rng);
    // Replaces the random identifiers by 1 in the front and, below, in the lists, so that
    // selecting everything that differs from 0 takes every sample.
    std::memset(array_.channels[GBC_Id8]->data, 1, array_.channels[GBC_Id8]->dataSize);
    for (int y = 0; y < 6; ++y) {
        ZTGBufferRow &row = array_.channels[GBC_Id8]->layerRows[y];
        // One byte per identifier makes the count the byte length; an empty row has no elements to
        // fill.
        if (row.count) std::memset(row.elements, 1, row.count);
    }
    OwnedArray out;
    allocLike(array_, out.a);
    HandBitmap source(15, 6), destination(15, 6);
    ASSERT_EQ(extract(&source, destination, 0, array_, GBSEL_Other, GBM_Id8, {0, 0, 15, 6}, &out.a, GBM_All), 1);
    // The index is compared too: with nothing dropped, every pixel must end up with its old number
    // of layers.
    for (int c : {GBC_Depth, GBC_Id8, GBC_Color, GBC_Value3, GBC_LayerIndex}) expectSameChannel(array_.channels[c], out[c]);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 15; ++x) {
            const Bytes colour = bytesAt(array_.channels[GBC_Color], x, y);
            EXPECT_EQ(destination.at(x, y), (Bytes{255, colour[0], colour[1], colour[2]}));
        }
}

}  // namespace

namespace {

using namespace gbtest;

// Many objects, a few of them selected: the separate output (which rebuilds
// rows from cleared planes) and the output in place (which rebuilds them over
// the source) agree with each other in every channel.
TEST_F(GBufferExtract, OutputInPlaceAndApartAgreeOnRandomFrames) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
        std::mt19937 rng(seed);
        OwnedArray frame;
        randomArray(frame.a, 41, 7, GBM_All, rng);
        for (int y = 0; y < 7; ++y) {
            ZTGBuffer *ids = frame[GBC_Id16];
            // Identifiers from 0 to 7 make about one sample in eight match the 3 selected below.
            // Fully random 16-bit values would almost never match and leave nearly nothing to
            // compare.
            for (int x = 0; x < 41; ++x) set<uint16_t>(ids, x, y, uint16_t(rng() % 8));
            for (uint32_t i = 0; i < ids->layerRows[y].count; ++i) {
                uint16_t id = uint16_t(rng() % 8);
                // The list is a byte array, so the identifier is copied in at byte offset 2 * i
                // rather than stored through a 16-bit pointer.
                std::memcpy(ids->layerRows[y].elements + 2 * i, &id, 2);
            }
        }
        OwnedArray apart, inPlace;
        allocLike(frame.a, apart.a);
        for (int c = 0; c < ZTGBufferChannelCount; ++c) {
            // Only a placeholder of one pixel: the copy has to give it the size, format and layer
            // lists of its source.
            inPlace[c] = AllocGBufferZT(1, 1, GBF_UInt8);
            ASSERT_EQ(CopyGBufferZT(frame[c], inPlace[c]), 1);
        }
        HandBitmap source(41, 7), first(41, 7), second(41, 7);
        // Rows 1 to 5 of 7 at full width. Rows 0 and 6 are left out of the channel comparison,
        // since the separate output never receives the source's contents there.
        const ZTRectT<long> rect{0, 1, 41, 5};
        ASSERT_EQ(extract(&source, first, 3, frame.a, GBSEL_Equal, GBM_Id16, rect, &apart.a, GBM_All), 1);
        ASSERT_EQ(extract(&source, second, 3, inPlace.a, GBSEL_Equal, GBM_Id16, rect, &inPlace.a, GBM_All), 1);
        // Compares the whole images, including the rows outside the rectangle, which both still
        // hold their initial zeros.
        EXPECT_EQ(first.pixels, second.pixels);
        for (int c = 0; c < ZTGBufferChannelCount; ++c) {
            if (c == GBC_Weight) continue;  // its front is left as each output had it
            for (int y = rect.y; y < rect.y + rect.height; ++y) {
                EXPECT_EQ(0, std::memcmp(elementAt(apart[c], 0, y), elementAt(inPlace[c], 0, y),
                                         size_t(apart[c]->bytesPerRow)))
                    << "seed " << seed << " channel " << c << " row " << y;
                const ZTGBufferRow &a = apart[c]->layerRows[y], &b = inPlace[c]->layerRows[y];
                // Equal counts must be established first, since the comparison below reads a.count
                // elements from both lists.
                ASSERT_EQ(a.count, b.count);
                if (a.count) {
                    EXPECT_EQ(0, std::memcmp(a.elements, b.elements, a.count * size_t(apart[c]->elementSize)));
                }
            }
        }
        // The weight lists are computed in both outputs, so they must agree even though the fronts
        // were skipped above; three bytes per element.
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            const ZTGBufferRow &a = apart[GBC_Weight]->layerRows[y], &b = inPlace[GBC_Weight]->layerRows[y];
            ASSERT_EQ(a.count, b.count);
            if (a.count) {
                EXPECT_EQ(0, std::memcmp(a.elements, b.elements, a.count * 3u));
            }
        }
    }
}

}  // namespace
