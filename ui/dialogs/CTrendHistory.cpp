/*
 * Keeps one queue of 16-channel samples per module, trimmed as new samples arrive, and turns a
 * span of values into a value axis with round steps.
 */
#include "ui/dialogs/CTrendHistory.h"

#include <cmath>

void CTrendHistory::Add(int plv, double time, const float values[16])
{
    std::deque<TrendSample>& samples = m_samples[plv == 2 ? 1 : 0];
    TrendSample sample{time, {}};
    for (int k = 0; k < 16; ++k)
        sample.values[k] = values[k];
    samples.push_back(sample);
    // Only the front is tested, so samples must be added in rising time order. Age counts from the
    // new sample's time, not from the clock.
    while (!samples.empty() && samples.front().time < time - kKeepSeconds)
        samples.pop_front();
}

void CTrendHistory::Clear()
{
    m_samples[0].clear();
    m_samples[1].clear();
}

bool CTrendHistory::ValueRange(const std::deque<TrendSample>& samples, double from,
                               const std::array<bool, 16>& shown, double* low, double* high)
{
    bool any = false;
    for (const TrendSample& sample : samples) {
        if (sample.time < from)
            continue;
        for (int k = 0; k < 16; ++k) {
            const float v = sample.values[k];
            if (!shown[k] || !std::isfinite(v))
                continue;
            // The first finite value sets both bounds, so the caller need not initialise low and
            // high; they stay untouched when the result is false.
            if (!any || v < *low)
                *low = v;
            if (!any || v > *high)
                *high = v;
            any = true;
        }
    }
    return any;
}

AxisScale NiceScale(double low, double high, int ticks)
{
    if (!(high > low)) {
        // One value (or none): a band of one unit around it, or of its own size.
        const double half = low != 0 ? std::fabs(low) * 0.1 : 1.0;
        low -= half;
        high += half;
    }
    const double rough = (high - low) / (ticks > 1 ? ticks : 1);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power * 10;
    // For 0 to 7 with 5 ticks, rough is 1.4 and power 1; 2 is the first multiple to reach it,
    // giving an axis from 0 to 8. A rough step above 5, say 7, keeps the preset 10.
    for (double m : {1.0, 2.0, 5.0}) {
        if (power * m >= rough) {
            step = power * m;
            break;
        }
    }
    // A hair of slack, so that a bound on a tick stays on it despite rounding.
    return {std::floor(low / step + 1e-9) * step, step, std::ceil(high / step - 1e-9) * step};
}
