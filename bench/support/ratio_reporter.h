// A console reporter that also keeps each benchmark's time per iteration, so a
// program can print how its runs compare. With --benchmark_repetitions the
// ratios use the medians.
#ifndef ZT_BENCH_RATIO_REPORTER_H
#define ZT_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !medians.count(name))
                times[name] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                times[name] = run.GetAdjustedRealTime();
                medians.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints time(a) / time(b) when both ran.
    void printRatio(const std::string &a, const std::string &b) const {
        auto x = times.find(a), y = times.find(b);
        if (x == times.end() || y == times.end() || y->second <= 0) return;
        std::printf("%-40s %6.2fx the time of %s\n", a.c_str(), x->second / y->second, b.c_str());
    }
    std::map<std::string, double> times;  // per benchmark: the median when repeated
    std::set<std::string> medians;
};

#endif
