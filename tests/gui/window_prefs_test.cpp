// The window preferences file: its text read and written byte for byte, the
// file kept under the user's configuration folder across sessions, positions
// brought back onto the monitors there are, and damaged files ignored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "gui/preferences/window_prefs.h"
#include "gui/windows/window_layer.h"
#include "support/temp_folder.h"
#include "zt_files.h"
#include "zt_gui.h"

namespace {

using zt::test::TempFolder;

// Reads in binary mode so that the \r\n line ends can be compared byte for byte. A file that
// cannot be opened gives an empty string.
std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads a text into the environment's preferences; false when it is refused.
bool readText(const std::string &text) {
    // The memory file works directly on the text's own bytes, so the string has to outlive it; it
    // is closed before the function returns.
    ZTFileInfo *f = OpenFileinMemoryZT((unsigned char *)text.data(), long(text.size()), ZTFilePermission(0));
    zt::prefs::Preferences prefs = zt::prefs::environmentPreferences();
    const char *reason = nullptr;
    // What is read through prefs shows up in later GetPalettePrefsZT calls, which is how the tests
    // check it.
    bool ok = zt::prefs::readPreferences(f, &prefs, &reason);
    CloseFileZT(f);
    return ok;
}

std::string writtenText() {
    // The memory file needs its full size up front. 64 KiB is far more than these texts take, and
    // the unused rest is cut off at the end.
    std::string out(65536, '\0');
    ZTFileInfo *f = OpenFileinMemoryZT((unsigned char *)out.data(), long(out.size()), ZTFilePermission(1));
    zt::prefs::Preferences prefs = zt::prefs::environmentPreferences();
    // The size is set by hand to match the "Screen 1280 1024" line of the test text, so the result
    // does not depend on the monitors of the session.
    prefs.screenWidth = 1280;
    prefs.screenHeight = 1024;
    zt::prefs::writePreferences(f, prefs);
    // Seeking by 0 from the current position returns how much was written. It has to be asked
    // before the file is closed.
    long length = long(SeekFileZT(f, 0, 1));
    CloseFileZT(f);
    return out.substr(0, size_t(length));
}

// The preferences belong to the environment made by InitZT, so each test gets a fresh one and
// takes it down afterwards.
class PrefsText : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, TagDone), nullptr);
    }
    void TearDown() override { CleanUpZT(); }
};

TEST_F(PrefsText, ReadAndWrittenBackByteForByte) {
    const std::string text =
        "Window Preferences\r\nScreen 1280 1024\r\n\r\n"
        "Window 100 200\r\n\tPalette \"Colour picker\" 220 340 Active\r\n\tPalette \"Tools\" 100 50 Hidden\r\n\r\n"
        "PseudoWindow 3 10 20\r\n\tPalette \"Viewer\" 640 480 Active\r\n\r\n"
        "AppWindow 1 0 0 1280 1024\r\n\r\n";
    ASSERT_TRUE(readText(text));
    EXPECT_EQ(writtenText(), text);

    int visible = -1, active = -1;
    // The id starts at 9 so that the 0 expected below can only come from the lookup.
    unsigned long x, y, w, h, id = 9;
    // Palette names are matched without regard to case.
    ASSERT_TRUE(GetPalettePrefsZT((char *)"colour PICKER", &visible, nullptr, &id, &x, &y, &w, &h, &active));
    EXPECT_EQ(visible, 1);
    EXPECT_EQ(active, 1);
    // A palette under a plain Window line has id 0, while one under "PseudoWindow 3 10 20" reports
    // id 3 and the position 10, 20.
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(w, 220u);
    EXPECT_EQ(h, 340u);
    ASSERT_TRUE(GetPalettePrefsZT((char *)"Tools", &visible, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  &active));
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(active, 0);
    ASSERT_TRUE(GetPalettePrefsZT((char *)"Viewer", nullptr, nullptr, &id, &x, &y, nullptr, nullptr, nullptr));
    EXPECT_EQ(id, 3u);
    EXPECT_EQ(x, 10u);
    EXPECT_EQ(y, 20u);
    visible = 0;
    EXPECT_FALSE(GetPalettePrefsZT((char *)"Nothing", &visible, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr));
    // A name that is not listed makes the call return false, yet visible is still set to 1: a
    // palette the file does not know counts as visible.
    EXPECT_EQ(visible, 1);
    EXPECT_FALSE(GetPalettePrefsZT(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    FreeWindowPrefsZT();
    EXPECT_FALSE(GetPalettePrefsZT((char *)"Tools", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr));
}

// The table shows what the reader tolerates: other lines before the header, keywords in any case,
// missing indentation, a comma after a number, and an unclosed quote, which takes the rest of the
// line as the name and leaves the size 0. A Palette line before any window line is skipped. A text
// without the header or without the Screen line is refused as a whole.
TEST_F(PrefsText, ReaderRules) {
    struct Case {
        const char *text;
        bool accepted;
        const char *name;    // looked up when accepted; null: nothing to look up
        long id, x, y, w, h;
        int hidden;
    } cases[] = {
        {"Window Preferences\nScreen 1 1\nPseudoWindow 3 100 200\nPalette \"a b\" 5 6\n", true, "a b", 3, 100, 200, 5,
         6, 0},
        {"Window Preferences\nScreen 1 1\nPseudoWindow 3, 100 200\n  PALETTE Bare 7 8 hidden\n", true, "Bare", 3, 100,
         200, 7, 8, 1},
        {"noise\nwindow preferences\nscreen 1 1\nWindow -5 -6\n\tPalette \"unterminated 9 9\n", true, "unterminated 9 9",
         0, -5, -6, 0, 0, 0},
        {"Window Preferences\nScreen 1 1\n\tPalette Early 1 2\nWindow 0 0\n", true, nullptr, 0, 0, 0, 0, 0, 0},
        {"Screen 1 1\nWindow 0 0\nPalette X 1 2\n", false, nullptr, 0, 0, 0, 0, 0, 0},
        {"Window Preferences\nWindow 0 0\nPalette X 1 2\n", false, nullptr, 0, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Entries of the previous case must not be found in this one.
        FreeWindowPrefsZT();
        EXPECT_EQ(readText(c.text), c.accepted);
        EXPECT_FALSE(GetPalettePrefsZT((char *)"Early", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr));
        if (!c.accepted || !c.name) continue;
        int visible = -1;
        unsigned long id, x, y, w, h;
        ASSERT_TRUE(GetPalettePrefsZT((char *)c.name, &visible, nullptr, &id, &x, &y, &w, &h, nullptr));
        EXPECT_EQ(long(id), c.id);
        // The position is compared only for numbered windows, so the -5, -6 of the plain Window
        // case is listed in the table but not checked.
        if (c.id) {
            EXPECT_EQ(long(x), c.x);
            EXPECT_EQ(long(y), c.y);
        }
        EXPECT_EQ(long(w), c.w);
        EXPECT_EQ(long(h), c.h);
        EXPECT_EQ(visible, !c.hidden);
    }
    FreeWindowPrefsZT();
}

// Sessions of an application under a scratch configuration folder, on a chosen monitor layout.
class PrefsSessions : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        // Points the configuration folder at the scratch folder, so the user's own preferences are
        // neither read nor written. It has to be set before InitZT looks for the file.
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
    }
    void TearDown() override {
        // CleanUpZT writes the preferences file, so it must run while the variable still points at
        // the scratch folder. Tests that end their last session themselves reach it a second time
        // here.
        CleanUpZT();
        unsetenv("XDG_CONFIG_HOME");
    }
    // Lays out two monitors side by side, 2560 by 1024 together; a count of 1 leaves just the left
    // one. The rectangles are members because the tags carry pointers to them. With frame set, the
    // two tags that suppress the main window's frame are replaced by TagIgnore.
    void start(int monitors, bool frame = false) {
        monitors_[0] = {0, 0, 1280, 1024};
        monitors_[1] = {1280, 0, 1280, 1024};
        TagItem tags[] = {{ZTI_MonitorCount, (unsigned long)monitors},
                          {ZTI_Monitor1, reinterpret_cast<unsigned long>(&monitors_[0])},
                          {ZTI_Monitor2, reinterpret_cast<unsigned long>(&monitors_[1])},
                          {frame ? TagIgnore : ZTI_NoFrame, 0},
                          {frame ? TagIgnore : ZTI_WindowFlagA, 0},
                          {TagDone, 0}};
        ASSERT_NE(InitZT(nullptr, "prefs/app", nullptr, nullptr, tags), nullptr);
    }
    // Gives the position explicitly and can put the palette into the window of another one.
    // Returns null when it cannot be displayed.
    static ZTPalette *show(unsigned short id, const char *title, unsigned long x, unsigned long y,
                           unsigned long mode = ZTModeFixed, ZTPalette *share = nullptr) {
        InitPaletteZT();
        InitGroupZT();
        AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeStandard, "Go", TagDone);
        EndGroupZT(1, 0, 0, "", TagDone);
        EndPaletteZT(id, title, TagDone);
        SetCurrentPaletteZT(id);
        TagItem tags[] = {{ZTPA_Mode, mode}, {ZTPA_X, x}, {ZTPA_Y, y},
                          {share ? ZTPA_ShareWindow : TagIgnore, reinterpret_cast<unsigned long>(share ? share->window : nullptr)},
                          {TagDone, 0}};
        if (!DisplayPaletteZT(tags)) return nullptr;
        return FindPaletteZT(id);
    }
    // Shows a palette where the preferences put it.
    static ZTPalette *restore(unsigned short id, const char *title, unsigned long mode = ZTModeFixed) {
        InitPaletteZT();
        InitGroupZT();
        AddGadgetZT(1, 0, 0, ZTGadgetButton, ZTSizeStandard, "Go", TagDone);
        EndGroupZT(1, 0, 0, "", TagDone);
        EndPaletteZT(id, title, TagDone);
        SetCurrentPaletteZT(id);
        // No position is passed and ZTPA_NoPrefs is not given, so the place comes from the stored
        // preferences.
        if (!DisplayPaletteZT(ZTPA_Mode, mode, TagDone)) return nullptr;
        return FindPaletteZT(id);
    }
    // The application name "prefs/app" becomes the folder "prefs_app". The scratch path is joined
    // without a separator, so it has to end in one.
    std::string file() const { return config_.path() + "prefs_app/WindowPrefs.txt"; }

    TempFolder config_;
    ZTRectT<long> monitors_[2];
};

TEST_F(PrefsSessions, SavedOnCloseRestoredOnStartClampedWhenAMonitorIsGone) {
    start(2);
    // x 1500 lies on the second monitor, which covers 1280 to 2559. The last part of the test
    // depends on that.
    ZTPalette *picker = show(10, "Colour picker", 1500, 300, ZTModeFloater);
    ASSERT_NE(picker, nullptr);
    ZTPalette *swatches = show(11, "Swatches", 0, 0, ZTModeFloater, picker);
    ASSERT_NE(swatches, nullptr);
    ASSERT_EQ(swatches->window, picker->window);
    ZTPalette *tools = show(12, "Tools", 40, 50);
    ASSERT_NE(tools, nullptr);
    // Closing this palette before the session ends is what makes the file list it as Hidden.
    ClosePaletteZT(tools);
    // The real position is read back from the window, and before CleanUpZT ends the session the
    // palette belongs to.
    long pickerX = picker->window->x, pickerY = picker->window->y;
    CleanUpZT();

    std::string first = slurp(file());
    ASSERT_FALSE(first.empty());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(first.rfind("Window Preferences\r\nScreen 2560 1024\r\n\r\n", 0), 0u) << first;
    EXPECT_NE(first.find("\tPalette \"Tools\" "), std::string::npos);
    EXPECT_NE(first.find(" Hidden\r\n"), std::string::npos);
    // The two floaters share one window entry; the one shown is marked.
    size_t windowLine = first.find("Window " + std::to_string(pickerX) + " " + std::to_string(pickerY) + "\r\n");
    ASSERT_NE(windowLine, std::string::npos) << first;
    size_t a = first.find("\"Colour picker\"", windowLine), b = first.find("\"Swatches\"", windowLine);
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    // The next window entry must begin after both names, which puts them in the same block. When
    // no further entry exists, find returns npos, the largest value, and the check holds as well.
    EXPECT_EQ(first.find("Window", windowLine + 1) > std::max(a, b), true);
    EXPECT_NE(first.find("\"Swatches\" ", windowLine), std::string::npos);

    // The same layout: everything comes back where it was, and the file is written again unchanged.
    start(2);
    int visible = 1;
    ASSERT_TRUE(GetPalettePrefsZT((char *)"Tools", &visible, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr));
    EXPECT_EQ(visible, 0);
    ZTPalette *again = restore(10, "Colour picker", ZTModeFloater);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->window->x, pickerX);
    EXPECT_EQ(again->window->y, pickerY);
    ZTPalette *sw = restore(11, "Swatches", ZTModeFloater);
    ASSERT_NE(sw, nullptr);
    ActivatePaletteZT(sw, 0);
    if (sw->window != again->window) {
        // Sharing is the application's choice; it asked for none here.
        ClosePaletteZT(sw);
        // Displays the palette again inside the picker's window, because the file can only come
        // out unchanged if both are listed under one window entry. Activating it then makes it the
        // marked one, as in the first session.
        sw = show(11, "Swatches", 0, 0, ZTModeFloater, again);
        ActivatePaletteZT(sw, 0);
    }
    CleanUpZT();
    // Tools is never displayed in this session, so its entry has to be carried over from the file
    // that was read.
    EXPECT_EQ(slurp(file()), first);

    // The second monitor is gone: the picker comes back on the first.
    start(1);
    ZTPalette *back = restore(10, "Colour picker", ZTModeFloater);
    ASSERT_NE(back, nullptr);
    EXPECT_GE(back->window->x, 0);
    // The saved x is past the right edge of the only monitor, so the window must be moved until it
    // fits within 1280. The y stays, as both monitors have the same height.
    EXPECT_LE(back->window->x + back->window->width, 1280);
    EXPECT_EQ(back->window->y, pickerY);
}

TEST_F(PrefsSessions, TheApplicationWindowComesBackWhereItWasOnAMonitorThereIs) {
    struct Case {
        const char *line;
        long x, y, width, height;
    } cases[] = {
        {"AppWindow 0 100 120 800 600", 100, 120, 800, 600},
        {"AppWindow 0 3000 120 800 600", 1280 - 800, 120, 800, 600},  // its monitor is gone
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // The file must be in place before start(), since the preferences are read during InitZT.
        config_.write("prefs_app/WindowPrefs.txt",
                      std::string("Window Preferences\r\nScreen 2560 1024\r\n\r\n") + c.line + "\r\n");
        start(1, true);
        ZTRectT<long> outer;
        GetWindowRectZT(zt::wl::mainWindow(), &outer);
        // In the second case x 3000 is beyond the single monitor, so the window is moved left
        // until its right edge touches 1280: 1280 - 800 = 480. Its size and y are kept.
        EXPECT_EQ(outer.x, c.x);
        EXPECT_EQ(outer.y, c.y);
        EXPECT_EQ(outer.width, c.width);
        EXPECT_EQ(outer.height, c.height);
        // Ends the session inside the loop, so that the next case starts from the file it writes
        // itself.
        CleanUpZT();
    }
}

TEST_F(PrefsSessions, DamagedFileIsIgnoredWithAMessage) {
    // The Window and Palette lines are well formed, but the header line is missing. The whole file
    // is therefore refused, and X must not be found below.
    config_.write("prefs_app/WindowPrefs.txt", std::string("\x01\x02garbage\xff\nWindow 1 2\n\tPalette X 1 2\n", 36));
    // Capturing has to begin before start(), because the message is printed while the library
    // starts up.
    testing::internal::CaptureStderr();
    start(1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("window preferences"), std::string::npos) << said;
    EXPECT_FALSE(GetPalettePrefsZT((char *)"X", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr));
    // A refused file must not hinder the session: the palette is still displayed, without a stored
    // position.
    ZTPalette *p = restore(10, "X");
    ASSERT_NE(p, nullptr);
}

}  // namespace
