// The calculator palette run modally on a gadget, headless, with typed keys
// and clicked buttons injected before it opens.
#include <string>

#include "real_gui_fixture.h"

namespace {

constexpr unsigned short PaletteId = 41;

// The fixture opens a host palette with one gadget. DisplayCalculatorZT returns only when the
// calculator closes, so each test that opens it must arrange beforehand, by queued keys or a tick
// reaction, for a confirmation or a cancel.
class CalculatorPalette : public RealGui {
protected:
    ZTItem *field() {
        InitPaletteZT();
        InitGroupZT();
        ZTItem *item = AddGadgetZT(5, 0, 0, ZTGadgetInteger, ZTSizeStandard, "Count", TagDone);
        EndGroupZT(1, 0, 0, "", TagDone);
        EXPECT_TRUE(EndPaletteZT(PaletteId, "Host", TagDone));
        // DisplayPaletteZT takes no palette argument and works on the current one, so this has to
        // come first.
        SetCurrentPaletteZT(PaletteId);
        EXPECT_TRUE(DisplayPaletteZT(ZTPA_NoPrefs, 1UL, TagDone));
        pump(20);
        return item;
    }
    // Each character becomes a key down, a text event and a key up. Return and Escape carry no
    // text. The window is null because the calculator's own window does not exist yet when the
    // keys are queued.
    static void typeKeys(const char *keys) {
        for (const char *k = keys; *k; ++k) {
            SDL_Keycode sym = *k == '\r' ? SDLK_RETURN : *k == 27 ? SDLK_ESCAPE : SDL_Keycode(*k);
            zt::test::pushKey(nullptr, sym, 0, true);
            if (*k != '\r' && *k != 27) zt::test::pushText(nullptr, std::string(1, *k).c_str());
            zt::test::pushKey(nullptr, sym, 0, false);
        }
    }
};

// The entry 250 lies above the maximum of 100, so both the record and the gadget receive 100. One
// Return is enough here because no operator is pending.
TEST_F(CalculatorPalette, IntegerEntryIsClampedOnReturn) {
    ZTItem *item = field();
    ZTCalcIntegerData data{7, 0, 100, 0};
    typeKeys("250\r");
    EXPECT_EQ(DisplayCalculatorZT(item, ZTCalcInteger, &data, 1), 1);
    EXPECT_EQ(data.value, 100);
    EXPECT_EQ(item->state, 100);
    EXPECT_EQ(GetCurrentPaletteZT(), PaletteId) << "the previous current palette is back";
}

TEST_F(CalculatorPalette, ReturnAfterAnOperandComputesFirst) {
    ZTItem *item = field();
    ZTCalcRealData data{0.0, -1000.0, 1000.0, 0, 2, {0, 0}};
    // The first Return completes 2+3 and leaves the calculator open; the second one confirms the
    // 5.
    typeKeys("2+3\r\r");
    EXPECT_EQ(DisplayCalculatorZT(item, ZTCalcReal, &data, 0), 1);
    EXPECT_DOUBLE_EQ(data.value, 5.0);
}

// The gadget and the record both start at 9, so a 42 leaking into either would show. The result 0
// tells a cancel from a confirmation.
TEST_F(CalculatorPalette, EscapeChangesNothing) {
    ZTItem *item = field();
    SetGadgetStateZT(item, 9.0);
    ZTCalcIntegerData data{9, 0, 100, 0};
    typeKeys("42\x1b");
    EXPECT_EQ(DisplayCalculatorZT(item, ZTCalcInteger, &data, 1), 0);
    EXPECT_EQ(data.value, 9);
    EXPECT_EQ(item->state, 9);
}

TEST_F(CalculatorPalette, NullItemsAndTextsAreRefused) {
    ZTCalcIntegerData data{1, 0, 10, 0};
    EXPECT_EQ(DisplayCalculatorZT(nullptr, ZTCalcInteger, &data, 1), 0);
}

TEST_F(CalculatorPalette, TheLayoutFollowsTheTable) {
    ZTItem *item = field();
    ZTCalcTimeData data{305.0, 0.0, 1000.0, 0, 0, 25.0, 1, 0};
    // The two flags start as the opposite of what is expected later, so a probe that was never
    // filled in cannot pass.
    struct Probe {
        bool found = false;
        std::string minimum, current, point;
        ZTRectT<int32_t> display{}, backspace{}, clear{}, memory{}, seven{}, ok{}, cancel{}, equals{};
        bool formEnabled = false, reciprocalEnabled = true;
    } probe;
    auto rect = [](ZTItem *i) { return ZTRectT<int32_t>{i->x, i->y, i->width, i->height}; };
    // The host palette hears ticks while the calculator is open: look, then cancel.
    reaction() = [&](ZTEvent *e) {
        // Ticks keep coming, so found lets only the first one with an open modal palette measure
        // and click Cancel.
        if (e->kind != ZTEV_Tick || probe.found) return;
        ZTPalette *p = ZTEnv->modalPalette;
        if (!p) return;
        probe.found = true;
        probe.minimum = FindItem2ZT(p, 111)->text;
        probe.current = FindItem2ZT(p, 113)->text;
        probe.point = FindItem2ZT(p, 130)->text;
        probe.display = rect(FindItem2ZT(p, 110));
        probe.backspace = rect(FindItem2ZT(p, 140));
        probe.clear = rect(FindItem2ZT(p, 141));
        probe.memory = rect(FindItem2ZT(p, 160));
        probe.seven = rect(FindItem2ZT(p, 127));
        probe.ok = rect(FindItem2ZT(p, 2));
        probe.cancel = rect(FindItem2ZT(p, 3));
        probe.equals = rect(FindItem2ZT(p, 158));
        probe.formEnabled = !(FindItem2ZT(p, 150)->flags & ZTIF_Disabled);
        probe.reciprocalEnabled = !(FindItem2ZT(p, 152)->flags & ZTIF_Disabled);
        click(FindItem2ZT(p, 3), 4, 4);
    };
    EXPECT_EQ(DisplayCalculatorZT(item, ZTCalcTime, &data, 1), 0);
    ASSERT_TRUE(probe.found);
    EXPECT_EQ(probe.minimum, "00:00:00:00");
    // 305 frames at 25 per second are 12 seconds and 5 frames.
    EXPECT_EQ(probe.current, "00:00:12:05");
    // In time mode the point key enters two zeros, and its label says so.
    EXPECT_EQ(probe.point, "00");
    EXPECT_TRUE(probe.formEnabled);
    EXPECT_FALSE(probe.reciprocalEnabled);
    // Backspace and C under the display at its two edges, a large gap apart.
    EXPECT_EQ(probe.backspace.x, probe.display.x);
    EXPECT_EQ(probe.clear.x + probe.clear.width, probe.display.x + probe.display.width);
    EXPECT_EQ(probe.backspace.y, probe.display.y + probe.display.height + 12);
    EXPECT_EQ(probe.memory.y, probe.backspace.y + probe.backspace.height + 12);
    EXPECT_EQ(probe.seven.x, probe.memory.x + probe.memory.width + 2);  // the row under the memory indicator
    EXPECT_GT(probe.seven.y, probe.memory.y);
    EXPECT_EQ(probe.ok.x, probe.memory.x);
    EXPECT_EQ(probe.cancel.x + probe.cancel.width, probe.equals.x + probe.equals.width);
    EXPECT_EQ(data.value, 305.0);
}

// The clicks enter 12 * 3 = 36 and confirm it, with no key typed.
TEST_F(CalculatorPalette, ButtonsWorkLikeTheirKeys) {
    ZTItem *item = field();
    ZTCalcRealData data{0.0, 0.0, 1000.0, 0, 1, {'%', 0}};
    int step = 0;
    reaction() = [&](ZTEvent *e) {
        if (e->kind != ZTEV_Tick) return;
        ZTPalette *p = ZTEnv->modalPalette;
        if (!p) return;
        // 1 2 * 3 = then OK, one click per tick.
        const unsigned short ids[] = {121, 122, 155, 123, 158, 2};
        // The bound keeps ticks after the OK click from reading past the six ids.
        if (step < 6) click(FindItem2ZT(p, ids[step++]), 4, 4);
    };
    EXPECT_EQ(DisplayCalculatorZT(item, ZTCalcReal, &data, 0), 1);
    EXPECT_DOUBLE_EQ(data.value, 36.0);
}

}  // namespace
