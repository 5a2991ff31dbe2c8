// The one clock of every time-out and deadline: CLOCK_MONOTONIC, which no
// change of the system time moves. GLib's monotonic time (a source's ready
// time) is the same clock. Times shown to the user (a log's time column, a
// time of day) are wall-clock times and do not come from here.
#pragma once

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace monotonic {

constexpr clockid_t kClock = CLOCK_MONOTONIC;

inline int64_t NowNs()
{
    timespec ts{};
    clock_gettime(kClock, &ts);
    return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline int64_t NowUs() { return NowNs() / 1000; }
inline int64_t NowMs() { return NowNs() / 1000000; }

// A point of the clock as clock_nanosleep(kClock, TIMER_ABSTIME, ...) takes it.
inline timespec Timespec(int64_t ns)
{
    return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

// A deadline `ms` milliseconds from now; a negative `ms` is none at all.
class Deadline {
public:
    explicit Deadline(int64_t ms) : m_atUs(ms < 0 ? -1 : NowUs() + ms * 1000) {}

    bool None() const { return m_atUs < 0; }
    bool Passed() const { return !None() && NowUs() >= m_atUs; }
    // What is left, as poll() takes it: -1 for no deadline, else 0 or more,
    // rounded up so that a wait for it does not end short of the deadline.
    int RemainingMs() const
    {
        if (None())
            return -1;
        const int64_t left = (m_atUs - NowUs() + 999) / 1000;
        return static_cast<int>(std::clamp<int64_t>(left, 0, std::numeric_limits<int>::max()));
    }
    // The deadline as GLib's monotonic time (microseconds), -1 for none.
    int64_t AtUs() const { return m_atUs; }

private:
    int64_t m_atUs;
};

}  // namespace monotonic
