// The channel values of each monitoring cycle, per module, for the trends
// window: the last hour and a little more, older samples dropped. Data only.
#pragma once

#include <array>
#include <deque>

struct TrendSample {
    double time;                  // seconds since the epoch, the wall clock
    std::array<float, 16> values; // channels 1 to 16
};

class CTrendHistory {
public:
    static constexpr double kKeepSeconds = 3660;

    // A module's values at `time`; plv is 1 or 2.
    void Add(int plv, double time, const float values[16]);
    const std::deque<TrendSample>& Samples(int plv) const { return m_samples[plv == 2 ? 1 : 0]; }
    void Clear();

    // Lowest and highest finite value of the shown channels among the samples
    // at `from` or later; false when there is none.
    static bool ValueRange(const std::deque<TrendSample>& samples, double from, const std::array<bool, 16>& shown,
                           double* low, double* high);

private:
    std::deque<TrendSample> m_samples[2];
};

// An axis from `low` to `high` in round steps (1, 2 or 5 times a power of
// ten) with at most about `ticks` of them: the first tick at or below low,
// the last at or above high.
struct AxisScale {
    double first;
    double step;
    double last;
};
AxisScale NiceScale(double low, double high, int ticks);
