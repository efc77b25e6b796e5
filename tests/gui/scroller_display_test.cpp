// Scrollers on screen: a state the application sets moves the thumb that the
// window shows, as a state set by the user's drag does.
#include <vector>

#include "support/headless_library.h"

namespace {

class ScrollerDisplay : public HeadlessLibraryTest {
protected:
    // The middle row of the track as the window shows it.
    std::vector<unsigned> trackRow(ZTItem *track) {
        AdvanceGUIZT(1);
        std::vector<unsigned> row;
        ZTDrawInfo *dc = DrawBeginZT(track);
        if (!dc) return row;
        for (long x = 0; x < track->width; ++x) {
            ZTRGB c{};
            ReadPixelZT(dc, x, track->height / 2, &c);
            row.push_back(unsigned(c.red >> 8) << 16 | unsigned(c.green >> 8) << 8 | unsigned(c.blue >> 8));
        }
        DrawEndZT(dc);
        return row;
    }
};

TEST_F(ScrollerDisplay, AStateSetByTheApplicationMovesTheThumb) {
    ASSERT_NE(InitPaletteZT(), nullptr);
    InitGroupZT();
    ZTItem *track = AddGadgetZT(1, 0, 0, ZTGadgetHScroller, ZTSizeStandard, "", ZTGA_Width, 200UL, ZTGA_Height,
                                16UL, TagDone);
    ASSERT_NE(track, nullptr);
    EndGroupZT(1, 0, 0, "", TagDone);
    ASSERT_TRUE(EndPaletteZT(7, "Scroller", TagDone));
    SetCurrentPaletteZT(7);
    ASSERT_TRUE(DisplayPaletteZT(ZTPA_NoPrefs, 1UL, TagDone));

    std::vector<unsigned> atStart = trackRow(track);
    ASSERT_EQ(atStart.size(), size_t(track->width));
    SetGadgetStateZT(track, 80.0);
    EXPECT_EQ(track->state, 80);
    std::vector<unsigned> moved = trackRow(track);
    EXPECT_NE(moved, atStart);
    // The same pixels as a repaint of the whole window draws for that state.
    RefreshUIZT();
    EXPECT_EQ(trackRow(track), moved);
    UpdateGadgetZT(track);
    SetGadgetStateZT(track, 0.0);
    EXPECT_EQ(trackRow(track), atStart);
}

}  // namespace
