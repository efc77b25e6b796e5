// The parts of ztview that decide without a window: the bindings of the
// shipped key file, how the picture fits the window and which typed times
// the timecode field takes.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../apps/ztview/key_actions.cpp"
#include "../../apps/ztview/timecode_entry.cpp"
#include "../../apps/ztview/view_fit.h"
#include "support/temp_folder.h"

namespace {

using namespace zt::test;

class ZtviewKeyFile : public LibraryTest {};

TEST_F(ZtviewKeyFile, TheShippedFileBindsTheKeysUsersExpect) {
    namespace fs = std::filesystem;
    fs::path keys = fs::path(ZT_TEST_DATA_DIR) / "../../apps/ztview/ztview.keys";
    ASSERT_TRUE(fs::exists(keys));
    // SetKeyFileZT is given a name relative to the home folder, so the "../.." in the path is
    // resolved first and the result is then expressed from ZTEnv->homeFolder.
    std::string name = fs::relative(fs::weakly_canonical(keys), fs::path(ZTEnv->homeFolder)).string();
    ZTKeySection *sections = ztview::keySections();
    SetKeyFileZT(name.c_str(), sections);
    struct Case {
        long key;
        unsigned long modifiers;
        // Zero means that no action is bound, as the last row expects for a plain 'x'.
        uint32_t action;
    } cases[] = {
        {'q', 0, ztview::ActionQuit},
        {ZTKEY_Escape, 0, ztview::ActionQuit},
        {'q', ZTQ_Control, ztview::ActionQuit},
        {'f', 0, ztview::ActionFullScreen},
        {'.', 0, ztview::ActionNextFrame},
        {',', 0, ztview::ActionPreviousFrame},
        {'1', 0, ztview::ActionActualSize},
        {'0', 0, ztview::ActionFitToWindow},
        {ZTKEY_Space, 0, ztview::ActionPlayPause},
        {ZTKEY_Right, 0, ztview::ActionNextFrame},
        {ZTKEY_Left, ZTQ_Shift, ztview::ActionPreviousSecond},
        {ZTKEY_Home, 0, ztview::ActionFirstFrame},
        {ZTKEY_End, 0, ztview::ActionLastFrame},
        {'o', ZTQ_Control, ztview::ActionOpen},
        {'x', 0, 0},
    };
    // Modifiers are part of the lookup, so 'q' alone and 'q' with Control need a row each although
    // both quit.
    for (const Case &c : cases)
        EXPECT_EQ(GetKeyActionZT(sections, c.key, c.modifiers), c.action) << "key " << c.key << " + " << c.modifiers;
    CleanupKeySectionZT(sections);
}

TEST(ZtviewPictureFit, KeepsTheShapeAndFillsOneSide) {
    // The smaller of the two side ratios sets the scale, and without `grow` it stays at 1 or
    // below. For 1920 x 1080 in 944 x 560 the ratios are 0.492 and 0.519, so the width limits and
    // the height becomes 1080 * 0.492, about 531. The display width is a double because it is the
    // stored width times the pixel aspect.
    struct Case {
        double displayWidth;
        long height, areaWidth, areaHeight;
        bool grow;
        long width, fittedHeight;
    } cases[] = {
        {320, 240, 400, 300, false, 320, 240},     // room to spare: actual size
        {320, 240, 400, 300, true, 400, 300},      // a larger window: it grows
        {1920, 1080, 944, 560, false, 944, 531},   // HD on a small screen: the width limits
        {3840, 2160, 944, 400, false, 711, 400},   // 4K: the height limits
        {720 * 0.9, 486, 648, 486, false, 648, 486},  // pixel aspect 0.9: narrower than stored
        {1440 * 1.333, 1080, 960, 1080, false, 960, 540},
        {40, 30, 1, 1, true, 1, 1},                // never below one pixel
        {0, 30, 100, 100, true, 1, 1},             // nothing to show
    };
    for (const Case &c : cases) {
        ztview::PictureSize s = ztview::fitPicture(c.displayWidth, c.height, c.areaWidth, c.areaHeight, c.grow);
        EXPECT_EQ(s.width, c.width) << c.displayWidth << " x " << c.height << " in " << c.areaWidth;
        EXPECT_EQ(s.height, c.fittedHeight) << c.displayWidth << " x " << c.height << " in " << c.areaWidth;
    }
}

TEST(ZtviewTypedTime, TakesTimecodeAndFrameCountsAndRefusesTheRest) {
    // Fields count from the right, at 24 frames per second: "1:10" is 24 + 10 = 34 and "2:00:00"
    // is two minutes, 2880 frames. An empty field counts as zero, and digits without a separator
    // are a plain frame count.
    struct Good {
        const char *text;
        long frame;
    } good[] = {
        {"1:10", 34},  {"00:00:01:10", 34}, {"12", 12},   {" 47 ", 47},   {"2:00:00", 2 * 60 * 24},
        {"1;02", 26},  {"1.02", 26},        {":5", 5},    {"1:", 24},     {"100000", 100000},
    };
    for (const Good &g : good) {
        // No row expects -1, so a call that succeeds without storing a frame still fails the
        // comparison.
        long frame = -1;
        std::string reason;
        EXPECT_TRUE(ztview::readTypedTime(g.text, 24, &frame, &reason)) << g.text << ": " << reason;
        EXPECT_EQ(frame, g.frame) << g.text;
    }
    // Each field has its own limit: at 24 frames per second the last frame number is 23, so
    // "00:00:00:24" is refused rather than carried into the next second.
    const char *bad[] = {"", "   ", "abc", "1:xx", "1:2:3:4:5", "00:00:00:24", "00:61:00:00", "0:0:75:0",
                         "12345678901234"};
    for (const char *text : bad) {
        // A refused entry must leave the caller's frame as it was and give a reason; -7 shows
        // whether anything was written.
        long frame = -7;
        std::string reason;
        EXPECT_FALSE(ztview::readTypedTime(text, 24, &frame, &reason)) << text;
        EXPECT_EQ(frame, -7) << text;
        EXPECT_FALSE(reason.empty()) << text;
    }
}

}  // namespace
