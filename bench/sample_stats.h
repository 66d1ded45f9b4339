#pragma once
// Medians and percentiles of a benchmark's samples, and rounds taken in pairs.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace veltro::bench {

// The smallest sample that at least `share` (0 to 1) of the samples do not exceed (nearest
// rank); 0 without samples.
inline double percentile(std::vector<double> samples, double share) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = std::size_t(std::ceil(share * double(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

inline double median(std::vector<double> samples) {
    return percentile(std::move(samples), 0.5);
}

// One pair of rounds, `pair` counted from 0: the measured case goes first in every other pair,
// so that neither always follows the other. False as soon as one round fails.
inline bool runPair(int pair, const std::function<bool()>& measured,
                    const std::function<bool()>& baseline) {
    return pair % 2 == 1 ? measured() && baseline() : baseline() && measured();
}

// The median of the ratios of paired rounds, measured[i] against baseline[i]: rounds taken one
// right after the other, so that what the machine does meanwhile weighs on both of a pair alike;
// 0 without pairs.
inline double medianOfPairedRatios(const std::vector<double>& measured,
                                   const std::vector<double>& baseline) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(measured.size(), baseline.size()); ++i)
        if (baseline[i] > 0) ratios.push_back(measured[i] / baseline[i]);
    return median(std::move(ratios));
}

}  // namespace veltro::bench
