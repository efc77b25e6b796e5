// Reading frames at time values: placement, fields, averaging, the run list
// with inserted, deleted and replaced frames.
#include <gtest/gtest.h>

#include <cstdio>

#include <filesystem>

#include "media/clip_support.h"

namespace {

using zt::test::ClipTest;

// Frames of one colour each: frame i is opaque grey 10 x (i + 1), with a
// horizontal ramp in blue so placement shows.
class FrameIO : public ClipTest {
protected:
    void SetUp() override {
        ClipTest::SetUp();
        std::vector<ZTBitmap *> frames;
        for (int i = 0; i < 10; ++i) {
            ZTBitmap *b = bitmap(40, 20);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 40; ++x) {
                    uint8_t *p = b->pixels + y * b->bytesPerRow + x * 4;
                    p[0] = 255;
                    p[1] = p[2] = uint8_t(10 * (i + 1));
                    p[3] = uint8_t(x);
                }
            frames.push_back(b);
        }
        path = folder / "ten.flm";
        ASSERT_TRUE(writeClip(path, frames, [](ZTClip *clip) {
            clip->alphaMode = 2;
            clip->alphaPremultiplied = 0;
        }));
        clip = openStored(path);
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(BeginClipIOZT(clip, TagDone));
    }
    void TearDown() override {
        if (clip) {
            EndClipIOZT(clip, TagDone);
            CloseClipZT(clip);
            FreeClipZT(clip);
        }
        ClipTest::TearDown();
    }
    // The grey level of a frame read at presented index i, or -1 for the fill colour.
    int greyAt(int index) {
        int result = 0;
        ZTBitmap *b = readFrame(clip, index, &result);
        EXPECT_EQ(result, 1);
        return pixel(b, 0, 0) == clip->fillColour ? -1 : int(b->pixels[1]);
    }
    std::vector<std::pair<int32_t, int32_t>> runs() const {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int i = 0; i < clip->runCount; ++i) out.push_back({clip->runs[2 * i], clip->runs[2 * i + 1]});
        return out;
    }
    ZTTimeValue at(double frame) const { return {frame, clip->frameRate}; }

    std::string path;
    ZTClip *clip = nullptr;
};

TEST_F(FrameIO, NullTimesReadFrameZeroWhole) {
    ZTBitmap *b = bitmap(40, 20);
    ASSERT_EQ(GetFrameZT(clip, b, nullptr, nullptr, TagDone), 1);
    EXPECT_EQ(pixel(b, 5, 7), 0xFF0A0A05u);
    EXPECT_EQ(clip->lastFrame, 0);
}

TEST_F(FrameIO, OutsideTheBracketOrTheClip) {
    ZTBitmap *b = bitmap(40, 20);
    EndClipIOZT(clip, TagDone);
    EXPECT_EQ(GetFrameZT(clip, b, nullptr, nullptr, TagDone), 0);
    BeginClipIOZT(clip, TagDone);
    ZTTimeValue late = at(10), early = at(-1);
    FillBitmapZT(b, 0x12345678);
    EXPECT_EQ(GetFrameZT(clip, b, &late, nullptr, TagDone), 1);
    EXPECT_EQ(pixel(b, 3, 3), 0xFF000000u);
    EXPECT_EQ(GetFrameZT(clip, b, &early, nullptr, TagDone), 1);
    EXPECT_EQ(pixel(b, 3, 3), 0xFF000000u);
    EXPECT_EQ(GetFrameZT(nullptr, b, nullptr, nullptr, TagDone), 0);
    ZTBitmap *grey = bitmap(40, 20, 8);
    EXPECT_EQ(GetFrameZT(clip, grey, nullptr, nullptr, TagDone), 0);
}

TEST_F(FrameIO, PositionsShiftAndSizesScale) {
    ZTBitmap *b = bitmap(40, 20);
    ZTFramePosition shift{10, 0};
    ZTTimeValue t = at(2);
    ASSERT_EQ(GetFrameZT(clip, b, &t, nullptr, ZTFR_Position, (unsigned long)&shift, TagDone), 1);
    EXPECT_EQ(pixel(b, 0, 0), 0xFF1E1E0Au);  // frame column 10 at the corner
    EXPECT_EQ(pixel(b, 29, 5), 0xFF1E1E27u);
    for (int x = 30; x < 40; ++x) EXPECT_EQ(pixel(b, x, 5), 0u) << x;  // transparent black

    // Half size into the corner of a larger bitmap: columns 0, 2, 4, ... of the frame.
    ZTBitmap *big = bitmap(50, 30);
    ASSERT_EQ(GetFrameZT(clip, big, &t, nullptr, ZTFR_Width, 20ul, ZTFR_Height, 10ul, TagDone), 1);
    EXPECT_EQ(pixel(big, 3, 3), 0xFF1E1E06u);
    EXPECT_EQ(pixel(big, 20, 3), 0u);
    EXPECT_EQ(pixel(big, 3, 10), 0u);

    // A frame placed entirely off the bitmap gives the fill colour.
    ZTFramePosition away{-60, 0};
    ASSERT_EQ(GetFrameZT(clip, b, &t, nullptr, ZTFR_Position, (unsigned long)&away, TagDone), 1);
    EXPECT_EQ(pixel(b, 0, 0), 0xFF000000u);
}

TEST_F(FrameIO, FieldOrderChoosesTheRowsKept) {
    // A frame whose rows alternate: even rows 200, odd rows 100.
    std::string fields = folder / "fields.ei";
    ZTBitmap *f = solid(8, 6, 0xFF646464);
    for (int y = 0; y < 6; y += 2) std::memset(f->pixels + y * f->bytesPerRow + 1, 200, 1);
    for (int y = 0; y < 6; y += 2)
        for (int x = 0; x < 8; ++x) f->pixels[y * f->bytesPerRow + x * 4 + 1] = 200;
    ASSERT_TRUE(writeClip(fields, {f, f, f, f, f}, [](ZTClip *c) { c->alphaMode = 0; }));
    ZTClip *c = openStored(fields);
    ASSERT_NE(c, nullptr);
    c->fieldOrder = 1;
    c->frameRate = 25;
    BeginClipIOZT(c, TagDone);
    ZTBitmap *b = bitmap(8, 6);
    ZTTimeValue firstHalf{3.2, 25}, secondHalf{3.7, 25}, field{1.0, 50}, frame{1.0, 25};
    GetFrameZT(c, b, &firstHalf, &field, TagDone);
    EXPECT_EQ(b->pixels[1], 200);                   // even row kept
    EXPECT_EQ(b->pixels[b->bytesPerRow + 1], 200);  // odd row rebuilt from its neighbours
    GetFrameZT(c, b, &secondHalf, &field, TagDone);
    EXPECT_EQ(b->pixels[b->bytesPerRow + 1], 100);  // odd row kept
    EXPECT_EQ(b->pixels[1], 100);                   // row 0 copies row 1
    GetFrameZT(c, b, &secondHalf, &frame, TagDone);
    EXPECT_EQ(b->pixels[1], 200);  // a whole frame's duration reads it whole
    EXPECT_EQ(b->pixels[b->bytesPerRow + 1], 100);
    c->fieldOrder = 2;
    GetFrameZT(c, b, &firstHalf, &field, TagDone);
    EXPECT_EQ(b->pixels[b->bytesPerRow + 1], 100);
    EndClipIOZT(c, TagDone);
    FreeClipZT(c);
}

TEST_F(FrameIO, InsertedDeletedAndReplacedFrames) {
    ZTTimeValue zero = at(0);
    ASSERT_EQ(InsertFrameAfterZT(clip, &zero), 1);
    EXPECT_EQ(clip->frameCount, 11);
    EXPECT_EQ(greyAt(0), 10);
    EXPECT_EQ(greyAt(1), -1);  // not written yet
    EXPECT_EQ(greyAt(2), 20);
    EXPECT_EQ(greyAt(10), 100);

    ZTBitmap *replacement = solid(40, 20, 0xFF7B7B7B);
    ZTTimeValue one = at(1);
    ASSERT_EQ(ModifyFrameZT(clip, replacement, &one, nullptr, TagDone), 1);
    EXPECT_EQ(greyAt(1), 0x7B);
    EXPECT_TRUE(std::filesystem::exists(Make_TempName(clip->clipId, -1, 0)));
    // A scaled read of a scratch frame.
    ZTBitmap *half = bitmap(20, 10);
    ASSERT_EQ(GetFrameZT(clip, half, &one, nullptr, TagDone), 1);
    EXPECT_EQ(pixel(half, 5, 5), 0xFF7B7B7Bu);
    {
        // A written scratch frame that went missing is a failed read, not a new frame.
        std::string name = Make_TempName(clip->clipId, -1, 0), kept = name + ".kept";
        ASSERT_EQ(std::rename(name.c_str(), kept.c_str()), 0);
        EXPECT_EQ(GetFrameZT(clip, half, &one, nullptr, TagDone), 0);
        ASSERT_EQ(std::rename(kept.c_str(), name.c_str()), 0);
    }
    // Modifying a stored frame leaves the file alone and splits its run.
    ZTTimeValue five = at(5);
    ASSERT_EQ(ModifyFrameZT(clip, solid(40, 20, 0xFF010203), &five, nullptr, TagDone), 1);
    EXPECT_EQ((runs()), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {-1, 1}, {1, 3}, {-2, 1}, {5, 5}}));
    EXPECT_EQ(greyAt(5), 1);
    EXPECT_EQ(greyAt(6), 60);

    ZTTimeValue eleven = at(11);
    EXPECT_EQ(InsertFrameBeforeZT(clip, &eleven), 0);
    EXPECT_EQ(DeleteFrameZT(clip, &eleven), 0);
    std::string scratch = Make_TempName(clip->clipId, -2, 0);
    FreeClipZT(clip);  // the scratch frames go with the clip
    clip = nullptr;
    EXPECT_FALSE(std::filesystem::exists(scratch));
}

TEST_F(FrameIO, DeletingFramesSplitsAndShortensRuns) {
    ZTTimeValue four = at(4), zero = at(0);
    ASSERT_EQ(DeleteFrameZT(clip, &four), 1);
    EXPECT_EQ((runs()), (std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {5, 5}}));
    ASSERT_EQ(DeleteFrameZT(clip, &zero), 1);
    EXPECT_EQ((runs()), (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {5, 5}}));
    EXPECT_EQ(clip->frameCount, 8);
    EXPECT_EQ(greyAt(0), 20);
    EXPECT_EQ(greyAt(3), 60);
    EXPECT_EQ(greyAt(7), 100);
    EXPECT_EQ(greyAt(8), -1);
    // Inserting before the first frame of a run puts the new run beside it.
    ZTTimeValue three = at(3);
    ASSERT_EQ(InsertFrameBeforeZT(clip, &three), 1);
    EXPECT_EQ((runs()), (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {-1, 1}, {5, 5}}));
    // Deleting the inserted frame lets the runs around it merge again? They do not
    // continue one another (4 is gone), so two runs stay.
    ASSERT_EQ(DeleteFrameZT(clip, &three), 1);
    EXPECT_EQ((runs()), (std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {5, 5}}));
}

TEST_F(FrameIO, ModifiedFramesMergeBackIntoRuns) {
    ZTTimeValue t3 = at(3), t4 = at(4);
    ASSERT_EQ(ModifyFrameZT(clip, solid(40, 20, 0xFF111111), &t3, nullptr, TagDone), 1);
    ASSERT_EQ(ModifyFrameZT(clip, solid(40, 20, 0xFF222222), &t4, nullptr, TagDone), 1);
    // Scratch frames -1 and -2 continue one another downward.
    EXPECT_EQ((runs()), (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {-1, 2}, {5, 5}}));
    ASSERT_EQ(ModifyFrameZT(clip, solid(40, 20, 0xFF333333), &t3, nullptr, TagDone), 1);
    EXPECT_EQ(clip->lastTempFrame, 2);  // the scratch file is rewritten
    EXPECT_EQ(greyAt(3), 0x33);
    EXPECT_EQ(greyAt(4), 0x22);
}

TEST_F(FrameIO, AveragingOverADuration) {
    clip->flags |= ZTCF_Averaged;
    ZTBitmap *b = bitmap(40, 20);
    ZTTimeValue start = at(2), two = at(2), half = at(0.5), tiny = at(0.01), onePointFive = at(1.5);
    ASSERT_EQ(GetFrameZT(clip, b, &start, &two, TagDone), 1);
    EXPECT_NEAR(b->pixels[1], 35, 1);  // frames 2 and 3: 30 and 40
    ZTTimeValue middle = at(2.5);
    ASSERT_EQ(GetFrameZT(clip, b, &middle, &half, TagDone), 1);
    EXPECT_NEAR(b->pixels[1], 30, 1);
    ASSERT_EQ(GetFrameZT(clip, b, &middle, &onePointFive, TagDone), 1);
    EXPECT_NEAR(b->pixels[1], (0.5 * 30 + 1.0 * 40) / 1.5, 2);  // 16.16 weights truncate
    EXPECT_EQ(GetFrameZT(clip, b, &start, &tiny, TagDone), 0);
    EXPECT_EQ(pixel(b, 1, 1), 0xFF000000u);

    // By fields: a span of half a frame inside one frame weighs one field only.
    clip->fieldOrder = 1;
    ASSERT_EQ(GetFrameZT(clip, b, &start, &half, TagDone), 1);
    EXPECT_NEAR(b->pixels[1], 30, 1);
}

}  // namespace
