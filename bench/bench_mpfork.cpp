// MPForkZT against one thread and against threads started per call: a
// CPU-bound split (mixing and summing a large array in bands) and the cost of
// an empty fork. Ends with a summary of the speed-up and the per-call overhead.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "zt_tasks.h"

namespace {

// 4,194,304 elements, or 16 MiB of 32-bit values.
constexpr size_t Elements = 1 << 22;

// Built on the first call and shared afterwards. The benchmarks fetch it before their timing
// loops, so generating the data is not measured.
const std::vector<uint32_t> &values() {
    static const std::vector<uint32_t> v = [] {
        std::vector<uint32_t> data(Elements);
        // The start value must not be zero: the shifts and XORs below would then produce zero for
        // every element.
        uint32_t x = 2463534242u;
        for (auto &d : data) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            d = x;
        }
        return data;
    }();
    return v;
}

// Enough arithmetic per element that the work, not memory, sets the pace.
inline uint64_t mix(uint32_t v) {
    uint64_t h = v;
    for (int round = 0; round < 24; ++round) {
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
    }
    return h;
}

// Shared by all parts of one split. Each part writes only its own slot in partial, so no lock is
// needed, but the number of parts must not exceed 1024.
struct Split {
    const uint32_t *data;
    size_t size;
    uint64_t partial[1024];
};

uint64_t sumRange(const uint32_t *data, size_t begin, size_t end) {
    uint64_t total = 0;
    for (size_t i = begin; i < end; ++i) total += mix(data[i]);
    return total;
}

int sumPart(long part, long parts, void *arg) {
    auto *split = static_cast<Split *>(arg);
    // Parts count from 1. Multiplying before dividing makes neighbouring bands meet and the last
    // one end at size: with 3 parts of 4,194,304 elements, part 2 covers 1,398,101 up to but not
    // including 2,796,202.
    size_t begin = split->size * size_t(part - 1) / size_t(parts);
    size_t end = split->size * size_t(part) / size_t(parts);
    // The running sum lives in a local inside sumRange and is stored once, so threads do not keep
    // writing to neighbouring slots on the same cache line.
    split->partial[part - 1] = sumRange(split->data, begin, end);
    return 1;
}

// Unsigned addition wraps modulo 2^64, so the result equals the single-thread sum however the
// elements were grouped.
uint64_t total(const Split &split, long parts) {
    uint64_t sum = 0;
    for (long p = 0; p < parts; ++p) sum += split.partial[p];
    return sum;
}

// Ties the library to a scope, so main's early return also cleans up.
struct Library {
    Library() { InitZT(nullptr, nullptr, nullptr, nullptr, static_cast<TagItem *>(nullptr)); }
    ~Library() { CleanUpZT(); }
};

void BM_SumOneThread(benchmark::State &state) {
    const auto &v = values();
    for (auto _ : state) benchmark::DoNotOptimize(sumRange(v.data(), 0, v.size()));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(v.size()));
}

void BM_SumMPFork(benchmark::State &state) {
    const auto &v = values();
    long parts = GetProcessorsZT();
    Split split{v.data(), v.size(), {}};
    for (auto _ : state) {
        MPForkZT(sumPart, &split, parts);
        // Reading the partial sums here relies on MPForkZT returning only after every part has
        // finished.
        benchmark::DoNotOptimize(total(split, parts));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(v.size()));
    state.counters["parts"] = double(parts);
}

void BM_SumThreadsPerCall(benchmark::State &state) {
    const auto &v = values();
    long parts = GetProcessorsZT();
    Split split{v.data(), v.size(), {}};
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (long p = 1; p <= parts; ++p) threads.emplace_back(sumPart, p, parts, &split);
        // Joining makes the partial sums complete, and it must precede the vector's destruction,
        // as destroying a joinable thread terminates the program.
        for (auto &t : threads) t.join();
        benchmark::DoNotOptimize(total(split, parts));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(v.size()));
}

// Does no work, so what remains in the timing is the cost of starting and finishing the parts.
int emptyPart(long, long, void *) { return 1; }

void BM_EmptyMPFork(benchmark::State &state) {
    long parts = GetProcessorsZT();
    for (auto _ : state) benchmark::DoNotOptimize(MPForkZT(emptyPart, nullptr, parts));
}

void BM_EmptyThreadsPerCall(benchmark::State &state) {
    long parts = GetProcessorsZT();
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (long p = 1; p <= parts; ++p) threads.emplace_back(emptyPart, p, parts, nullptr);
        for (auto &t : threads) t.join();
    }
}

// Wall-clock time is needed because the work runs on other threads, which the main thread's CPU
// time would not show.
BENCHMARK(BM_SumOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SumMPFork)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SumThreadsPerCall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EmptyMPFork)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_EmptyThreadsPerCall)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Keeps the real time per iteration of every run for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Keys by the bare function name, without suffixes such as "/real_time", so main can look
    // results up by plain names. Aggregate rows are left out, and total time becomes seconds per
    // iteration: 2 s over 100 iterations stores 0.02.
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char **argv) {
    Library library;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto &s = reporter.seconds;
    long processors = GetProcessorsZT();
    // Checking count first matters, as indexing a missing name would insert a zero and spoil the
    // division. A drop from 80 ms to 12.5 ms on 8 processors prints 6.40x and 0.80 per processor.
    if (s.count("BM_SumOneThread") && s.count("BM_SumMPFork")) {
        double speedUp = s["BM_SumOneThread"] / s["BM_SumMPFork"];
        std::printf("\nMPForkZT speed-up on %ld processors: %.2fx (%.2f per processor, target 0.80)\n",
                    processors, speedUp, speedUp / double(processors));
    }
    if (s.count("BM_SumOneThread") && s.count("BM_SumThreadsPerCall"))
        std::printf("threads started per call:        %.2fx\n",
                    s["BM_SumOneThread"] / s["BM_SumThreadsPerCall"]);
    if (s.count("BM_EmptyMPFork"))
        std::printf("MPForkZT overhead per call:      %.1f us\n", s["BM_EmptyMPFork"] * 1e6);
    if (s.count("BM_EmptyThreadsPerCall"))
        std::printf("starting %ld threads per call:    %.1f us\n", processors,
                    s["BM_EmptyThreadsPerCall"] * 1e6);
    return 0;
}
