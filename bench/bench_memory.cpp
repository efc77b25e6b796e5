// Mixed allocation workload: a live set of 10,000 blocks of 16 to 512 bytes,
// each step frees a random block and allocates a new one in its place. Runs the
// library's pools, glibc malloc and (when installed) mimalloc on the same sequence.
#include <dlfcn.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "support/ratio_reporter.h"
#include "ztlib.h"

extern "C" void *__libc_malloc(size_t);
extern "C" void __libc_free(void *);

namespace {

constexpr size_t LiveBlocks = 10000;
constexpr size_t Steps = 1 << 16;

struct Workload {
    std::vector<uint32_t> sizes;
    std::vector<uint32_t> victims;
    Workload() {
        std::mt19937 random(20261222);
        std::uniform_int_distribution<uint32_t> size(16, 512), victim(0, LiveBlocks - 1);
        for (size_t i = 0; i < LiveBlocks + Steps; ++i) sizes.push_back(size(random));
        for (size_t i = 0; i < Steps; ++i) victims.push_back(victim(random));
    }
};

const Workload &workload() {
    static Workload w;
    return w;
}

template <class Alloc, class Free>
void run(benchmark::State &state, Alloc alloc, Free release) {
    const Workload &w = workload();
    std::vector<void *> live(LiveBlocks);
    for (size_t i = 0; i < LiveBlocks; ++i) live[i] = alloc(w.sizes[i]);
    size_t step = 0;
    for (auto _ : state) {
        uint32_t v = w.victims[step];
        release(live[v]);
        live[v] = alloc(w.sizes[LiveBlocks + step]);
        benchmark::DoNotOptimize(live[v]);
        step = (step + 1) % Steps;
    }
    for (void *p : live) release(p);
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_Pools(benchmark::State &state) {
    InitZT(nullptr, nullptr, nullptr, nullptr, TagDone);
    run(state, [](size_t n) { return AllocMemoryZT(n, 0); }, [](void *p) { FreeMemoryZT(p); });
    CleanUpZT();
}

void BM_GlibcMalloc(benchmark::State &state) {
    run(state, [](size_t n) { return __libc_malloc(n); }, [](void *p) { __libc_free(p); });
}

using MiMalloc = void *(*)(size_t);
using MiFree = void (*)(void *);
MiMalloc miMalloc;
MiFree miFree;

void BM_MiMalloc(benchmark::State &state) {
    if (!miMalloc) {
        state.SkipWithError("libmimalloc.so.2 not installed");
        return;
    }
    run(state, [](size_t n) { return miMalloc(n); }, [](void *p) { miFree(p); });
}

}  // namespace

BENCHMARK(BM_Pools);
BENCHMARK(BM_GlibcMalloc);
BENCHMARK(BM_MiMalloc);

int main(int argc, char **argv) {
    // Loaded locally so it does not replace malloc for the rest of the program.
    if (void *mi = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL)) {
        miMalloc = reinterpret_cast<MiMalloc>(dlsym(mi, "mi_malloc"));
        miFree = reinterpret_cast<MiFree>(dlsym(mi, "mi_free"));
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_Pools", "BM_GlibcMalloc");
    reporter.printRatio("BM_Pools", "BM_MiMalloc");
    reporter.printRatio("BM_MiMalloc", "BM_GlibcMalloc");
    benchmark::Shutdown();
    return 0;
}
