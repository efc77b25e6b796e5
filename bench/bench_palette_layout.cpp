// Time of one layout pass over a palette of many gadgets in many groups.
// Groups are rows of 20 gadgets (labelled entries, buttons and toggles), each
// group below the previous one and every other group stretching its width; the
// pass measures every group, places the groups twice and lays out every item.
// Gadget ids are 16-bit, so a palette holds at most 2,500 groups (50,000
// gadgets); larger palettes stack nested palettes of that size, as an
// application would. Prints how the time grows with each tenfold of gadgets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "gui/palettes/palette_internal.h"
#include "support/ratio_reporter.h"

namespace {

constexpr int PerGroup = 20;
constexpr int GroupsPerPalette = 2500;

void addGroups(int groups) {
    for (int g = 0; g < groups; ++g) {
        InitGroupZT();
        for (int k = 0; k < PerGroup; ++k) {
            unsigned short id = static_cast<unsigned short>(g * PerGroup + k + 1);
            unsigned short placement = k == 0 ? 0 : (k % 5 == 0 ? 0x0204 : 0x0402);
            short relative = k == 0 ? 0 : (k % 5 == 0 ? -5 : -1);
            ZTGadgetType type = k % 3 == 0 ? ZTGadgetInteger : (k % 3 == 1 ? ZTGadgetButton : ZTGadgetToggle);
            AddGadgetZT(id, placement, relative, type, ZTSizeQuarter, k % 3 == 0 ? "Value" : "Go", TagDone);
        }
        EndGroupZT(short(g + 1), g ? 0x0204 : 0, g ? -1 : 0, "", g % 2 ? ZTGR_StretchWidth : TagDone, 1, TagDone);
    }
}

ZTPalette *buildPalette(int gadgets) {
    int groups = gadgets / PerGroup;
    ZTPalette *p = InitPaletteZT();
    if (groups <= GroupsPerPalette) {
        addGroups(groups);
    } else {
        for (int n = 0; groups > 0; ++n, groups -= GroupsPerPalette) {
            InitPaletteZT();
            addGroups(std::min(groups, GroupsPerPalette));
            EndPaletteZT(static_cast<unsigned short>(n + 2), "Part", ZTPA_Placement, n ? 0x0204 : 0,
                         ZTPA_RelativeTo, n + 1, TagDone);
            SetCurrentPaletteZT(p);
        }
    }
    EndPaletteZT(1, "Benchmark", TagDone);
    return p;
}

void LayoutPass(benchmark::State &state) {
    ZTRectT<long> monitor{0, 0, 1920, 1080};
    TagItem tags[] = {{ZTI_MonitorCount, 1}, {ZTI_Monitor1, reinterpret_cast<unsigned long>(&monitor)}, {TagDone, 0}};
    InitZT(nullptr, nullptr, nullptr, nullptr, tags);
    int gadgets = int(state.range(0));
    ZTPalette *p = buildPalette(gadgets);
    long width = 800;
    for (auto _ : state) {
        zt::gui::layoutPalette(p, width, -1);
        width = width == 800 ? 801 : 800;
        benchmark::DoNotOptimize(p->width);
    }
    state.SetItemsProcessed(state.iterations() * gadgets);
    state.counters["gadgets"] = gadgets;
    ClosePaletteZT(p);
    CleanUpZT();
}

// A digest of every group and item rectangle after layouts at both widths,
// so that a change to the layout's speed can be checked to leave its results alone.
uint64_t digestPalette(ZTPalette *p, uint64_t h) {
    using zt::gui::first;
    using zt::gui::next;
    auto mix = [&h](int64_t v) { h = (h ^ uint64_t(v)) * 0x100000001b3ull; };
    auto rect = [&mix](const ZTRectT<int32_t> &r) {
        mix(r.x);
        mix(r.y);
        mix(r.width);
        mix(r.height);
    };
    mix(p->x);
    mix(p->y);
    mix(p->width);
    mix(p->height);
    for (ZTPalette *c = first<ZTPalette>(p->children); c; c = next(c)) h = digestPalette(c, h);
    for (ZTGroup *g = first<ZTGroup>(p->groups); g; g = next(g)) {
        rect(g->rect);
        rect(g->content);
        for (ZTItem *i = first<ZTItem>(g->items); i; i = next(i)) {
            rect({i->x, i->y, i->width, i->height});
            rect(i->previous);
        }
    }
    return h;
}

void printDigests() {
    ZTRectT<long> monitor{0, 0, 1920, 1080};
    TagItem tags[] = {{ZTI_MonitorCount, 1}, {ZTI_Monitor1, reinterpret_cast<unsigned long>(&monitor)}, {TagDone, 0}};
    for (int gadgets : {1000, 10000, 100000}) {
        InitZT(nullptr, nullptr, nullptr, nullptr, tags);
        ZTPalette *p = buildPalette(gadgets);
        uint64_t h = 0xcbf29ce484222325ull;
        for (long width : {800L, 801L, 800L}) {
            zt::gui::layoutPalette(p, width, -1);
            h = digestPalette(p, h);
        }
        std::printf("LayoutPass/%-6d rectangles digest %016llx\n", gadgets, static_cast<unsigned long long>(h));
        ClosePaletteZT(p);
        CleanUpZT();
    }
}

}  // namespace

BENCHMARK(LayoutPass)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Linear growth gives 10x per tenfold; the goal is at most 11x.
    reporter.printRatio("LayoutPass/10000", "LayoutPass/1000");
    reporter.printRatio("LayoutPass/100000", "LayoutPass/10000");
    printDigests();
    benchmark::Shutdown();
    return 0;
}
