// The footage preset table: every value, the look-ups by size and by id, and
// what opening a clip takes from them.
#include <gtest/gtest.h>

#include <cmath>

#include "media/clip_support.h"

namespace {

using zt::test::ClipTest;

// Holds a second copy of the footage preset table and checks the library against it, first by id,
// then by frame size, then through clips opened at preset sizes. The size test takes its expected
// values from the look-up by id, so it relies on the first test having proved those rows. Table
// order matters: where several rows fit a size, the earlier one is returned.
struct Row {
    uint32_t name, id;
    int32_t width, height;
    double aspect, rate;
    FieldOrder order;
};

// The table in its order.
constexpr Row Table[] = {
    {507000, 1, 640, 480, 1.0, 29.97, FieldOrderEven},     {507001, 2, 648, 486, 1.0, 29.97, FieldOrderEven},
    {507002, 14, 720, 480, 0.9, 29.97, FieldOrderOdd},     {507003, 4, 720, 486, 0.9, 29.97, FieldOrderOdd},
    {507004, 3, 768, 576, 1.0, 25, FieldOrderEven},        {507005, 15, 720, 576, 1.0666666, 25, FieldOrderOdd},
    {507006, 5, 720, 576, 1.0666666, 25, FieldOrderEven},  {507007, 8, 1280, 720, 1.0, 30, FieldOrderEven},
    {507008, 9, 1920, 1080, 1.0, 24, FieldOrderEven},      {507013, 18, 2048, 1556, 1.0, 24, FieldOrderNone},
    {507010, 16, 3656, 2664, 1.0, 24, FieldOrderNone},     {507011, 17, 1828, 1332, 1.0, 24, FieldOrderNone},
    {507009, 10, 1828, 1556, 2.0, 24, FieldOrderNone},     {507012, 11, 640, 480, 1.0, 25, FieldOrderNone},
};

using FootagePresets = ClipTest;

TEST_F(FootagePresets, EveryPresetHoldsItsValues) {
    // Together with the loop this rules out extra rows: the 14 ids in Table are all different and
    // each must be found.
    ASSERT_EQ(NumFootagePresetsZT(), 14);
    for (const Row &row : Table) {
        SCOPED_TRACE(row.id);
        ZTOutputDefaults *p = FindFootagePresetsZT(long(row.id));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->name, row.name);
        EXPECT_EQ(p->id, row.id);
        EXPECT_EQ(p->width, row.width);
        EXPECT_EQ(p->height, row.height);
        EXPECT_EQ(p->pixelAspect, row.aspect);  // the decimal constants exactly
        EXPECT_EQ(p->frameRate, row.rate);
        EXPECT_EQ(p->fieldOrder, row.order);
    }
    // 6, 7, 12 and 13 are gaps in the numbering; 0, 19 and -1 lie outside it.
    for (long missing : {0L, 6L, 7L, 12L, 13L, 19L, -1L}) EXPECT_EQ(FindFootagePresetsZT(missing), nullptr);
    // Compares addresses: asking twice must give the same entry, not a fresh copy.
    EXPECT_EQ(FindFootagePresetsZT(11L), FindFootagePresetsZT(11L));
}

// When nothing fits, the call returns 0 but still fills the outputs, using preset 11.
TEST_F(FootagePresets, FrameSizesFindTheFirstMatchingRow) {
    struct Case {
        long w, h;
        int found;
        unsigned long id;
    };
    // 720 x 576 belongs to ids 15 and 5, and 15 comes first in the table. The 3 % margin does not
    // apply to every row: 700 x 486 and 721 x 486 are that close to 720 x 486 and still find
    // nothing.
    const Case cases[] = {
        {640, 480, 1, 1},    {648, 486, 1, 2},    {720, 480, 1, 14},   {720, 486, 1, 4},   {768, 576, 1, 3},
        {720, 576, 1, 15},   {1280, 720, 1, 8},   {1920, 1080, 1, 9},  {2048, 1556, 1, 18}, {3656, 2664, 1, 16},
        {1828, 1332, 1, 17}, {1828, 1556, 1, 10}, {1828, 1576, 1, 10}, {1828, 1602, 1, 10},
        {2000, 1530, 1, 18},  // within 3 % of 2048 x 1556
        {1242, 699, 1, 8},    // 0.97 x 1280 is 1241.6, 0.97 x 720 is 698.4
        {1241, 720, 0, 11},   {1318, 742, 0, 11},  // just outside: 1.03 x 1280 is 1318.4, 1.03 x 720 is 741.6
        {1319, 720, 0, 11},   {700, 486, 0, 11},   {721, 486, 0, 11}, {100, 100, 0, 11},
        {1828, 1603, 0, 11},  // beyond 3 % of 1556 (1602.68)
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        // No preset has id 0, so a call that left the output alone would be noticed, also in the
        // cases that find nothing.
        unsigned long id = 0;
        char name[256] = "";
        double rate = 0, aspect = 0;
        FieldOrder order = FieldOrderOdd;
        EXPECT_EQ(FindFootagePresetsZT(c.w, c.h, &id, name, &rate, &aspect, &order), c.found);
        EXPECT_EQ(id, c.id);
        const ZTOutputDefaults *p = FindFootagePresetsZT(long(c.id));
        // The look-up by size writes the name as text, while the table entry holds a string number
        // that GetStringZT turns into text.
        EXPECT_STREQ(name, GetStringZT(p->name));
        EXPECT_EQ(rate, p->frameRate);
        EXPECT_EQ(aspect, p->pixelAspect);
        EXPECT_EQ(order, p->fieldOrder);
    }
    // Null outputs are left alone.
    EXPECT_EQ(FindFootagePresetsZT(720, 576, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(FootagePresets, OpeningAClipTakesAspectAndRate) {
    struct Case {
        int w, h;
        double fileRate, rate, aspect;
    };
    // Only a rate of 30.0 is replaced: 720 x 576 keeps its 24.0 although the preset says 25. A
    // size without a preset keeps 30.0 and aspect 1.0, so preset 11's rate of 25 is not applied to
    // it.
    const Case cases[] = {
        {720, 486, 30.0, 29.97, 0.9},  // the default rate gives way to the preset's
        {720, 576, 24.0, 24.0, 1.0666666},
        {1828, 1576, 30.0, 24.0, 2.0},
        {100, 60, 30.0, 30.0, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        const std::string path = folder.path() + "/p.vpb";
        ASSERT_TRUE(writeClip(path, {solid(c.w, c.h, 0xFF202020)}));
        // Passed by address in the tag list, so it must outlive the open call.
        double assumed = c.fileRate;
        ZTClip *clip = OpenClipZT(path.c_str(), ZTOC_FileRate,
                                  reinterpret_cast<unsigned long>(&assumed), TagDone);
        ASSERT_NE(clip, nullptr);
        // All three rates must agree after the open, whether the value came from the caller or
        // from the preset.
        EXPECT_EQ(clip->frameRate, c.rate);
        EXPECT_EQ(clip->fileRate, c.rate);
        EXPECT_EQ(clip->openRate, c.rate);
        EXPECT_EQ(clip->pixelAspect, c.aspect);
        FreeClipZT(clip);
    }
}

}  // namespace
