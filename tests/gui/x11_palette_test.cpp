// A palette in a real X11 window under a private Xvfb server: the screen read
// back through X matches what the library drew, and real pointer and key
// events (xdotool) operate its buttons and custom gadget, which redraws.
#include <gtest/gtest.h>

#if ZT_TEST_HAVE_X11

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "gui/windows/native_windows.h"
#include "support/x_screen.h"
#include "support/xvfb_server.h"
#include "zt_gui.h"

// SDL's X11 start opens a D-Bus connection whose read buffer libdbus never frees.
extern "C" __attribute__((visibility("default"))) const char *__lsan_default_suppressions() {
    // LeakSanitizer calls this function itself, and each line of the string is a rule: leaks whose
    // allocation stack passes through libdbus-1.so are left out of the report. The program may
    // define it only once.
    return "leak:libdbus-1.so\n";
}

namespace {

using zt::test::ScreenShot;
using zt::test::XvfbServer;

// kinds and data run in parallel: index k in both is the same application event. custom holds the
// events of the swatch alone, in their own order.
struct Recorded {
    std::vector<uint16_t> kinds;
    std::vector<unsigned long> data;
    std::vector<uint16_t> custom;
};

Recorded &recorded() {
    static Recorded r;
    return r;
}

// Skips ticks, which keep coming while the loop runs and would bury the rest. Both lists must grow
// together, as the tests look up data by the index found in kinds.
void recordEvent(ZTEvent *e) {
    if (e->kind == ZTEV_Tick) return;
    recorded().kinds.push_back(e->kind);
    recorded().data.push_back(e->data);
}

// Two coloured halves with a line and a caption; each click swaps the colours.
int swatch(ZTCustomEvent *e) {
    recorded().custom.push_back(e->kind);
    ZTItem *item = e->item;
    // The state turns on release, not on press, and before UpdateGadgetZT, so that the repaint
    // already takes the new colours. The follow fields name a gadget event with this item as its
    // data.
    if (e->kind == ZTCE_MouseUp) {
        item->state = !item->state;
        UpdateGadgetZT(item);  // asks for a repaint
        e->followKind = ZTEV_Gadget;
        e->followData = reinterpret_cast<unsigned long>(item);
    }
    if (e->kind != ZTCE_Draw && e->kind != ZTCE_Update) return 1;
    // Without a drawing context there is nothing to draw on; past the check below, DrawEndZT has
    // to be reached to close what was begun here.
    ZTDrawInfo *dc = DrawBeginZT(item);
    if (!dc) return 1;
    unsigned long a = item->state ? 0x0000C000UL : 0x00C00000UL, b = item->state ? 0x00C00000UL : 0x0000C000UL;
    long w = item->width, h = item->height;
    SetPenZT(dc, a);
    // Both corners belong to the rectangle, hence the - 1: at width 120 the halves cover 0 to 59
    // and 60 to 119, without gap or overlap.
    FillRectZT(dc, 0, 0, w / 2 - 1, h - 1);
    SetPenZT(dc, b);
    FillRectZT(dc, w / 2, 0, w - 1, h - 1);
    SetPenZT(dc, 0x00FFFFFFUL);
    DrawLineZT(dc, 0, h - 1, w - 1, 0);
    SetTextTransparencyZT(dc, 1);
    DrawTextZT(dc, "Swatch", 4, 2);
    DrawEndZT(dc);
    return 1;
}

// Shows one fixed palette with the swatch, a button and a toggle. The tests hold the expected
// colour against the pixel in the library's bitmap (drawn) and the pixel on the X screen
// (mismatches and ScreenShot).
class RealPalette : public ::testing::Test {
protected:
    void SetUp() override {
        if (!XvfbServer::available()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server_.start(800, 600));
        server_.useInThisProcess();
        recorded() = {};
        TagItem tags[] = {{ZTI_NoFrame, 0}, {ZTI_WindowFlagA, 0}, {ZTI_LightColours, 0}, {TagDone, 0}};
        ASSERT_NE(InitZT(recordEvent, nullptr, nullptr, nullptr, tags), nullptr);
        ASSERT_FALSE(zt::platform::windowSystemHeadless());

        palette_ = InitPaletteZT();
        InitGroupZT();
        AddGadgetZT(1, 0, 0, ZTGadgetCustom, ZTSizeStandard, "", ZTGA_CustomFunc, reinterpret_cast<unsigned long>(swatch),
                    ZTGA_Width, 120UL, ZTGA_Height, 50UL, TagDone);
        AddGadgetZT(2, 0x0204, 1, ZTGadgetButton, ZTSizeStandard, "Apply", ZTGA_Width, 120UL, ZTGA_Height, 26UL, TagDone);
        AddGadgetZT(3, 0x0402, 2, ZTGadgetToggle, ZTSizeStandard, "Loop", ZTGA_Width, 60UL, ZTGA_Height, 26UL, TagDone);
        EndGroupZT(1, 0, 0, "", TagDone);
        ASSERT_TRUE(EndPaletteZT(100, "Real palette", TagDone));
        SetCurrentPaletteZT(100);
        ASSERT_TRUE(DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeFixed, ZTPA_Flags, (unsigned long)ZTPF_NoTitle,
                                     ZTPA_X, 120UL, ZTPA_Y, 100UL, ZTPA_NoPrefs, 1UL, TagDone));
        pump(400);
    }
    // The library goes first, while its server is still there; stopping the server earlier would
    // cut the connection under it.
    void TearDown() override {
        CleanUpZT();
        server_.stop();
        server_.leaveThisProcess();
    }

    void pump(long ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            AdvanceGUIZT(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Unlike pump, ends as soon as the condition holds. The condition is asked after each turn of
    // the loop, not before the first, and false means the time ran out.
    template <class Done>
    bool pumpUntil(Done done, long ms = 3000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            AdvanceGUIZT(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    ZTItem *item(unsigned short id) { return FindItem2ZT(palette_, id); }
    zt::platform::Window *native() { return zt::gui::nativeOf(palette_->window); }

    // What the library drew in the window's backing bitmap.
    uint32_t drawn(long x, long y) {
        zt::raster::Target t = zt::raster::targetFor(zt::platform::windowSurface(native()));
        uint32_t c = 0;
        zt::raster::getPixel(t, x, y, &c);
        return c;
    }

    // Screen position of a point of an item.
    void screenPoint(ZTItem *i, long x, long y, long *sx, long *sy) {
        long ix = 0, iy = 0;
        GetItemScreenPosZT(i, &ix, &iy);
        *sx = ix + x;
        *sy = iy + y;
    }

    // Compares a rectangle of the window (client coordinates) on screen with the backing bitmap.
    long mismatches(long left, long top, long width, long height) {
        // The grab and at() use desktop coordinates, drawn() those of the window: with the client
        // area at 120, window x 5 is compared with screen x 125. A failed grab gives -1, which
        // also fails the tests' comparison with 0.
        ZTRectT<long> client;
        GetClientRectZT(palette_->window, &client);
        ScreenShot shot;
        if (!zt::test::grabScreen(server_.display(), client.x + left, client.y + top, width, height, &shot))
            return -1;
        long bad = 0;
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x)
                bad += shot.at(client.x + left + x, client.y + top + y) != drawn(left + x, top + y);
        return bad;
    }

    long mismatchesOver(ZTItem *i) {
        ZTRectT<long> r = zt::gui::itemArea(i);
        return mismatches(r.x, r.y, r.width, r.height);
    }

    int xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return server_.run(args);
    }

    XvfbServer server_;
    ZTPalette *palette_ = nullptr;
};

TEST_F(RealPalette, TheScreenShowsWhatTheLibraryDrew) {
    // The first swatch event shows that the loop has reached the gadgets; the extra 100 ms let the
    // painting get to the screen.
    ASSERT_TRUE(pumpUntil([] { return !recorded().custom.empty(); }));
    pump(100);
    EXPECT_EQ(mismatches(0, 0, palette_->window->width, palette_->window->height), 0);
    EXPECT_EQ(mismatchesOver(item(1)), 0);
    // The swatch's halves, and the button face in the style pen.
    ZTRectT<long> swatchArea = zt::gui::itemArea(item(1));
    // These points keep clear of the white diagonal and the caption: in a swatch of 120 by 50 the
    // line passes x 5 at about y 47, and the sample is at y 45.
    EXPECT_EQ(drawn(swatchArea.x + 5, swatchArea.y + swatchArea.height - 5), 0x00C00000u);
    EXPECT_EQ(drawn(swatchArea.x + swatchArea.width - 5, swatchArea.y + 5), 0x0000C000u);
    ZTRectT<long> button = zt::gui::itemArea(item(2));
    EXPECT_EQ(drawn(button.x + button.width / 2, button.y + 3), uint32_t(GetColorZT(ZTPenBase + 10)));
    ZTRectT<long> client;
    GetClientRectZT(palette_->window, &client);
    ScreenShot shot;
    // Checks the screen against the style pen itself; mismatches only proves that screen and
    // bitmap agree, even where both are wrong.
    ASSERT_TRUE(zt::test::grabScreen(server_.display(), client.x, client.y, client.width, client.height, &shot));
    EXPECT_EQ(shot.at(client.x + button.x + button.width / 2, client.y + button.y + 3),
              uint32_t(GetColorZT(ZTPenBase + 10)));
    EXPECT_EQ(shot.at(client.x + 3, client.y + 3), uint32_t(GetColorZT(ZTPenBase + 1)));
}

TEST_F(RealPalette, RealClicksOperateTheGadgetsAndTheyRedraw) {
    if (XvfbServer::findInPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(pumpUntil([] { return !recorded().custom.empty(); }));
    long x = 0, y = 0;
    screenPoint(item(2), 10, 10, &x, &y);
    ASSERT_EQ(xdotool({"mousemove", std::to_string(x), std::to_string(y)}), 0);
    pump(100);
    ASSERT_EQ(xdotool({"click", "1"}), 0);
    // Kind and data must match at the same index, so a gadget event of another item does not pass
    // for the button's.
    ASSERT_TRUE(pumpUntil([this] {
        for (size_t k = 0; k < recorded().kinds.size(); ++k)
            if (recorded().kinds[k] == ZTEV_Gadget && recorded().data[k] == reinterpret_cast<unsigned long>(item(2)))
                return true;
        return false;
    }));

    // The swatch swaps its colours on a click and the screen follows.
    screenPoint(item(1), 8, 40, &x, &y);
    ASSERT_EQ(xdotool({"mousemove", std::to_string(x), std::to_string(y)}), 0);
    pump(100);
    ASSERT_EQ(xdotool({"click", "1"}), 0);
    ASSERT_TRUE(pumpUntil([this] { return item(1)->state == 1; }));
    // The state changes before the painting, so the colours need a little more time than the wait
    // above gives.
    pump(200);
    ZTRectT<long> swatchArea = zt::gui::itemArea(item(1));
    EXPECT_EQ(drawn(swatchArea.x + 5, swatchArea.y + swatchArea.height - 5), 0x0000C000u);
    EXPECT_EQ(mismatchesOver(item(1)), 0);
    ZTRectT<long> client;
    GetClientRectZT(palette_->window, &client);
    ScreenShot shot;
    ASSERT_TRUE(zt::test::grabScreen(server_.display(), client.x + swatchArea.x, client.y + swatchArea.y,
                                     swatchArea.width, swatchArea.height, &shot));
    EXPECT_EQ(shot.at(client.x + swatchArea.x + 5, client.y + swatchArea.y + swatchArea.height - 5),
              0x0000C000u);
    bool pressed = false, released = false;
    // A click has to reach the gadget as both a press and a release; the state alone shows only
    // the release.
    for (uint16_t k : recorded().custom) {
        pressed |= k == ZTCE_MouseDown;
        released |= k == ZTCE_MouseUp;
    }
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(released);

    // The toggle shows its on state.
    screenPoint(item(3), 5, 5, &x, &y);
    ASSERT_EQ(xdotool({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}), 0);
    ASSERT_TRUE(pumpUntil([this] { return item(3)->state == 1; }));
    pump(150);
    EXPECT_EQ(mismatchesOver(item(3)), 0);
    ZTRectT<long> toggle = zt::gui::itemArea(item(3));
    // Sampled like the button's face, 3 pixels below the top edge, but expected in another pen:
    // ZTPenBase + 17 when on, against + 10 for the button.
    EXPECT_EQ(drawn(toggle.x + toggle.width / 2, toggle.y + 3), uint32_t(GetColorZT(ZTPenBase + 17)));
}

TEST_F(RealPalette, RealKeysReachTheApplication) {
    if (XvfbServer::findInPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    long x = 0, y = 0;
    // The pointer has to be over the window for the key to reach it; nothing is clicked here.
    screenPoint(item(1), 5, 5, &x, &y);
    ASSERT_EQ(xdotool({"mousemove", std::to_string(x), std::to_string(y)}), 0);
    pump(100);
    ASSERT_EQ(xdotool({"key", "z"}), 0);
    ASSERT_TRUE(pumpUntil([] {
        for (size_t k = 0; k < recorded().kinds.size(); ++k)
            if (recorded().kinds[k] == ZTEV_Key && recorded().data[k] == 'z') return true;
        return false;
    }));
}

}  // namespace

#endif
