#include "bench/support/median.h"

#include <algorithm>
#include <chrono>

namespace zelto::bench {

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double MedianMs(int runs, const std::function<void()>& run, const std::function<void()>& prepare)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> times;
    times.reserve(size_t(std::max(runs, 0)));
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = Clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return Median(std::move(times));
}

} // namespace zelto::bench
