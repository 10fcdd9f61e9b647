#pragma once
// Medians of benchmark samples, and of the wall time of repeated runs.
#include <functional>
#include <vector>

namespace zelto::bench {

// The middle value; for an even count the mean of the two middle values. 0 for no values.
double Median(std::vector<double> values);

// Calls prepare and then run, runs times, and returns the median time of run alone in milliseconds.
double MedianMs(
    int runs, const std::function<void()>& run, const std::function<void()>& prepare = [] {});

} // namespace zelto::bench
