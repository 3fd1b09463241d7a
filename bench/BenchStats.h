#pragma once
// What the benches report of a run of frame times: the median and the 99th percentile, in ms.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <vector>

namespace bench {

struct Stats {
    double median = 0, p99 = 0, mean = 0;
};

inline Stats Summarise(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    for (double x : v) s.mean += x;
    s.mean /= static_cast<double>(v.size());
    s.p99 = v[static_cast<std::size_t>(std::floor(0.99 * static_cast<double>(v.size() - 1)))];
    return s;
}

inline double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace bench
