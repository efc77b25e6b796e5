// String tables: loading a string file of 20,000 entries (two passes and one
// sort) and looking up every id (hash index), beside std::unordered_map
// holding the same texts under the same ids.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "support/ratio_reporter.h"

#include "zt_foundation.h"

namespace {

// Times two jobs on string tables: loading a generated file of 20,000 texts, and fetching the text
// of each id, with std::unordered_map over the same ids as the yardstick. The scratch files are
// built once, on the first call of files(), and removed at program exit. Library state is not
// shared in the same way: a benchmark calls start() before it loads and CleanUpZT() after it. main
// gathers the times in a RatioReporter and prints how the two look-ups compare.
constexpr int Entries = 20000;

// A scratch home folder holding the header and the string file, ids shuffled.
struct Files {
    std::string home;
    std::vector<unsigned long> ids;

    Files() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ztbench-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the writable buffer of pattern. The added
        // slash lets file names be appended directly.
        home = std::string(mkdtemp(pattern.data())) + "/";
        std::ofstream header(home + "bench.h"), strings(home + "bench.txt");
        strings << "#include \"bench.h\"\n";
        std::mt19937 random(1);
        // Ids run from 1000000 to 1059997 in steps of 3: unique, so that the map can hold them
        // all, but with gaps between them.
        for (int i = 0; i < Entries; ++i) ids.push_back(1000000ul + unsigned(i) * 3);
        std::shuffle(ids.begin(), ids.end(), random);
        for (int i = 0; i < Entries; ++i) {
            header << "#define TEXT_" << i << ' ' << ids[size_t(i)] << '\n';
            strings << "// entry " << i << "\n#define TEXT_" << i << " \"Text number " << i << " of the table\\n"
                    << std::string(size_t(i % 40), 'x') << "\"\n";
        }
    }
    ~Files() { std::filesystem::remove_all(home); }
};

Files &files() {
    static Files f;
    return f;
}

void start() {
    InitZT(nullptr, nullptr, nullptr, nullptr, ZTI_HomeFolder, reinterpret_cast<unsigned long>(files().home.c_str()),
           TagDone);
    SetErrorModeZT(2);
}

void BM_LoadStringFile(benchmark::State &state) {
    for (auto _ : state) {
        // Start-up and clean-up stay off the clock, so only the load is measured; the program's
        // first start() also writes the scratch files.
        state.PauseTiming();
        start();
        state.ResumeTiming();
        if (!AppendStringFileZT("bench.txt")) state.SkipWithError("load failed");
        state.PauseTiming();
        CleanUpZT();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Entries);
}
BENCHMARK(BM_LoadStringFile)->Unit(benchmark::kMillisecond);

void BM_LookUpEveryId(benchmark::State &state) {
    start();
    AppendStringFileZT("bench.txt");
    size_t found = 0;
    for (auto _ : state) {
        // Reading the first character makes the loop touch the text itself. Each generated text
        // begins with "Text", so an id that is found adds 1 and a full pass adds 20,000.
        for (unsigned long id : files().ids) found += *GetStringZT(id) != 0;
        benchmark::DoNotOptimize(found);
    }
    if (found != size_t(state.iterations()) * Entries) state.SkipWithError("ids missing");
    state.SetItemsProcessed(state.iterations() * Entries);
    CleanUpZT();
}
BENCHMARK(BM_LookUpEveryId)->Unit(benchmark::kMicrosecond);

void BM_LookUpEveryId_UnorderedMap(benchmark::State &state) {
    start();
    AppendStringFileZT("bench.txt");
    std::unordered_map<unsigned long, const char *> map;
    for (unsigned long id : files().ids) map.emplace(id, GetStringZT(id));
    CleanUpZT();
    size_t found = 0;
    for (auto _ : state) {
        for (unsigned long id : files().ids) {
            auto at = map.find(id);
            found += at != map.end() && *at->second != 0;
        }
        benchmark::DoNotOptimize(found);
    }
    if (found != size_t(state.iterations()) * Entries) state.SkipWithError("ids missing");
    state.SetItemsProcessed(state.iterations() * Entries);
}
BENCHMARK(BM_LookUpEveryId_UnorderedMap)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both names must match the registered functions. When a filter leaves one of them out, no
    // ratio is printed.
    reporter.printRatio("BM_LookUpEveryId", "BM_LookUpEveryId_UnorderedMap");
    std::printf("(goal: at most 2x the time of std::unordered_map)\n");
    benchmark::Shutdown();
    return 0;
}
