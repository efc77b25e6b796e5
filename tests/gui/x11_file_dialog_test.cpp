// The file dialogs in real X11 windows under a private Xvfb server, driven by
// real pointer and key events (xdotool) over a scratch folder tree: a double
// click goes into a folder, typed names choose files, Tab and the arrows work
// the dialog without the pointer, and the Xvfb server has no tablet.
#include <gtest/gtest.h>

#if ZT_TEST_HAVE_X11

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "gui/dialogs/file_dialog.h"
#include "gui/loop/input_state.h"
#include "gui/windows/window_layer.h"
#include "support/temp_folder.h"
#include "support/xvfb_server.h"
#include "zt_files.h"
#include "zt_gui.h"

// (The leak suppression of SDL's D-Bus connection is in x11_palette_test.cpp, same program.)

namespace {

using zt::dialogs::FD_List;
using zt::dialogs::FD_Name;
using zt::test::TempFolder;
using zt::test::XvfbServer;

XvfbServer *server = nullptr;
std::vector<std::function<void(ZTPalette *)>> steps;
size_t stepAt = 0;
bool shown = false;

void drive(ZTPalette *dialog, ZTEvent *e) {
    if (e->kind == ZTEV_Shown) shown = true;
    // Steps start once the dialog is on screen, one per tick.
    if (e->kind != ZTEV_Tick || !shown) return;
    if (stepAt < steps.size()) steps[stepAt++](dialog);
}

int xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return server->run(args);
}

// Screen position of a point inside an item.
void screenPoint(ZTItem *i, long x, long y, long *sx, long *sy) {
    long ix = 0, iy = 0;
    GetItemScreenPosZT(i, &ix, &iy);
    *sx = ix + x;
    *sy = iy + y;
}

void clickAt(ZTItem *i, long x, long y, int repeat = 1) {
    long sx = 0, sy = 0;
    screenPoint(i, x, y, &sx, &sy);
    xdotool({"mousemove", std::to_string(sx), std::to_string(sy)});
    xdotool({"click", "--repeat", std::to_string(repeat), "--delay", "60", "1"});
}

long rowMiddle(int row) {
    long height = zt::wl::fontMetrics(zt::wl::UIFont::Standard).cellHeight + 2;
    return 2 + height * row + height / 2;
}

class RealFileDialog : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
        if (XvfbServer::findInPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(server_.start(1024, 768));
        server = &server_;
        server_.useInThisProcess();
        TagItem tags[] = {{ZTI_NoFrame, 0}, {ZTI_WindowFlagA, 0}, {ZTI_LightColours, 0}, {TagDone, 0}};
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, tags), nullptr);
        steps.clear();
        stepAt = 0;
        shown = false;
        zt::dialogs::setDialogObserver(drive);
        zt::gui::input().maxModalTicks = 300;  // a dialog nothing closes gives up
        tree_.write("photos/shot1.tga", "x");
        tree_.write("photos/shot2.tga", "x");
        tree_.write("photos/notes.txt", "x");
        tree_.write("Ärger ünicode/naïve.tga", "x");
        for (int i = 0; i < 1000; ++i) tree_.write("many/f" + std::to_string(i) + ".txt", "");
    }
    void TearDown() override {
        zt::dialogs::setDialogObserver(nullptr);
        CleanUpZT();
        server_.stop();
        server = nullptr;
        server_.leaveThisProcess();
    }
    std::string ask(const std::string &folder, bool save = false) {
        char buffer[1024];
        std::snprintf(buffer, sizeof buffer, "%s", folder.c_str());
        TagItem tags[] = {{ZTFD_Folder, (unsigned long)buffer}, {save ? ZTFD_Save : TagIgnore, 1}, {TagDone, 0}};
        char *spec = AskFileNameZT(tags);
        std::string path = spec ? spec : "";
        FreeFileSpecZT(spec);
        return path;
    }

    XvfbServer server_;
    TempFolder tree_;
};

TEST_F(RealFileDialog, ADoubleClickEntersAFolderAndTypingChoosesAFile) {
    static std::string inside;
    steps = {
        // Rows: many/, photos/, Ärger ünicode/.
        [](ZTPalette *d) { clickAt(FindItem2ZT(d, FD_List), 30, rowMiddle(1), 2); },
        [](ZTPalette *) { inside = zt::dialogs::shownFolder(); },
        [](ZTPalette *d) { clickAt(FindItem2ZT(d, FD_Name), 10, 5); },
        [](ZTPalette *) { xdotool({"type", "--delay", "20", "shot2.tga"}); },
        [](ZTPalette *) { xdotool({"key", "Return"}); },
    };
    std::string got = ask(tree_.path());
    EXPECT_EQ(inside, tree_.path() + "photos/");
    EXPECT_EQ(got, tree_.path() + "photos/shot2.tga");
}

TEST_F(RealFileDialog, TheKeyboardAloneWorksTheDialog) {
    static std::string folderAfterUp, message;
    steps = {
        [](ZTPalette *d) { clickAt(FindItem2ZT(d, FD_Name), 10, 5); },
        // Type-ahead from the name field, then a relative path up and into another folder.
        [](ZTPalette *) { xdotool({"type", "--delay", "20", "f99"}); },
        [](ZTPalette *d) { message = std::to_string(FindItem2ZT(d, FD_List)->state); },
        [](ZTPalette *) { xdotool({"key", "ctrl+a", "BackSpace"}); },
        [](ZTPalette *) { xdotool({"type", "--delay", "20", "../photos"}); },
        [](ZTPalette *) { xdotool({"key", "Return"}); },
        [](ZTPalette *) { folderAfterUp = zt::dialogs::shownFolder(); },
        // Tab to the list, down to the second file, and open it.
        [](ZTPalette *) { xdotool({"key", "Tab", "Down"}); },
        [](ZTPalette *) { xdotool({"key", "Return"}); },
    };
    std::string got = ask(tree_.path() + "many/");
    EXPECT_EQ(message, "99");
    EXPECT_EQ(folderAfterUp, tree_.path() + "photos/");
    EXPECT_EQ(got, tree_.path() + "photos/shot1.tga");  // rows: notes.txt, shot1.tga, shot2.tga
}

TEST_F(RealFileDialog, EscapeCancelsAndXvfbHasNoTablet) {
    steps = {[](ZTPalette *) { xdotool({"key", "Escape"}); }};
    // The pointer must be over the window for the key to reach it.
    steps.insert(steps.begin(), [](ZTPalette *d) { clickAt(FindItem2ZT(d, FD_Name), 10, 5); });
    EXPECT_EQ(ask(tree_.path() + "Ärger ünicode/"), "");
    EXPECT_EQ(TabletAvailableZT(), 0);
}

}  // namespace

#endif
