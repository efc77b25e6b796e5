// Menus and message palettes on a private Xvfb server, operated with real
// input through xdotool. The open menus are compared pixel for pixel with the
// reference picture tests/data/menus_open.png (made again only on purpose:
// ZT_UPDATE_REFERENCE_PICTURES=1; a mismatch is written beside the build as
// menus_open.actual.png).
#include <gtest/gtest.h>

#if ZT_TEST_HAVE_X11 && __has_include(<png.h>)

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gui/menus/menu_internal.h"
#include "gui/messages/message_palettes.h"
#include "gui/windows/native_windows.h"
#include "gui/windows/window_layer_headless.h"
#include "sample_menu_bar.h"
#include "support/png_picture.h"
#include "support/reference_picture.h"
#include "support/temp_folder.h"
#include "support/x_screen.h"
#include "support/xvfb_server.h"
#include "zt_gui.h"

namespace {

using zt::test::Picture;
using zt::test::XvfbServer;
namespace menus = zt::menus;

const char *const ReferenceName = "menus_open.png";

// Codes of the menu choices in order of arrival. The list is static because record() is a plain
// callback with no place for a test object, so SetUp empties it for each test.
std::vector<uint32_t> &chosen() {
    static std::vector<uint32_t> all;
    return all;
}

void record(ZTEvent *e) {
    if (e->kind == ZTEV_Menu) chosen().push_back(e->code);
}

void pump(long ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        AdvanceGUIZT(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Pumps until the condition holds, for at most 400 rounds of 5 ms or a little more, and returns
// its final value. A condition that already holds returns without pumping.
template <class Done>
bool waitFor(Done done) {
    for (int i = 0; i < 400 && !done(); ++i) pump(5);
    return done();
}

// The numbers are what a choice reports: Lower gives 5 and Grid 7 in the tests. The names must
// match those in keys.txt, and the null entry ends the table.
const ZTKeyActionName ActionNames[] = {{"New", 1}, {"Quit", 2}, {"Undo", 3}, {"Upper", 4}, {"Lower", 5}, {"Grid", 7},
                                       {nullptr, 0}};
ZTKeySection keys{nullptr, "Main", 0, ActionNames, nullptr, nullptr, nullptr, nullptr};

// Lets the static helpers and the hooks without captures reach the server of the running test;
// TearDown sets it back to null.
XvfbServer *server = nullptr;

// Starts the library with a key file and a sample menu bar on a new server for each test. The
// static helpers turn bar titles and menu rows into desktop points for xdotool, and the tests then
// watch the open levels through waitFor.
class MenusOnX : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
        if (XvfbServer::findInPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(server_.start(800, 600));
        server = &server_;
        server_.useInThisProcess();
        home_.write("keys.txt",
                    "Section Main\nCOMMAND n New\nCOMMAND q Quit\nCOMMAND z Undo\n"
                    "CONTROL SHIFT u Upper\nALT l Lower\nF7 Grid\n");
        TagItem tags[] = {{ZTI_NoFrame, 0}, {ZTI_LightColours, 0}, {ZTI_HomeFolder, (unsigned long)home_.path().c_str()},
                          {TagDone, 0}};
        ASSERT_NE(InitZT(record, nullptr, nullptr, nullptr, tags), nullptr);
        ASSERT_FALSE(zt::platform::windowSystemHeadless());
        std::string name = "keys.txt";
        SetKeyFileZT(name.data(), &keys);
        chosen().clear();
        zt::test::buildSampleMenus(
            [] { AddMenuItemZT(202, "Export", 0, ZTMN_Enabled, 0UL, ZTMN_More, 1UL, TagDone); }, true);
        MakeMenuBarZT();
        pump(300);
    }
    void TearDown() override {
        zt::messages::setShownHook(nullptr);
        // TearDown also runs when SetUp skipped or failed before InitZT, and then there is no
        // library to clean up.
        if (ZTEnv) CleanUpZT();
        CleanupKeySectionZT(&keys);
        server_.stop();
        server = nullptr;
        server_.leaveThisProcess();
    }
    static int xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return server->run(args);
    }
    // Desktop position of a point of a bar title.
    static void titlePoint(int index, long *x, long *y) {
        // The rectangle is relative to the main window's client area, so that area's origin on the
        // desktop is added. Titles count from 0: index 1 is the menu with id 2.
        ZTRectT<long> r = menus::barTitleRect(index);
        long ox = 0, oy = 0;
        zt::gui::clientOrigin(zt::gui::mainWindowRecord(), &ox, &oy);
        *x = ox + r.x + r.width / 2;
        *y = oy + r.y + r.height / 2;
    }
    // Desktop position in a row of an open menu, 12 pixels in from the left and at half height.
    // Level 0 is the menu under the bar, level 1 its submenu; rows count from 0. The level must be
    // open, as the point is worked out from its window.
    static void rowPoint(int level, int row, long *x, long *y) {
        ZTRectT<long> r = menus::levelRowRect(level, row), client;
        zt::platform::windowClientRect(menus::levelWindow(level), &client);
        *x = client.x + r.x + 12;
        *y = client.y + r.y + r.height / 2;
    }
    static int moveTo(long x, long y) { return xdotool({"mousemove", std::to_string(x), std::to_string(y)}); }

    XvfbServer server_;
    zt::test::TempFolder home_;
};

TEST_F(MenusOnX, MenusOpenTrackAndChooseWithTheMouse) {
    long x = 0, y = 0;
    titlePoint(1, &x, &y);
    ASSERT_EQ(moveTo(x, y), 0);
    ASSERT_EQ(xdotool({"click", "1"}), 0);
    ASSERT_TRUE(waitFor([] { return menus::openLevelCount() == 1; }));
    EXPECT_EQ(menus::levelMenu(0)->node.id, 2u);
    // The pointer over the submenu's row opens it.
    rowPoint(0, 1, &x, &y);
    ASSERT_EQ(moveTo(x, y), 0);
    ASSERT_TRUE(waitFor([] { return menus::openLevelCount() == 2; }));
    pump(300);

    ZTRectT<long> sub;
    zt::platform::windowClientRect(menus::levelWindow(1), &sub);
    // The picture runs from the desktop's corner to 8 pixels past the submenu's right and bottom
    // edges. A submenu ending at 300 gives 308; if it moves, the size of the picture changes too.
    long width = sub.x + sub.width + 8, height = sub.y + sub.height + 8;
    zt::test::ScreenShot shot;
    ASSERT_TRUE(zt::test::grabScreen(server_.display(), 0, 0, width, height, &shot));
    Picture actual{width, height, shot.pixels};
    zt::test::expectReferencePicture(actual, ReferenceName);

    // Across to the submenu's second item and a click: chosen once, menus closed.
    rowPoint(1, 1, &x, &y);
    ASSERT_EQ(moveTo(x, y), 0);
    ASSERT_EQ(xdotool({"click", "1"}), 0);
    ASSERT_TRUE(waitFor([] { return !chosen().empty(); }));
    // Time for a second report of the same click to arrive; comparing the whole list then shows
    // that there was just one.
    pump(100);
    EXPECT_EQ(chosen(), std::vector<uint32_t>{5});
    EXPECT_EQ(menus::openLevelCount(), 0);
    // A click outside the menus closes them without choosing.
    titlePoint(0, &x, &y);
    ASSERT_EQ(moveTo(x, y), 0);
    ASSERT_EQ(xdotool({"click", "1"}), 0);
    ASSERT_TRUE(waitFor([] { return menus::openLevelCount() == 1; }));
    ASSERT_EQ(moveTo(600, 400), 0);
    ASSERT_EQ(xdotool({"click", "1"}), 0);
    ASSERT_TRUE(waitFor([] { return menus::openLevelCount() == 0; }));
    EXPECT_EQ(chosen(), std::vector<uint32_t>{5});
}

TEST_F(MenusOnX, TheKeyboardWalksTheBar) {
    ASSERT_EQ(moveTo(600, 400), 0);
    ASSERT_EQ(xdotool({"click", "1"}), 0);  // the main window takes the keys
    pump(100);
    ASSERT_EQ(xdotool({"key", "alt"}), 0);
    ASSERT_TRUE(waitFor([] { return menus::openLevelCount() == 1; }));
    EXPECT_EQ(menus::levelMenu(0)->node.id, 1u);
    ASSERT_EQ(xdotool({"key", "Right"}), 0);
    ASSERT_TRUE(waitFor([] { return menus::levelMenu(0) && menus::levelMenu(0)->node.id == 2u; }));
    ASSERT_EQ(xdotool({"key", "Down"}), 0);
    ASSERT_TRUE(waitFor([] { return menus::levelSelection(0) == 1; })) << menus::levelSelection(0);
    ASSERT_EQ(xdotool({"key", "Right"}), 0);
    ASSERT_TRUE(waitFor([] { return menus::openLevelCount() == 2; }));
    EXPECT_EQ(menus::levelMenu(1)->node.id, 210u);
    ASSERT_EQ(xdotool({"key", "Escape"}), 0);
    ASSERT_TRUE(waitFor([] { return menus::openLevelCount() == 1; }));
    // Right goes into the submenu again, and from a row without one on to the next menu.
    pump(100);
    ASSERT_EQ(menus::openLevelCount(), 1);
    ASSERT_EQ(menus::levelSelection(0), 1);
    ASSERT_EQ(xdotool({"key", "Down"}), 0);
    EXPECT_TRUE(waitFor([] { return menus::levelSelection(0) == 2; }));
    ASSERT_EQ(xdotool({"key", "Up"}), 0);
    // No wait after Up: the keys are handled in the order they are sent, so Right meets the
    // selection back on row 1, whose submenu opened before.
    ASSERT_EQ(xdotool({"key", "Right"}), 0);
    ASSERT_TRUE(waitFor([] { return menus::openLevelCount() == 2; }));
    ASSERT_EQ(xdotool({"key", "Right"}), 0);
    ASSERT_TRUE(waitFor([] { return menus::levelMenu(0) && menus::levelMenu(0)->node.id == 3u; }));
    ASSERT_EQ(xdotool({"key", "Return"}), 0);  // View > Grid
    ASSERT_TRUE(waitFor([] { return !chosen().empty(); }));
    EXPECT_EQ(chosen(), std::vector<uint32_t>{7});
    EXPECT_FALSE(IsMenuSelectedZT(301));
}

// AskUserZT returns only after an answer or the tick limit, so the input is sent from the shown
// hook, which runs while the question is up. The expected results are 0 for the second button, 1
// for Return and 0 for Escape.
TEST_F(MenusOnX, AQuestionIsAnsweredByClickAndByKey) {
    zt::headless::setMaxModalTicks(50);  // a question nothing answers fails instead of waiting
    zt::messages::setShownHook([](ZTPalette *p) {
        pump(200);
        // The second button, found in the second group.
        Node *second = p->groups.head->succ;
        ZTItem *button = nullptr;
        // The list ends in a tail node whose succ is null, so the loop stops there without reading
        // it as an item. The casts need Node to be the first member of ZTGroup and ZTItem.
        for (Node *n = reinterpret_cast<ZTGroup *>(second)->items.head; n->succ; n = n->succ)
            if (n->id == zt::messages::SecondButtonId) button = reinterpret_cast<ZTItem *>(n);
        // A failure here leaves only the hook; the question then ends by the tick limit set above.
        ASSERT_NE(button, nullptr);
        long x = 0, y = 0;
        GetItemScreenPosZT(button, &x, &y);
        ASSERT_EQ(xdotool({"mousemove", std::to_string(x + button->width / 2), std::to_string(y + button->height / 2),
                           "click", "1"}),
                  0);
    });
    EXPECT_EQ(AskUserZT("Replace %s?", "frame.tif"), 0);
    zt::messages::setShownHook([](ZTPalette *) {
        pump(200);
        ASSERT_EQ(xdotool({"key", "Return"}), 0);
    });
    EXPECT_EQ(AskUserZT("Replace %s?", "frame.tif"), 1);
    zt::messages::setShownHook([](ZTPalette *) {
        pump(200);
        ASSERT_EQ(xdotool({"key", "Escape"}), 0);
    });
    EXPECT_EQ(AskUser2ZT("Locate...", "Skip", "The file '%s' cannot be found.", "a.tif"), 0);
}

}  // namespace

#endif
