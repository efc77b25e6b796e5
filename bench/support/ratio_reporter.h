// A console reporter that also keeps each benchmark's time per iteration, so a
// program can print how its runs compare.
#ifndef ZT_BENCH_RATIO_REPORTER_H
#define ZT_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs)
            if (run.iterations > 0) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints time(a) / time(b) when both ran.
    void printRatio(const std::string &a, const std::string &b) const {
        auto x = times.find(a), y = times.find(b);
        if (x == times.end() || y == times.end() || y->second <= 0) return;
        std::printf("%-40s %6.2fx the time of %s\n", a.c_str(), x->second / y->second, b.c_str());
    }
    std::map<std::string, double> times;
};

#endif
