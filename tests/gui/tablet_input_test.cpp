// Tablet input from the test source: contexts for the application window,
// the pressure word and the eraser bit from the packets, the pressure scale of
// the pen tip and of its marks, proximity, and the fallbacks without a tablet.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gui/loop/input_state.h"
#include "gui/tablet/tablet_input.h"
#include "gui/windows/native_windows.h"
#include "gui/windows/window_layer.h"
#include "platform/tablet.h"
#include "support/sdl_inject.h"
#include "zt_gui.h"

namespace {

namespace pt = zt::platform::tablet;

pt::Packet tip(uint32_t pressure, uint32_t cursor = 1) {
    pt::Packet p;
    p.cursor = cursor;
    p.buttons = 1;
    p.pressure = pressure;
    return p;
}

pt::Packet hover(uint32_t pressure) {
    pt::Packet p;
    p.pressure = pressure;
    return p;
}

class Tablet : public ::testing::Test {
protected:
    void start(bool present) {
        zt::test::forgetDisplay();
        source_.present = present;
        source_.axis = {0, 1023};
        pt::CursorInfo pen;
        pen.tipButton = 0;
        source_.cursors = {pt::CursorInfo{}, pen, pen};
        pt::installTestSource(&source_);
        ASSERT_NE(InitZT(nullptr, nullptr, nullptr, nullptr, TagDone), nullptr);
        main_ = zt::wl::mainWindow();
        ASSERT_NE(main_, nullptr);
    }
    void TearDown() override {
        CleanUpZT();
        pt::installTestSource(nullptr);
    }
    uint16_t feed(std::initializer_list<pt::Packet> packets) {
        for (const pt::Packet &p : packets) source_.queue.push_back(p);
        zt::gui::tablet::readPackets(main_);
        return zt::gui::input().pressure;
    }
    static bool eraser() { return zt::gui::input().qualifiers & ZTQ_Eraser; }

    pt::TestSource source_;
    ZTWindow *main_ = nullptr;
};

TEST_F(Tablet, PacketsGiveThePressureWord) {
    start(true);
    EXPECT_EQ(TabletAvailableZT(), 1);
    EXPECT_NE(main_->tabletContext, nullptr);
    EXPECT_EQ(source_.contextsOpen, 1);
    EXPECT_EQ(zt::gui::input().pressure, 65535);  // no packet yet

    struct Case {
        pt::Packet packet;
        uint16_t pressure;
    } cases[] = {
        {tip(1023), 65535},         // the tip pressed fully: 255 x 257
        {tip(1011), 65535},         // 252 counts as full pressure
        {tip(1007), 251 * 257},
        {tip(0), 0},
        {hover(512), 128 * 257},    // without the tip: over the whole axis, rounded
        {hover(5000), 255 * 257},   // beyond the axis: no wrap of the word
    };
    for (const Case &c : cases) EXPECT_EQ(feed({c.packet}), c.pressure) << c.packet.pressure;

    pt::Packet outside = tip(600);
    outside.status = pt::StatusOutside;
    EXPECT_EQ(feed({outside}), 65535);
    // Of several packets the last one decides.
    EXPECT_EQ(feed({tip(1023), tip(0), hover(0)}), 0);
    // No packets waiting: nothing changes.
    EXPECT_EQ(feed({}), 0);
}

TEST_F(Tablet, TheEraserEndAndTheScaleOfEachCursor) {
    start(true);
    pt::CursorInfo marked;
    marked.tipButton = 1;
    marked.buttonMap = {0, 3};  // the tip's logical button is 3
    marked.hasMarks = true;
    marked.releaseMark = 50;
    marked.pressMark = 100;
    source_.cursors[2] = marked;

    pt::Packet e = tip(0, 2);
    e.buttons = 1u << 3;
    e.pressure = 100 + 463;  // 463 x 255 / (1023 - 100) above the press mark: 127.9
    EXPECT_EQ(feed({e}), uint16_t(128 * 257));
    EXPECT_TRUE(eraser());
    int queries = source_.cursorQueries;
    e.pressure = 40;  // below the press mark: none
    EXPECT_EQ(feed({e}), 0);
    EXPECT_EQ(source_.cursorQueries, queries);  // the same cursor keeps its scale
    EXPECT_EQ(feed({tip(1023, 1)}), 65535);
    EXPECT_FALSE(eraser());
    EXPECT_GT(source_.cursorQueries, queries);
}

TEST_F(Tablet, ProximityAndTheEventsThatCarryThePressure) {
    start(true);
    EXPECT_EQ(feed({tip(0)}), 0);
    zt::gui::tablet::proximity(0x10000);  // the low word is 0: the pen left
    EXPECT_EQ(zt::gui::input().pressure, 65535);
    EXPECT_EQ(feed({tip(0)}), 65535);
    zt::gui::tablet::proximity(1);
    EXPECT_EQ(feed({tip(0)}), 0);

    // A mouse move in the window brings the waiting packets with it.
    source_.queue.push_back(tip(1007));
    auto *native = zt::gui::nativeOf(main_);
    ASSERT_NE(native, nullptr);
    zt::test::pushMotion(native, 10, 10);
    for (int i = 0; i < 20 && !source_.queue.empty(); ++i) AdvanceGUIZT(1);
    EXPECT_TRUE(source_.queue.empty());
    EXPECT_EQ(zt::gui::input().pressure, 251 * 257);
}

TEST_F(Tablet, WithoutATabletNothingOpensAndThePressureStaysFull) {
    start(false);
    EXPECT_EQ(TabletAvailableZT(), 0);
    EXPECT_EQ(main_->tabletContext, nullptr);
    EXPECT_EQ(source_.contextsOpen, 0);
    source_.queue.push_back(tip(0));
    zt::gui::tablet::readPackets(main_);
    EXPECT_EQ(zt::gui::input().pressure, 65535);
    ZTEvent e{};
    zt::wl::fillEvent(&e);
    ASSERT_NE(e.pressure, nullptr);
    EXPECT_EQ(*e.pressure, 65535);
}

}  // namespace
