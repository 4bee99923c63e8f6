#pragma once

#include <algorithm>
#include <vector>

/// The durations of a benchmark's iterations, in microseconds. The mean is what a caller
/// pays on average; the median leaves out the few iterations that a busy machine stalls
/// for milliseconds (another process on the core, a late wake-up), which swing the mean of
/// a short run from one run to the next.
class Samples {
public:
    void add(double micros) { m_micros.push_back(micros); }
    double mean() const
    {
        double sum = 0;
        for (double m : m_micros)
            sum += m;
        return m_micros.empty() ? 0 : sum / double(m_micros.size());
    }
    double median() const
    {
        if (m_micros.empty())
            return 0;
        std::vector<double> sorted = m_micros;
        const auto middle = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
        std::nth_element(sorted.begin(), middle, sorted.end());
        return *middle;
    }

private:
    std::vector<double> m_micros;
};
