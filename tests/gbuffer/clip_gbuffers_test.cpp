// G-buffers read from clips through a module that hands out a depth plane of
// known values (row y, column x: 100 y + x) with a layer per pixel of column 0:
// the mask the module is asked for, the frame of a time, fields, and reuse.
#include <cstring>

#include "gbuffer_fixture.h"
#include "zt_media.h"

namespace {

constexpr int W = 6, H = 4;
// The module's callback is a plain function, so it records its arguments here for the tests to
// read. A frame still at -99 after a call means that the module was not asked at all.
unsigned long askedMask = 0;
long askedFrame = -99;

// Takes the rows as packed, width * 4 bytes each, without looking at bytesPerRow.
float depthAt(const ZTGBuffer *b, int x, int y) {
    float v;
    std::memcpy(&v, b->data + (size_t(y) * size_t(b->width) + size_t(x)) * 4, 4);
    return v;
}

// Fills both channels whatever the mask says, so dropping an unwanted layer index is left to the
// caller, GetGBuffersZT.
int readPlanes(ZTClip *, long frame, unsigned long mask, ZTGBufferArray *array, long) {
    askedMask = mask;
    askedFrame = frame;
    ZTGBuffer *depth = AllocGBufferZT(W, H, GBF_Float);
    // One entry more than there are pixels: the layers of pixel x are those from entries[x] up to
    // entries[x + 1]. The entries 0, 1, 1, ... give pixel 0 the range 0 to 1 and leave the others
    // empty.
    ZTGBuffer *index = AllocGBufferZT(W + 1, H, GBF_UInt16);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const float v = float(100 * y + x);
            std::memcpy(depth->data + (size_t(y) * W + size_t(x)) * 4, &v, 4);
        }
        auto *entries = reinterpret_cast<uint16_t *>(index->data + size_t(y) * size_t(index->bytesPerRow));
        entries[0] = 0;
        for (int x = 1; x <= W; ++x) entries[x] = 1;  // one layer, at pixel 0
        ZTGBufferRow &row = depth->layerRows[y];
        row.count = 1;
        row.elements = static_cast<uint8_t *>(AllocMemoryZT(4, 0));
        // The value names its row, so a test can tell which row a layer list came from after rows
        // have been moved.
        const float behind = float(1000 + y);
        std::memcpy(row.elements, &behind, 4);
    }
    FreeGBufferZT(array->channels[GBC_Depth]);  // a plain module: always new channels
    FreeGBufferZT(array->channels[GBC_LayerIndex]);
    array->channels[GBC_Depth] = depth;
    array->channels[GBC_LayerIndex] = index;
    return 1;
}

unsigned long oneFile(ZTFormatDesc *) { return ZTFP_Read | ZTFP_OneFile; }

class ClipGBuffers : public gbtest::GBufferTest {
protected:
    void SetUp() override {
        GBufferTest::SetUp();
        module = static_cast<ZTFormatDesc *>(AllocMemoryZT(sizeof(ZTFormatDesc), ZTMEM_Clear));
        module->readGBuffers = readPlanes;
        module->importProperties = oneFile;
        clip = NewClipZT();
        clip->format = module;
        clip->width = W, clip->height = H;
        clip->sourceFrames = clip->frameCount = 10;
        clip->frameRate = 25;
        // The mask test needs depth in this set and Id8 outside it.
        clip->gbufferChannels = 0x2041;
    }
    void TearDown() override {
        // The fixture owns the module, so the clip lets go of it before being freed and the module
        // is released separately.
        clip->format = nullptr;
        FreeClipZT(clip);
        FreeMemoryZT(module);
        GBufferTest::TearDown();
    }
    ZTFormatDesc *module = nullptr;
    ZTClip *clip = nullptr;
};

TEST_F(ClipGBuffers, TheModuleIsAskedForTheLayerIndexWhichIsDroppedUnlessWanted) {
    ASSERT_EQ(GetGBuffersZT(clip, GBM_Depth | GBM_Id8, &array_, nullptr, nullptr, TagDone), 1);
    EXPECT_EQ(askedMask, GBM_Depth | GBM_LayerIndex);  // only what the clip has
    ASSERT_NE(array_.channels[GBC_Depth], nullptr);
    EXPECT_EQ(array_.channels[GBC_LayerIndex], nullptr);
    EXPECT_EQ(array_.channels[GBC_Depth]->layerRows[2].count, 1u);
    ASSERT_EQ(GetGBuffersZT(clip, GBM_Depth | GBM_LayerIndex, &array_, nullptr, nullptr, TagDone), 1);
    EXPECT_NE(array_.channels[GBC_LayerIndex], nullptr);
}

TEST_F(ClipGBuffers, TimesGiveFramesWithTheTolerance) {
    struct Case {
        double seconds;
        // At 25 frames a second 0.0399999 s is frame 0.9999975, which still counts as frame 0, so
        // the tolerance must be smaller than that gap. The time -0.01 s is frame -0.25 and gives
        // -1: times round down, not towards zero.
        long frame;
    } cases[] = {{0.04, 1}, {0.0399999, 0}, {0.2, 5}, {-0.01, -1}};
    for (const Case &c : cases) {
        ZTTimeValue time{c.seconds * 1e7, 1e7};
        askedFrame = -99;
        GetGBuffersZT(clip, GBM_Depth, &array_, &time, nullptr, TagDone);
        EXPECT_EQ(askedFrame, c.frame) << c.seconds;
    }
    // 10 / 25 s is frame 10, one past the last of the ten frames 0 to 9. The call returns 0
    // without reaching the module.
    ZTTimeValue beyond{10, 25};
    askedFrame = -99;
    EXPECT_EQ(GetGBuffersZT(clip, GBM_Depth, &array_, &beyond, nullptr, TagDone), 0);
    EXPECT_EQ(askedFrame, -99);
}

TEST_F(ClipGBuffers, OneFieldKeepsItsRowsOverTheOthers) {
    clip->fieldOrder = 1;
    // At 25 frames a second a field lasts 0.02 s, so this time is half way through frame 0. The
    // length passed with it decides the result: 0.02 s asks for one field, 0.04 s for the whole
    // frame.
    ZTTimeValue at{0.02, 1}, field{0.02, 1}, frame{0.04, 1};
    ASSERT_EQ(GetGBuffersZT(clip, GBM_Depth, &array_, &at, &field, TagDone), 1);  // field index 1, odd: field 2
    const ZTGBuffer *d = array_.channels[GBC_Depth];
    for (int x = 0; x < W; ++x) {
        EXPECT_EQ(depthAt(d, x, 0), float(100 + x));  // odd row 1 over row 0
        EXPECT_EQ(depthAt(d, x, 2), float(300 + x));
        EXPECT_EQ(depthAt(d, x, 1), float(100 + x));
    }
    float behind;
    // Row 0 now carries the list of row 1, whose layer was 1000 + 1.
    std::memcpy(&behind, d->layerRows[0].elements, 4);
    EXPECT_EQ(behind, 1001.0f);  // the layer lists go with their rows
    ASSERT_EQ(GetGBuffersZT(clip, GBM_Depth, &array_, &at, &frame, TagDone), 1);  // a whole frame
    EXPECT_EQ(depthAt(array_.channels[GBC_Depth], 0, 0), 0.0f);
}

TEST_F(ClipGBuffers, ScaledCroppedAndSlotsReusedOrLeftAlone) {
    // Left, top, width and height, in pixels of the picture after scaling. The 6 x 4 planes are
    // doubled to 12 x 8, and the window starts two columns outside on the left.
    ZTRectT<long> rect{-2, 0, 5, 3};
    ASSERT_EQ(GetGBuffersZT(clip, GBM_Depth, &array_, nullptr, nullptr, ZTGB_Width, 12ul, ZTGB_Height, 8ul,
                            ZTGB_Rect, (unsigned long)&rect, TagDone),
              1);
    ZTGBuffer *d = array_.channels[GBC_Depth];
    ASSERT_EQ(d->width, 5);
    ASSERT_EQ(d->height, 3);
    // Window column 0 is scaled column -2, outside the picture, so it holds the depth used for
    // empty pixels.
    EXPECT_EQ(depthAt(d, 0, 0), -1.0e30f);
    EXPECT_EQ(depthAt(d, 2, 1), 0.0f);
    // Window pixel (4, 2) is scaled pixel (2, 2), which halves to source pixel (1, 1): 100 * 1 + 1
    // = 101.
    EXPECT_EQ(depthAt(d, 4, 2), 101.0f);
    // Same size again: the same channel; another size: left as it is.
    ASSERT_EQ(GetGBuffersZT(clip, GBM_Depth, &array_, nullptr, nullptr, ZTGB_Width, 12ul, ZTGB_Height, 8ul,
                            ZTGB_Rect, (unsigned long)&rect, TagDone),
              1);
    EXPECT_EQ(array_.channels[GBC_Depth], d);
    // Without the rectangle the result would be 12 x 8, which does not fit the 5 x 3 channel in
    // the slot. The call still returns 1.
    ASSERT_EQ(GetGBuffersZT(clip, GBM_Depth, &array_, nullptr, nullptr, ZTGB_Width, 12ul, ZTGB_Height, 8ul, TagDone), 1);
    EXPECT_EQ(array_.channels[GBC_Depth], d);
    EXPECT_EQ(d->width, 5);
    // Covers columns -6 to -3, so no part of the picture is inside and nothing is delivered. An
    // empty mask and a module without a reader give 0 as well.
    ZTRectT<long> outside{-6, 0, 4, 4};
    EXPECT_EQ(GetGBuffersZT(clip, GBM_Depth, &array_, nullptr, nullptr, ZTGB_Rect, (unsigned long)&outside, TagDone), 0);
    EXPECT_EQ(GetGBuffersZT(clip, 0, &array_, nullptr, nullptr, TagDone), 0);
    module->readGBuffers = nullptr;
    EXPECT_EQ(GetGBuffersZT(clip, GBM_Depth, &array_, nullptr, nullptr, TagDone), 0);
}

}  // namespace
