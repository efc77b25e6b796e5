// Gadgets the library draws show what the application sets: a scroller state
// moves the thumb, a new title shows on the button, as a full repaint draws them.
#include <vector>

#include "support/headless_library.h"

namespace {

class GadgetUpdates : public HeadlessLibraryTest {
protected:
    // Builds and shows a palette of one gadget.
    ZTItem *show(ZTGadgetType type, const char *title, unsigned long width, unsigned long height) {
        if (!InitPaletteZT()) return nullptr;
        InitGroupZT();
        ZTItem *item = AddGadgetZT(1, 0, 0, type, ZTSizeStandard, title, ZTGA_Width, width, ZTGA_Height, height,
                                   TagDone);
        EndGroupZT(1, 0, 0, "", TagDone);
        if (!EndPaletteZT(7, "Updates", TagDone)) return nullptr;
        SetCurrentPaletteZT(7);
        if (!DisplayPaletteZT(ZTPA_NoPrefs, 1UL, TagDone)) return nullptr;
        return item;
    }
    // The gadget's pixels as the window shows them.
    std::vector<unsigned> pixels(ZTItem *item) {
        AdvanceGUIZT(1);
        std::vector<unsigned> all;
        ZTDrawInfo *dc = DrawBeginZT(item);
        if (!dc) return all;
        for (long y = 0; y < item->height; ++y)
            for (long x = 0; x < item->width; ++x) {
                ZTRGB c{};
                ReadPixelZT(dc, x, y, &c);
                all.push_back(unsigned(c.red >> 8) << 16 | unsigned(c.green >> 8) << 8 | unsigned(c.blue >> 8));
            }
        DrawEndZT(dc);
        return all;
    }
    // What a repaint of the whole window draws.
    std::vector<unsigned> repainted(ZTItem *item) {
        RefreshUIZT();
        return pixels(item);
    }
};

TEST_F(GadgetUpdates, AScrollerStateSetByTheApplicationMovesTheThumb) {
    ZTItem *track = show(ZTGadgetHScroller, "", 200, 16);
    ASSERT_NE(track, nullptr);
    std::vector<unsigned> atStart = pixels(track);
    ASSERT_EQ(atStart.size(), size_t(track->width * track->height));
    SetGadgetStateZT(track, 80.0);
    EXPECT_EQ(track->state, 80);
    std::vector<unsigned> moved = pixels(track);
    EXPECT_NE(moved, atStart);
    EXPECT_EQ(repainted(track), moved);
    SetGadgetStateZT(track, 0.0);
    EXPECT_EQ(pixels(track), atStart);
}

TEST_F(GadgetUpdates, ANewButtonTitleShows) {
    ZTItem *button = show(ZTGadgetButton, "Play", 80, 22);
    ASSERT_NE(button, nullptr);
    std::vector<unsigned> play = pixels(button);
    ModifyItemZT(button, ZTGA_Title, reinterpret_cast<unsigned long>("Pause"), TagDone);
    std::vector<unsigned> pause = pixels(button);
    EXPECT_NE(pause, play);
    EXPECT_EQ(repainted(button), pause);
    ModifyItemZT(button, ZTGA_Title, reinterpret_cast<unsigned long>("Play"), TagDone);
    EXPECT_EQ(pixels(button), play);
}

}  // namespace
