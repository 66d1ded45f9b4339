#pragma once
// The "RATIO" lines every benchmark ends with: a figure against its baseline of the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace veltro::bench {

inline void printRatio(const char* label, double measured, double baseline, const char* target) {
    if (baseline <= 0) return;
    std::printf("RATIO %s = %.2f (%s)\n", label, measured / baseline, target);
    std::fflush(stdout);
}

// Keeps each benchmark's real time per iteration (in seconds; the manual time where a benchmark
// sets it) for the ratios: the median of the repetitions when they were repeated
// (--benchmark_repetitions), else the one run. Benchmarks are told apart by their name.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                run.iterations > 0) {
                seconds[name] = run.real_accumulated_time / run.iterations;
                medians.insert(name);
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 &&
                       !medians.count(name)) {
                seconds[name] = run.real_accumulated_time / run.iterations;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio(const char* label, const char* measured, const char* baseline,
                    const char* target) const {
        const auto m = seconds.find(measured);
        const auto b = seconds.find(baseline);
        if (m == seconds.end() || b == seconds.end()) return;
        bench::printRatio(label, m->second, b->second, target);
    }
    std::map<std::string, double> seconds;
    std::set<std::string> medians;
};

}  // namespace veltro::bench
