// The event loop and the painter, run headless on the offscreen driver:
//   events delivered per second through HandleGUIZT (keys to the application,
//   presses and releases on a custom gadget), input injected as SDL events,
//   beside the same key events pushed and polled by a bare SDL loop (the
//   ratio of the two is printed at the end; goal: the library at 0.5x the
//   bare rate or better, that is at most 2x its time);
//   the time to repaint and present a full 1920 x 1080 palette window of
//   600 buttons and custom gadgets (goal: under 4 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "gui/windows/native_windows.h"
#include "support/ratio_reporter.h"
#include "platform/sdl/sdl_state.h"
#include "zt_gui.h"

namespace {

long keysSeen = 0;
long gadgetsSeen = 0;

// F6 released after a batch: everything before it has been delivered.
constexpr uint32_t SentinelCode = ZTKEY_F1 + 5;

void count(ZTEvent *e) {
    if (e->kind == ZTEV_Key && e->code == SentinelCode) {
        if (e->qualifiers & ZTQ_Released) ExitZT();
        return;
    }
    if (e->kind == ZTEV_Key) ++keysSeen;
    if (e->kind == ZTEV_Gadget) ++gadgetsSeen;
}

// Ends a batch: the application quits when the sentinel key reaches it, so
// the loop delivers the whole batch in the same run.
void pushSentinel(uint32_t window) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.windowID = window;
    e.key.keysym.sym = SDLK_F6;
    SDL_PushEvent(&e);
}

int drawSelf(ZTCustomEvent *e) {
    if (e->kind == ZTCE_Draw) {
        if (ZTDrawInfo *dc = DrawBeginZT(e->item)) {
            SetPenZT(dc, ZTPenBase + 6);
            FillRectZT(dc, 0, 0, e->item->width - 1, e->item->height - 1);
            SetPenZT(dc, ZTPenBase + 7);
            DrawLineZT(dc, 0, 0, e->item->width - 1, e->item->height - 1);
            DrawEndZT(dc);
        }
    }
    if (e->kind == ZTCE_MouseUp) {
        e->followKind = ZTEV_Gadget;
        e->followData = reinterpret_cast<unsigned long>(e->item);
    }
    return 1;
}

struct Library {
    explicit Library(long width = 1920, long height = 1080) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        ZTRectT<long> monitor{0, 0, width, height};
        zt::platform::setHeadlessDisplays(&monitor, 1, 32);
        TagItem tags[] = {{ZTI_NoFrame, 0}, {ZTI_WindowFlagA, 0}, {TagDone, 0}};
        InitZT(count, nullptr, nullptr, nullptr, tags);
    }
    ~Library() {
        CleanUpZT();
        zt::platform::setHeadlessDisplays(nullptr, 0, 0);
    }
};

// A palette of `columns` x `rows` gadgets, every fifth a custom one, at the given size.
ZTPalette *showGrid(int columns, int rows, long width, long height) {
    ZTPalette *p = InitPaletteZT();
    InitGroupZT();
    unsigned short id = 1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c, ++id) {
            unsigned short placement = c == 0 ? (r == 0 ? 0 : 0x0204) : 0x0402;
            short relative = c == 0 ? short(id - columns) : short(id - 1);
            if (id % 5 == 0)
                AddGadgetZT(id, placement, relative, ZTGadgetCustom, ZTSizeStandard, "", ZTGA_CustomFunc,
                            reinterpret_cast<unsigned long>(drawSelf), ZTGA_Width, 80UL, ZTGA_Height, 28UL, TagDone);
            else
                AddGadgetZT(id, placement, relative, ZTGadgetButton, ZTSizeStandard, "Button", ZTGA_Width, 80UL,
                            ZTGA_Height, 28UL, TagDone);
        }
    EndGroupZT(1, 0, 0, "", TagDone);
    EndPaletteZT(100, "Benchmark", TagDone);
    SetCurrentPaletteZT(100);
    DisplayPaletteZT(ZTPA_Mode, (unsigned long)ZTModeFixed, ZTPA_Flags, (unsigned long)ZTPF_NoTitle, ZTPA_X, 0UL,
                     ZTPA_Y, 0UL, ZTPA_Width, (unsigned long)width, ZTPA_Height, (unsigned long)height, ZTPA_NoPrefs,
                     1UL, TagDone);
    while (AdvanceGUIZT(1) && zt::platform::messageWaiting(~0u)) {
    }
    AdvanceGUIZT(1);
    return p;
}

uint32_t sdlWindowOf(ZTPalette *p) { return zt::gui::nativeOf(p->window)->sdlId; }

constexpr long KeyBatch = 2000;

void pushKeys(uint32_t window) {
    for (long i = 0; i < KeyBatch; ++i) {
        SDL_Event e{};  // alternately pressed and released
        e.type = (i & 1) ? SDL_KEYUP : SDL_KEYDOWN;
        e.key.windowID = window;
        e.key.keysym.sym = SDLK_F5;
        SDL_PushEvent(&e);
    }
}

// The peer: the same key events pushed and taken back by SDL alone, with the
// library's window open so SDL pumps the same video driver.
void BM_KeyEventsThroughBareSDL(benchmark::State &state) {
    Library library;
    ZTPalette *p = showGrid(4, 2, 400, 200);
    uint32_t window = sdlWindowOf(p);
    long seen = 0;
    for (auto _ : state) {
        seen = 0;
        pushKeys(window);
        pushSentinel(window);
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) ++seen;
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * KeyBatch);
    state.counters["events"] = double(seen);
}
BENCHMARK(BM_KeyEventsThroughBareSDL)->Unit(benchmark::kMillisecond);

void BM_KeyEventsThroughHandleGUI(benchmark::State &state) {
    Library library;
    ZTPalette *p = showGrid(4, 2, 400, 200);
    uint32_t window = sdlWindowOf(p);
    for (auto _ : state) {
        keysSeen = 0;
        pushKeys(window);
        pushSentinel(window);
        HandleGUIZT();
        benchmark::DoNotOptimize(keysSeen);
    }
    state.SetItemsProcessed(state.iterations() * KeyBatch);
    state.counters["events"] = double(keysSeen);
}
BENCHMARK(BM_KeyEventsThroughHandleGUI)->Unit(benchmark::kMillisecond);

void BM_GadgetClicksThroughHandleGUI(benchmark::State &state) {
    Library library;
    ZTPalette *p = showGrid(5, 2, 500, 200);
    ZTItem *custom = FindItem2ZT(p, 5);
    uint32_t window = sdlWindowOf(p);
    ZTRectT<long> r = zt::gui::itemArea(custom);
    const long clicks = 500;
    for (auto _ : state) {
        gadgetsSeen = 0;
        for (long i = 0; i < clicks; ++i) {
            for (bool down : {true, false}) {
                SDL_Event e{};
                e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.windowID = window;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.clicks = 1;
                e.button.x = int(r.x + 3 + (i % 7));
                e.button.y = int(r.y + 3);
                SDL_PushEvent(&e);
            }
        }
        pushSentinel(window);
        HandleGUIZT();
        benchmark::DoNotOptimize(gadgetsSeen);
    }
    // Each click is two messages in and a gadget event out.
    state.SetItemsProcessed(state.iterations() * clicks * 2);
    state.counters["gadget_events"] = double(gadgetsSeen);
}
BENCHMARK(BM_GadgetClicksThroughHandleGUI)->Unit(benchmark::kMillisecond);

void BM_RepaintFullHDPaletteWindow(benchmark::State &state) {
    Library library;
    ZTPalette *p = showGrid(20, 30, 1920, 1080);
    zt::platform::Window *native = zt::gui::nativeOf(p->window);
    for (auto _ : state) {
        zt::platform::invalidateWindow(native, nullptr);
        AdvanceGUIZT(1);  // the paint, then the presentation of the whole window
    }
    state.counters["width"] = double(p->window->width);
    state.counters["height"] = double(p->window->height);
    state.counters["pixels_per_second"] = benchmark::Counter(double(p->window->width) * p->window->height,
                                                             benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RepaintFullHDPaletteWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Time per batch of the same 2000 key events: 2.00x or less is 0.5x the bare rate or better.
    reporter.printRatio("BM_KeyEventsThroughHandleGUI", "BM_KeyEventsThroughBareSDL");
    benchmark::Shutdown();
    return 0;
}
