// Positions and sizes the layout gives representative palettes, checked
// against values worked out by hand from the layout arithmetic.
//
// Metrics these expectations rest on: style gaps 2 (items), 12 (groups),
// margins 12 (groups and palettes); on a 1280-pixel monitor the column grid
// gives sixth 42, quarter 64, third 86, half 130, two thirds 174, five sixths
// 218 and the standard gadget height is 27.
#include <cctype>
#include <functional>
#include <string>

#include "gui/palettes/palette_internal.h"
#include "gui_fixture.h"

namespace {

// Adds a button of an exact pixel size, so that a case's sums do not depend on the monitor's
// column grid. One extra tag pair may follow. When it is left out, moreTag is TagDone and ends the
// list before moreData and the closing TagDone count.
ZTItem *button(unsigned short id, unsigned short placement, short relativeTo, long w, long h,
               unsigned long moreTag = TagDone, unsigned long moreData = 0) {
    return AddGadgetZT(id, placement, relativeTo, ZTGadgetButton, ZTSizeStandard, "", ZTGA_Width, w, ZTGA_Height,
                       h, moreTag, moreData, TagDone);
}

// Adds a button without width or height tags, so its size comes from the column grid, for example
// 86 by 27 for ZTSizeThird on the 1280-pixel monitor.
ZTItem *sized(unsigned short id, unsigned short placement, short relativeTo, ZTGadgetSize size) {
    return AddGadgetZT(id, placement, relativeTo, ZTGadgetButton, size, "B", TagDone);
}

ZTItem *labelOf(ZTItem *gadget) { return gadget->leftLabel; }

// Item and Label rectangles are measured from the content of their group, Group and Content
// rectangles from the content of the palette. In the first case group 2 starts at x 136 and its
// content at 136 + 12 = 148, while item 1 is at 0 in spite of its group's margin.
enum class What { Item, Label, Group, Content, Palette };

struct Expect {
    What what;
    // Items and groups are looked up separately, so one case can use id 1 for both. For Palette
    // the id only appears in the failure trace.
    unsigned short id;
    Rect rect;  // for Palette: 0, 0, width, height
};

struct LayoutCase {
    std::string name;
    // Kept as a function so that the palette is built while the test runs, not when the list of
    // parameters is put together. It must leave palette 100 behind, because check looks that id
    // up.
    std::function<void()> build;  // builds palette 100 and displays it
    std::vector<Expect> expect;
};

// googletest finds this by argument-dependent lookup and prints the case's name in failure
// messages in place of the raw bytes of the struct.
void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }

// Builds the palette, then compares one rectangle after another. The function has to return void
// because the ASSERT macros leave it with a plain return. They guard each lookup, so that a
// missing item ends the case with a message and not with a null dereference.
void check(const LayoutCase &c) {
    SCOPED_TRACE(c.name);
    c.build();
    ZTPalette *p = FindPaletteZT(static_cast<unsigned short>(100));
    ASSERT_NE(p, nullptr);
    for (const Expect &e : c.expect) {
        SCOPED_TRACE("id " + std::to_string(e.id));
        switch (e.what) {
        case What::Item:
            ASSERT_NE(FindItem2ZT(p, e.id), nullptr);
            EXPECT_EQ(rectOf(FindItem2ZT(p, e.id)), e.rect);
            break;
        case What::Label:
            ASSERT_NE(FindItem2ZT(p, e.id), nullptr);
            ASSERT_NE(labelOf(FindItem2ZT(p, e.id)), nullptr);
            EXPECT_EQ(rectOf(labelOf(FindItem2ZT(p, e.id))), e.rect);
            break;
        case What::Group:
            ASSERT_NE(groupOf(p, e.id), nullptr);
            EXPECT_EQ(rectOf(groupOf(p, e.id)), e.rect);
            break;
        case What::Content:
            ASSERT_NE(groupOf(p, e.id), nullptr);
            EXPECT_EQ(contentOf(groupOf(p, e.id)), e.rect);
            break;
        case What::Palette:
            // The extra parentheses keep the preprocessor from splitting the braced list at its
            // commas into several macro arguments.
            EXPECT_EQ((Rect{0, 0, p->width, p->height}), e.rect);
            break;
        }
    }
    ClosePaletteZT(p);
}

// Closes the open palette as number 100 and displays it with up to two tag pairs, such as a forced
// ZTPA_Width. An unused pair is TagDone, which ends the list early. Tags meant for EndPaletteZT
// cannot be passed here, so the margins case makes these three calls itself.
void endAndShow(unsigned long tag1 = TagDone, unsigned long data1 = 0, unsigned long tag2 = TagDone,
                unsigned long data2 = 0) {
    EndPaletteZT(100, "Test", TagDone);
    SetCurrentPaletteZT(static_cast<unsigned short>(100));
    DisplayPaletteZT(tag1, data1, tag2, data2, TagDone);
}

// In the cases a relative id of -1 means the element added just before, and 0 is used for
// placement against the container. Placement 0x0402 sets an element to the right of its reference
// and 0x0204 sets it below.
std::vector<LayoutCase> cases() {
    return {
        {"two groups side by side",
         [] {
             InitPaletteZT();
             InitGroupZT();
             button(1, 0, 0, 100, 20);
             EndGroupZT(1, 0x0404, 0, "", TagDone);
             InitGroupZT();
             button(2, 0, 0, 50, 20);
             EndGroupZT(2, 0x0402, -1, "", TagDone);
             // Group 1 is 100 + 2 * 12 = 124 wide, so group 2 starts at 124 + 12 = 136. The
             // palette adds its own margins: 136 + 74 + 24 = 234 wide and 44 + 24 = 68 high.
             endAndShow();
         },
         {{What::Group, 1, {0, 0, 124, 44}},
          {What::Group, 2, {136, 0, 74, 44}},
          {What::Content, 2, {148, 12, 50, 20}},
          {What::Item, 1, {0, 0, 100, 20}},
          {What::Palette, 0, {0, 0, 234, 68}}}},

        {"single column of standard gadgets",
         [] {
             InitPaletteZT();
             InitGroupZT();
             sized(1, 0, 0, ZTSizeThird);
             // Each step down is the height plus the item gap, 27 + 2 = 29, which puts the third
             // gadget at 58. The group is then 58 + 27 + 24 = 109 high.
             sized(2, 0x0204, -1, ZTSizeThird);
             sized(3, 0x0204, -1, ZTSizeThird);
             EndGroupZT(1, 0, 0, "", TagDone);
             endAndShow();
         },
         {{What::Item, 1, {0, 0, 86, 27}},
          {What::Item, 2, {0, 29, 86, 27}},
          {What::Item, 3, {0, 58, 86, 27}},
          {What::Group, 1, {0, 0, 110, 109}},
          {What::Palette, 0, {0, 0, 134, 133}}}},

        {"titled frame around a group below another",
         [] {
             InitPaletteZT();
             InitGroupZT();
             AddGadgetZT(1, 0, 0, ZTGadgetCheckBox, ZTSizeHalf, "Loop", TagDone);
             EndGroupZT(1, 0, 0, "Playback", ZTGR_Frame, 1, TagDone);
             InitGroupZT();
             sized(2, 0, 0, ZTSizeQuarter);
             // Title and frame add nothing to the size: group 1 is 27 + 24 = 51 high, as it would
             // be without them, and group 2 follows at 51 + 12 = 63.
             EndGroupZT(2, 0x0204, 1, "Speed", ZTGR_Frame, 1, TagDone);
             endAndShow();
         },
         {{What::Group, 1, {0, 0, 154, 51}},
          {What::Group, 2, {0, 63, 88, 51}},
          {What::Item, 1, {0, 0, 130, 27}},
          {What::Palette, 0, {0, 0, 178, 138}}}},

        {"labelled entries in a column",
         [] {
             InitPaletteZT();
             InitGroupZT();
             AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeThird, "Name", TagDone);
             // The wider label, 26 pixels, sets the column, so both gadgets start at 26 + 2 = 28.
             // The shorter label is aligned to the right, at 26 - 20 = 6. Labels are centred in
             // height with the half pixel dropped: (27 - 16) / 2 gives 5.
             AddGadgetZT(2, 0x0204, 1, ZTGadgetInteger, ZTSizeThird, "Age", TagDone);
             EndGroupZT(1, 0, 0, "", TagDone);
             endAndShow();
         },
         {{What::Item, 1, {28, 0, 86, 27}},
          {What::Label, 1, {0, 5, 26, 16}},
          {What::Item, 2, {28, 29, 86, 27}},
          {What::Label, 2, {6, 34, 20, 16}},
          {What::Group, 1, {0, 0, 138, 80}}}},

        {"labelled entry right of another leaves room for its label",
         [] {
             InitPaletteZT();
             InitGroupZT();
             AddGadgetZT(1, 0, 0, ZTGadgetText, ZTSizeThird, "Name", TagDone);
             // The first gadget ends at 28 + 86 = 114. The second label follows after the gap at
             // 116, and its gadget at 116 + 20 + 2 = 138.
             AddGadgetZT(2, 0x0402, 1, ZTGadgetInteger, ZTSizeThird, "Age", TagDone);
             EndGroupZT(1, 0, 0, "", TagDone);
             endAndShow();
         },
         {{What::Label, 1, {0, 5, 26, 16}},
          {What::Item, 1, {28, 0, 86, 27}},
          {What::Label, 2, {116, 5, 20, 16}},
          {What::Item, 2, {138, 0, 86, 27}},
          {What::Group, 1, {0, 0, 248, 51}}}},

        {"two stretching groups share the spare width",
         [] {
             InitPaletteZT();
             InitGroupZT();
             button(1, 0, 0, 120, 20);
             EndGroupZT(1, 0x0404, 0, "", ZTGR_StretchWidth, 1, TagDone);
             InitGroupZT();
             button(2, 0, 0, 120, 20);
             EndGroupZT(2, 0x0402, -1, "", ZTGR_StretchWidth, 1, TagDone);
             // Inside the margins 400 pixels are available. The groups need 144 + 12 + 144 = 300,
             // so each gets half of the spare 100 and becomes 194 wide. The buttons inside keep
             // their width of 120.
             endAndShow(ZTPA_Width, 424);
         },
         {{What::Group, 1, {0, 0, 194, 44}},
          {What::Group, 2, {206, 0, 194, 44}},
          {What::Item, 2, {0, 0, 120, 20}},
          {What::Palette, 0, {0, 0, 424, 68}}}},

        {"a percentage of the spare width",
         [] {
             InitPaletteZT();
             InitGroupZT();
             button(1, 0, 0, 76, 20);
             // The percentage applies to the spare width, not to the whole: 324 - 24 = 300 less
             // the natural 100 leaves 200, and half of that makes the group 100 + 100 = 200 wide.
             EndGroupZT(1, 0, 0, "", ZTGR_WidthPercent, 50, TagDone);
             endAndShow(ZTPA_Width, 324);
         },
         {{What::Group, 1, {0, 0, 200, 44}}, {What::Palette, 0, {0, 0, 324, 68}}}},

        {"spread buttons share the spare width of their group",
         [] {
             InitPaletteZT();
             InitGroupZT();
             button(1, 0, 0, 50, 20, ZTLA_Spread, 2);
             button(2, 0x0402, -1, 50, 20, ZTLA_Spread, 2);
             button(3, 0x0402, -1, 50, 20, ZTLA_Spread, 2);
             // The content is 232 - 24 - 24 = 184 wide and the buttons with their gaps need 154.
             // The spare 30 is split into three shares of 10, one after each button, so the second
             // starts at 50 + 2 + 10 = 62 and the last share stays empty at the right.
             EndGroupZT(1, 0, 0, "", ZTGR_FillWidth, 1, TagDone);
             endAndShow(ZTPA_Width, 232);
         },
         {{What::Content, 1, {12, 12, 184, 20}},
          {What::Item, 1, {0, 0, 50, 20}},
          {What::Item, 2, {62, 0, 50, 20}},
          {What::Item, 3, {124, 0, 50, 20}}}},

        {"items centred in a wider group",
         [] {
             InitPaletteZT();
             InitGroupZT();
             button(1, 0, 0, 50, 20);
             // The content is again 184 wide, so the single button is centred at (184 - 50) / 2 =
             // 67.
             EndGroupZT(1, 0, 0, "", ZTGR_FillWidth, 1, ZTGR_ItemAlign, 0x0303, TagDone);
             endAndShow(ZTPA_Width, 232);
         },
         {{What::Item, 1, {67, 0, 50, 20}}}},

        {"items placed against their group's corners",
         [] {
             InitPaletteZT();
             InitGroupZT();
             button(1, 0, 0, 100, 40);
             // Button 1 alone makes the content 100 by 40. This button ends in the far corner at
             // 100 - 20 = 80 and 40 - 10 = 30, and the next is centred at 45, 15.
             button(2, 0x0A0A, 0, 20, 10);
             button(3, 0x0303, 0, 10, 10);
             EndGroupZT(1, 0, 0, "", TagDone);
             endAndShow();
         },
         {{What::Item, 2, {80, 30, 20, 10}}, {What::Item, 3, {45, 15, 10, 10}}}},

        {"the first gadget keeps only container placement",
         [] {
             InitPaletteZT();
             InitGroupZT();
             // No element 5 exists here. The first gadget has nothing before it to refer to, so it
             // must land at the origin, and the second then follows at 50 + 2 = 52.
             button(1, 0x0202, 5, 50, 20);
             button(2, 0x0402, 1, 30, 20);
             EndGroupZT(1, 0, 0, "", TagDone);
             endAndShow();
         },
         {{What::Item, 1, {0, 0, 50, 20}}, {What::Item, 2, {52, 0, 30, 20}}}},

        {"a hidden collapsing group gives up its place",
         [] {
             InitPaletteZT();
             InitGroupZT();
             button(1, 0, 0, 50, 20);
             EndGroupZT(1, 0, 0, "", TagDone);
             InitGroupZT();
             button(2, 0, 0, 50, 20);
             EndGroupZT(2, 0x0204, -1, "", ZTGR_Collapse, 1, TagDone);
             InitGroupZT();
             button(3, 0, 0, 50, 20);
             EndGroupZT(3, 0x0204, -1, "", TagDone);
             // The group is hidden before display, so the first layout already leaves it out.
             // Group 3 moves up to 44 + 12 = 56, as if group 2 were not there, although it was
             // placed relative to it.
             GroupVisibleZT(2, 0);
             endAndShow();
         },
         {{What::Group, 3, {0, 56, 74, 44}}, {What::Palette, 0, {0, 0, 98, 124}}}},

        {"a hidden group that does not collapse keeps its place",
         [] {
             InitPaletteZT();
             InitGroupZT();
             button(1, 0, 0, 50, 20);
             EndGroupZT(1, 0, 0, "", TagDone);
             InitGroupZT();
             button(2, 0, 0, 50, 20);
             EndGroupZT(2, 0x0204, -1, "", TagDone);
             InitGroupZT();
             button(3, 0, 0, 50, 20);
             EndGroupZT(3, 0x0204, -1, "", TagDone);
             // Without ZTGR_Collapse the hidden group still takes up its 44 pixels and a gap, so
             // group 3 stays at 2 * 56 = 112.
             GroupVisibleZT(2, 0);
             endAndShow();
         },
         {{What::Group, 3, {0, 112, 74, 44}}, {What::Palette, 0, {0, 0, 98, 180}}}},

        {"a group aligned with the right edge of another",
         [] {
             InitPaletteZT();
             InitGroupZT();
             button(1, 0, 0, 200, 20);
             EndGroupZT(1, 0, 0, "", TagDone);
             InitGroupZT();
             button(2, 0, 0, 50, 20);
             // Aligning the right edge widens the group and does not move it: x stays 0 and the
             // width grows from 74 to the 224 of group 1.
             EndGroupZT(2, 0x0204, -1, "", ZTGR_AlignRight, 1, TagDone);
             endAndShow();
         },
         {{What::Group, 2, {0, 56, 224, 44}}}},

        {"offsets move a group after placement",
         [] {
             InitPaletteZT();
             InitGroupZT();
             button(1, 0, 0, 50, 20);
             EndGroupZT(1, 0, 0, "", TagDone);
             InitGroupZT();
             button(2, 0, 0, 50, 20);
             // The offsets are added to the placed position, 74 + 12 + 5 = 91 and 0 + 7 = 7. The
             // palette grows with them, to 91 + 74 + 24 = 189 by 7 + 44 + 24 = 75.
             EndGroupZT(2, 0x0402, -1, "", ZTGR_XOffset, 5, ZTGR_YOffset, 7, TagDone);
             endAndShow();
         },
         {{What::Group, 2, {91, 7, 74, 44}}, {What::Palette, 0, {0, 0, 189, 75}}}},

        {"margins and gaps from tags",
         [] {
             InitPaletteZT();
             InitGroupZT();
             button(1, 0, 0, 50, 20);
             button(2, 0x0402, -1, 50, 20, ZTLA_GapLarge, 1);
             // Only the left and top margins change, so the group is 4 + 112 + 12 = 128 wide and 0
             // + 20 + 12 = 32 high. The large gap of 12 puts button 2 at 62.
             EndGroupZT(1, 0, 0, "", ZTLA_LeftMargin, 4, ZTLA_TopMargin, 0, TagDone);
             InitGroupZT();
             button(3, 0, 0, 50, 20);
             // Here the gap tag sets the distance to the group above, which gives y 32 + 3 = 35.
             EndGroupZT(2, 0x0204, -1, "", ZTLA_NoMargins, 1, ZTLA_Gap, 3, TagDone);
             EndPaletteZT(100, "Test", ZTLA_Margins, 5, TagDone);
             SetCurrentPaletteZT(static_cast<unsigned short>(100));
             DisplayPaletteZT(TagDone);
         },
         {{What::Item, 2, {62, 0, 50, 20}},
          {What::Group, 1, {0, 0, 128, 32}},
          {What::Content, 1, {4, 0, 112, 20}},
          {What::Group, 2, {0, 35, 50, 20}},
          {What::Palette, 0, {0, 0, 138, 65}}}},
    };
}

}  // namespace

class LayoutCaseTest : public GuiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutCaseTest, GivesHandComputedRectangles) { check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Palettes, LayoutCaseTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<LayoutCase> &info) {
                             std::string name;
                             // Test names may not contain spaces or punctuation, so each such
                             // character becomes an underscore. Case names must therefore still
                             // differ after this. The cast matters because isalnum is undefined
                             // for negative char values.
                             for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// The rows of 1/6 to 5/6 gadgets fill the same width on every monitor tier.
struct GridRow {
    long monitor;
    int32_t sixth, quarter, third, half, twoThirds, fiveSixths, height;
};

void PrintTo(const GridRow &g, std::ostream *os) { *os << "monitor " << g.monitor; }

class GridRowsTest : public GuiTest, public ::testing::WithParamInterface<GridRow> {
protected:
    // Starts the library with the monitor width of the row, on which the grid sizes depend.
    void SetUp() override { start(GetParam().monitor); }
};

TEST_P(GridRowsTest, RowsOfEverySizeLineUp) {
    const GridRow g = GetParam();
    InitPaletteZT();
    InitGroupZT();
    // The tens digit of an id is the row and the last digit the place in it. The first gadget of
    // each later row refers to the first of the row above, which brings it back to the left edge.
    for (int k = 0; k < 6; ++k) sized(uint16_t(11 + k), k ? 0x0402 : 0, k ? -1 : 0, ZTSizeSixth);
    sized(21, 0x0204, 11, ZTSizeHalf);
    sized(22, 0x0402, -1, ZTSizeHalf);
    sized(31, 0x0204, 21, ZTSizeThird);
    sized(32, 0x0402, -1, ZTSizeThird);
    sized(33, 0x0402, -1, ZTSizeThird);
    sized(41, 0x0204, 31, ZTSizeQuarter);
    for (int k = 1; k < 4; ++k) sized(uint16_t(41 + k), 0x0402, -1, ZTSizeQuarter);
    sized(51, 0x0204, 41, ZTSizeTwoThirds);
    sized(52, 0x0402, -1, ZTSizeThird);
    sized(61, 0x0204, 51, ZTSizeFiveSixths);
    sized(62, 0x0402, -1, ZTSizeSixth);
    EndGroupZT(1, 0, 0, "", TagDone);
    endAndShow();
    ZTPalette *p = FindPaletteZT(static_cast<unsigned short>(100));
    ASSERT_NE(p, nullptr);

    int32_t h = g.height, row = h + 2;
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(rectOf(FindItem2ZT(p, uint16_t(11 + k))), (Rect{k * (g.sixth + 2), 0, g.sixth, h}));
    EXPECT_EQ(rectOf(FindItem2ZT(p, 22)), (Rect{g.half + 2, row, g.half, h}));
    EXPECT_EQ(rectOf(FindItem2ZT(p, 33)), (Rect{2 * (g.third + 2), 2 * row, g.third, h}));
    EXPECT_EQ(rectOf(FindItem2ZT(p, 44)), (Rect{3 * (g.quarter + 2), 3 * row, g.quarter, h}));
    EXPECT_EQ(rectOf(FindItem2ZT(p, 52)), (Rect{g.twoThirds + 2, 4 * row, g.third, h}));
    EXPECT_EQ(rectOf(FindItem2ZT(p, 62)), (Rect{g.fiveSixths + 2, 5 * row, g.sixth, h}));
    // Every row ends at the same right edge.
    int32_t right = 6 * g.sixth + 10;
    EXPECT_EQ(2 * g.half + 2, right);
    EXPECT_EQ(3 * g.third + 4, right);
    EXPECT_EQ(4 * g.quarter + 6, right);
    EXPECT_EQ(g.twoThirds + g.third + 2, right);
    EXPECT_EQ(g.fiveSixths + g.sixth + 2, right);
    EXPECT_EQ(groupOf(p, 1)->naturalWidth, right);
    EXPECT_EQ(groupOf(p, 1)->naturalHeight, 5 * row + h);
    EXPECT_EQ(GetGadgetWidthZT(ZTGadgetButton, ZTSizeStandard), (unsigned long)g.third);
}

INSTANTIATE_TEST_SUITE_P(MonitorWidths, GridRowsTest,
                         ::testing::Values(GridRow{800, 26, 40, 54, 82, 110, 138, 18},
                                           GridRow{1024, 34, 52, 70, 106, 142, 178, 20},
                                           GridRow{1280, 42, 64, 86, 130, 174, 218, 27},
                                           GridRow{1600, 54, 82, 110, 166, 222, 278, 30},
                                           GridRow{2560, 54, 82, 110, 166, 222, 278, 30}),
                         [](const ::testing::TestParamInfo<GridRow> &info) {
                             return "Monitor" + std::to_string(info.param.monitor);
                         });
