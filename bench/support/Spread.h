#pragma once

// The spread of a benchmark's samples, as every figure is reported.
#include <algorithm>
#include <vector>

namespace tavik::bench {

// Median, lower and upper quartile, minimum and maximum of the samples.
struct Spread {
    double median = 0, q1 = 0, q3 = 0, min = 0, max = 0;
};

inline Spread spreadOf(std::vector<double> samples)
{
    Spread s;
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) {
        const double pos = q * double(samples.size() - 1);
        const size_t lo = size_t(pos);
        const size_t hi = std::min(lo + 1, samples.size() - 1);
        return samples[lo] + (samples[hi] - samples[lo]) * (pos - double(lo));
    };
    s.median = at(0.5);
    s.q1 = at(0.25);
    s.q3 = at(0.75);
    s.min = samples.front();
    s.max = samples.back();
    return s;
}

} // namespace tavik::bench
