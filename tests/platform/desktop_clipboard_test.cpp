// Cut, copy and paste through the desktop clipboard (SDL's, here on its
// offscreen driver).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "platform/controls.h"
#include "tests/platform/control_painter.h"

using namespace zt::controls;

namespace {

class DesktopClipboard : public ::testing::Test {
protected:
    // The variable has to be set before SDL starts its video subsystem, which is when the driver
    // is chosen. SDL's clipboard needs that subsystem running.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        bindClipboard(desktopClipboard());
    }
    void TearDown() override {
        bindClipboard(nullptr);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    zt::test::FixedMeasure m;
};

TEST_F(DesktopClipboard, CopyAndCutReachTheDesktop) {
    Entry e;
    entrySetText(e, m, "caf\xC3\xA9 au lait");
    // Offsets are bytes: c, a and f take one each and the accented letter two, hence 5.
    entrySelect(e, m, 0, 5);
    entryKey(e, m, 'c', qual::Control);
    // SDL allocates the returned string, and the caller must release it with SDL_free.
    char *text = SDL_GetClipboardText();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "caf\xC3\xA9");
    SDL_free(text);
    // Copying left the selection in place, so the cut removes the same five bytes.
    entryKey(e, m, 'x', qual::Control);
    EXPECT_EQ(e.text, " au lait");
}

TEST_F(DesktopClipboard, PasteTakesTheDesktopsText) {
    ASSERT_EQ(SDL_SetClipboardText("from elsewhere"), 0);
    Entry e;
    Reply r = entryKey(e, m, 'v', qual::Control);
    EXPECT_EQ(r.notes, uint32_t(NoteChanged));
    EXPECT_EQ(e.text, "from elsewhere");
}

TEST_F(DesktopClipboard, NothingThereWhenTheVideoLayerIsDown) {
    SDL_SetClipboardText("kept");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::string text = "x";
    EXPECT_FALSE(clipboardText(&text));
    EXPECT_EQ(text, "");
    setClipboardText("ignored");  // no crash, nothing stored
    // Starts video again so that the SDL_QuitSubSystem call in TearDown has a matching start.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
}

}  // namespace
