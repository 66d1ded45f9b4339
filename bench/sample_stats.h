#pragma once
// Medians and percentiles of a benchmark's samples.

#include <algorithm>
#include <cmath>
#include <cstddef>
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

}  // namespace veltro::bench
