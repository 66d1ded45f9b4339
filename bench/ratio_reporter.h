#pragma once
// The "RATIO" lines every benchmark ends with: a figure against its baseline of the same run.
// A run in which a benchmark failed prints none of them (a figure beside a failed one compares
// nothing) and its program exits non-zero: every program runs its benchmarks through a
// RatioReporter, which notes the failures, and returns exitCode().

#include "sample_stats.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace veltro::bench {

// Whether a benchmark of this run failed (was skipped with an error).
inline bool& runFailed() {
    static bool failed = false;
    return failed;
}

inline int exitCode() {
    return runFailed() ? 1 : 0;
}

// One RATIO line with its note (the target, how it was taken), unless a benchmark failed.
inline void printRatioLine(const std::string& label, double ratio, const std::string& note) {
    if (runFailed()) return;
    std::printf("RATIO %s = %.2f (%s)\n", label.c_str(), ratio, note.c_str());
    std::fflush(stdout);
}

// Nothing when the baseline was not measured in this run (filtered out).
inline void printRatio(const char* label, double measured, double baseline, const char* target) {
    if (baseline <= 0) return;
    printRatioLine(label, measured / baseline, target);
}

// The RATIO line of paired rounds (seconds each): the median of the pairs' ratios, with the
// median of either side beside it; nothing without pairs (filtered out).
inline void printPairedRatio(const std::string& label, const std::vector<double>& measured,
                             const std::vector<double>& baseline, const std::string& target) {
    if (measured.empty() || baseline.empty()) return;
    char medians[96];
    std::snprintf(medians, sizeof medians, "medians %.2f ms against %.2f ms",
                  median(measured) * 1e3, median(baseline) * 1e3);
    printRatioLine(label, medianOfPairedRatios(measured, baseline),
                   "median of the " + std::to_string(measured.size()) + " paired rounds' ratios; " +
                       medians + "; " + target);
}

// Keeps each benchmark's real time per iteration (in seconds; the manual time where a benchmark
// sets it) for the ratios: the median of the repetitions when they were repeated
// (--benchmark_repetitions), else the one run. Benchmarks are told apart by their name. Notes
// every failed one (runFailed).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.error_occurred) {
                runFailed() = true;
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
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
