// Style pens: setting them in each form, their shared brushes, repainting.
#include <gtest/gtest.h>

#include "gui/style/style_pens.h"
#include "imaging/device_context.h"
#include "support/headless_library.h"

namespace {

using StylePens = HeadlessLibraryTest;

// A pen reference is 0xFF000000 plus a number from 1. The three calls try number 0, number 18,
// which is one past the last pen, and a plain 5 without the high byte; each must leave the whole
// table unchanged.
TEST_F(StylePens, OnlyPenReferencesAreSet) {
    uint32_t before[ZTStylePenCount];
    std::copy(env->style->pens, env->style->pens + ZTStylePenCount, before);
    SetStylePenZT(0xFF000000, 0x00123456UL);
    SetStylePenZT(0xFF000012, 0x00123456UL);
    SetStylePenZT(5, 0x00123456UL);
    for (int i = 0; i < ZTStylePenCount; ++i) EXPECT_EQ(env->style->pens[i], before[i]) << i;
}

TEST_F(StylePens, EachFormSetsTheColour) {
    SetStylePenZT(0xFF00000A, 0x00FF0000UL);
    EXPECT_EQ(GetColorZT(0xFF00000A), 0x00FF0000u);
    SetStylePenZT(0xFF00000B, ZTLONGCOLOR(0x00112233));
    EXPECT_EQ(GetColorZT(0xFF00000B), 0x00112233u);
    ZTFloatRGB half{1.0, 0.5, 0.0, 0.0};
    SetStylePenZT(0xFF00000C, &half);
    // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 0x7F. Below, 0.999
    // gives 254.7 and so 0xFE, and the fourth member does not reach the colour.
    EXPECT_EQ(GetColorZT(0xFF00000C), 0x00FF7F00u);
    ZTFloatRGB almost{0.999, 0.0, 1.0 / 255.0, 1.0};
    SetStylePenZT(0xFF00000C, &almost);
    EXPECT_EQ(GetColorZT(0xFF00000C), 0x00FE0001u);
    ZTFloatRGB outOfRange{2.0, -1.0, 0.5, 0.0};
    SetStylePenZT(0xFF00000C, &outOfRange);  // kept to its own channel
    EXPECT_EQ(GetColorZT(0xFF00000C), 0x00FF007Fu);
    // The cast selects the pointer form; a null colour leaves the pen as it was.
    SetStylePenZT(0xFF00000C, static_cast<ZTFloatRGB *>(nullptr));
    EXPECT_EQ(GetColorZT(0xFF00000C), 0x00FF007Fu);
    SetStylePenZT(0xFF000001, 0);  // black, through the integer form
    EXPECT_EQ(GetColorZT(0xFF000001), 0u);
}

TEST_F(StylePens, SharedBrushesFollowTheirPens) {
    // Pens count from 1 and the brush array from 0, so pen 0xFF00000A has its brush at index 9.
    for (unsigned pen = 1; pen <= 17; ++pen) {
        bool shared = env->style->brushes[pen - 1] != nullptr;
        EXPECT_EQ(shared, zt::style::hasSharedBrush(pen)) << pen;
    }
    EXPECT_NE(env->style->blackBrush, nullptr);
    ZTHandle old = env->style->brushes[9];
    SetStylePenZT(0xFF00000A, 0x00ABCDEFUL);
    uint32_t rgb = 0;
    ASSERT_TRUE(zt::draw::brushColour(env->style->brushes[9], &rgb));
    EXPECT_EQ(rgb, 0x00ABCDEFu);
    (void)old;
    // These pens have no shared brush, and setting their colour must not create one.
    for (unsigned pen : {2u, 13u, 15u, 16u}) {
        SetStylePenZT(ZTPenBase + pen, 0x00010101UL);
        EXPECT_EQ(env->style->brushes[pen - 1], nullptr) << pen;
        EXPECT_EQ(GetColorZT(ZTPenBase + pen), 0x00010101u);
    }
}

TEST_F(StylePens, RefreshAsksEveryWindowToRepaint) {
    RefreshUIZT();  // nothing shown yet: nothing to do, nothing breaks
    zt::platform::WindowDesc d;
    d.width = 20;
    d.height = 20;
    zt::platform::Window *w = zt::platform::createWindow(d);
    ASSERT_NE(w, nullptr);
    zt::platform::showWindow(w, true);
    zt::platform::Message m;
    // Empties the queue, so that a paint caused by showing the window is not taken for one caused
    // by the refresh.
    while (zt::platform::getMessage(&m, 0)) {
    }
    RefreshUIZT();
    bool painted = false;
    while (zt::platform::getMessage(&m, 0)) painted |= m.kind == zt::platform::MessageKind::Paint && m.window == w;
    EXPECT_TRUE(painted);
    zt::platform::destroyWindow(w);
}

}  // namespace

namespace {

TEST_F(StylePens, AContextHoldingASharedBrushSeesTheNewColour) {
    ZTNativeBitmap *bitmap = AllocDDBitmapZT(4, 4, 32);
    ZTDrawInfo *dc = DrawBeginZT(bitmap);
    ASSERT_NE(dc, nullptr);
    SetPenZT(dc, ZTPenBase + 10);
    // The context keeps the shared brush's handle. The pen change therefore has to recolour that
    // brush in place; a new brush would leave the context drawing with the old one.
    ZTHandle held = dc->foregroundBrush;
    SetStylePenZT(ZTPenBase + 10, 0x00102030UL);
    EXPECT_EQ(dc->foregroundBrush, held);
    // Both corners are included, so this fills the single pixel that is read back.
    FillRectZT(dc, 0, 0, 0, 0);
    ZTRGB c{};
    ReadPixelZT(bitmap, 0, 0, &c);
    // Channels are 16 bits wide, and the high byte is the red 0x10 of 0x00102030.
    EXPECT_EQ(c.red >> 8, 0x10);
    DrawEndZT(dc);
    FreeBitmapZT(bitmap);
}

}  // namespace
