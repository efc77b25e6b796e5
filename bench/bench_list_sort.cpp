// Sorting long node lists by name and with a caller's comparison.
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "ztlib.h"

namespace {

// The fixed seed rebuilds the same list on every call. Name and id come from separate draws, so
// sorting by one leaves the other unordered.
void fill(List *list, long count) {
    std::mt19937 random(7);
    for (long i = 0; i < count; ++i) {
        std::string name = "node " + std::to_string(random() % 1000000);
        Add_Node(list, name.c_str())->id = uint32_t(random());
    }
}

template <class Sort>
void sortBenchmark(benchmark::State &state, Sort sort) {
    InitZT(nullptr, nullptr, nullptr, nullptr, TagDone);
    List list;
    NewList(&list);
    for (auto _ : state) {
        // Sorting changes the list, so each iteration needs a fresh unsorted one; freeing and
        // refilling stay outside the timing.
        state.PauseTiming();
        Free_List(&list);
        fill(&list, state.range(0));
        state.ResumeTiming();
        sort(&list);
    }
    Free_List(&list);
    CleanUpZT();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortListByName(benchmark::State &state) { sortBenchmark(state, Sort_List); }

void BM_SortListById(benchmark::State &state) {
    sortBenchmark(state, [](List *list) {
        // Yields -1, 1 or 0. Comparing rather than subtracting keeps large ids in order: 1 against
        // 4000000000 gives -1, with no wrapped difference.
        SortListZT(list, [](Node *a, Node *b) -> long { return a->id < b->id ? -1 : a->id > b->id; });
    });
}

}  // namespace

BENCHMARK(BM_SortListByName)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortListById)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
