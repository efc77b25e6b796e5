// Time of one layout pass over a palette of many gadgets in many groups.
// Groups are rows of 20 gadgets (labelled entries, buttons and toggles), each
// group below the previous one; the pass measures every group, places the
// groups twice and lays out every item.
#include <benchmark/benchmark.h>

#include "gui/palettes/palette_internal.h"

namespace {

ZTPalette *buildPalette(int groups, int perGroup) {
    ZTPalette *p = InitPaletteZT();
    for (int g = 0; g < groups; ++g) {
        InitGroupZT();
        for (int k = 0; k < perGroup; ++k) {
            unsigned short id = static_cast<unsigned short>(g * perGroup + k + 1);
            unsigned short placement = k == 0 ? 0 : (k % 5 == 0 ? 0x0204 : 0x0402);
            short relative = k == 0 ? 0 : (k % 5 == 0 ? -5 : -1);
            ZTGadgetType type = k % 3 == 0 ? ZTGadgetInteger : (k % 3 == 1 ? ZTGadgetButton : ZTGadgetToggle);
            AddGadgetZT(id, placement, relative, type, ZTSizeQuarter, k % 3 == 0 ? "Value" : "Go", TagDone);
        }
        EndGroupZT(short(g + 1), g ? 0x0204 : 0, g ? -1 : 0, "", g % 2 ? ZTGR_StretchWidth : TagDone, 1, TagDone);
    }
    EndPaletteZT(1, "Benchmark", TagDone);
    return p;
}

void LayoutPass(benchmark::State &state) {
    ZTRectT<long> monitor{0, 0, 1920, 1080};
    TagItem tags[] = {{ZTI_MonitorCount, 1}, {ZTI_Monitor1, reinterpret_cast<unsigned long>(&monitor)}, {TagDone, 0}};
    InitZT(nullptr, nullptr, nullptr, nullptr, tags);
    int groups = int(state.range(0));
    ZTPalette *p = buildPalette(groups, 20);
    long width = 800;
    for (auto _ : state) {
        zt::gui::layoutPalette(p, width, -1);
        width = width == 800 ? 801 : 800;
        benchmark::DoNotOptimize(p->width);
    }
    state.SetItemsProcessed(state.iterations() * groups * 20);
    state.counters["gadgets"] = groups * 20;
    ClosePaletteZT(p);
    CleanUpZT();
}

}  // namespace

// 1,000 gadgets in 50 groups, and smaller and larger palettes to show that
// the time grows linearly with the number of items.
BENCHMARK(LayoutPass)->Arg(50)->Arg(10)->Arg(100)->Arg(200)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
