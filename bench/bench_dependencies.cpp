// Time of one gadget state change in a shown palette of 2,000 gadgets that
// carries 500 dependency rules: the change runs the gadget's rules, which
// enable, disable, switch and copy into other gadgets of the palette.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "zt_gui.h"

namespace {

constexpr int Groups = 100, PerGroup = 20, Gadgets = Groups * PerGroup;

// Toggles 1-1000, integer fields 1001-2000. Rules: toggles 1-200 enable and
// disable a field each (400 rules), toggles 201-280 switch the next toggle on
// (a chain of 80), and 20 toggles copy into a field (20 rules).
ZTPalette *build() {
    ZTPalette *p = InitPaletteZT();
    for (int g = 0; g < Groups; ++g) {
        InitGroupZT();
        for (int k = 0; k < PerGroup; ++k) {
            int index = g * PerGroup + k;
            auto id = static_cast<unsigned short>(index < 1000 ? index + 1 : index + 1);
            ZTGadgetType type = index < 1000 ? ZTGadgetToggle : ZTGadgetInteger;
            AddGadgetZT(id, k == 0 ? 0 : (k % 5 == 0 ? 0x0204 : 0x0402), short(k == 0 ? 0 : (k % 5 == 0 ? -5 : -1)),
                        type, ZTSizeSixth, "G", TagDone);
        }
        EndGroupZT(short(g + 1), g ? 0x0204 : 0, g ? -1 : 0, "", TagDone);
    }
    EndPaletteZT(1, "Rules", TagDone);
    SetCurrentPaletteZT(p);
    DisplayPaletteZT(ZTPA_NoPrefs, 1UL, TagDone);
    SetCurrentPaletteZT(p);
    int rules = 0;
    for (unsigned long t = 1; t <= 200; ++t) {
        AddGadgetDependencyZT(uint16_t(t), ZTDE_IfOn, 0UL, ZTDE_Enable, 1000 + t, TagDone);
        AddGadgetDependencyZT(uint16_t(t), ZTDE_IfOff, 0UL, ZTDE_Disable, 1000 + t, TagDone);
        rules += 2;
    }
    for (unsigned long t = 201; t <= 280; ++t, ++rules)
        AddGadgetDependencyZT(uint16_t(t), ZTDE_IfOn, 0UL, ZTDE_SetOn, t + 1, TagDone);
    for (unsigned long t = 301; t <= 320; ++t, ++rules)
        AddGadgetDependencyZT(uint16_t(t), ZTDE_Always, 0UL, ZTDE_CopyValue, 1500 + t, TagDone);
    if (rules != 500) std::abort();
    return p;
}

void start() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    ZTRectT<long> monitor{0, 0, 1920, 1080};
    TagItem tags[] = {{ZTI_MonitorCount, 1}, {ZTI_Monitor1, reinterpret_cast<unsigned long>(&monitor)}, {TagDone, 0}};
    InitZT(nullptr, nullptr, nullptr, nullptr, tags);
}

// A toggle that enables or disables one field.
void StateChangeEnable(benchmark::State &state) {
    start();
    ZTPalette *p = build();
    int on = 1;
    unsigned long id = 1;
    for (auto _ : state) {
        SetGadgetStateZT(id, double(on));
        if (++id > 200) {
            id = 1;
            on = !on;
        }
    }
    state.counters["gadgets"] = Gadgets;
    state.counters["rules"] = 500;
    ClosePaletteZT(p);
    CleanUpZT();
}

// The head of a chain of 80 toggles switching each other on, then all off again.
void StateChangeChain(benchmark::State &state) {
    start();
    ZTPalette *p = build();
    for (auto _ : state) {
        SetGadgetStateZT(201UL, 1.0);
        state.PauseTiming();
        for (unsigned long t = 201; t <= 281; ++t) FindItem2ZT(p, uint16_t(t))->state = 0;
        state.ResumeTiming();
    }
    state.counters["switched"] = 81;
    ClosePaletteZT(p);
    CleanUpZT();
}

// A toggle copying its state into a field.
void StateChangeCopy(benchmark::State &state) {
    start();
    ZTPalette *p = build();
    int on = 1;
    for (auto _ : state) {
        SetGadgetStateZT(301UL, double(on));
        on = !on;
    }
    ClosePaletteZT(p);
    CleanUpZT();
}

}  // namespace

BENCHMARK(StateChangeEnable)->Unit(benchmark::kMicrosecond);
BENCHMARK(StateChangeChain)->Unit(benchmark::kMicrosecond);
BENCHMARK(StateChangeCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
