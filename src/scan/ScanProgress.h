#pragma once
// The scan's progress while it records: the progress position, the measured time per
// line and the time remaining. Headless; the clock is handed in so tests can script it.

#include <cstdint>
#include <functional>

// Seconds on a clock that only moves forward (production: the steady clock).
using TMonotonicClock = std::function<double()>;
double SteadyClockSeconds();

struct TProgressStep {
    int64_t Position = 0;    // the new progress position, never above the maximum
    uint32_t Remaining = 0;  // seconds left at the current time per line
};

class TScanProgress {
public:
    explicit TScanProgress(TMonotonicClock clock = SteadyClockSeconds) : clock(std::move(clock)) {}

    // One tick with `lines` recorded lines. `position` and `maximum` are the progress
    // bar's; a position of 0 (every scan start resets it) starts a new measurement at
    // the next distinct line count. From the second distinct count on, `secPerLine`
    // becomes the time since the first one divided by the lines recorded since; until
    // then it keeps the estimate from the settings.
    TProgressStep Update(int64_t lines, int64_t position, int64_t maximum, double& secPerLine);

private:
    TMonotonicClock clock;
    double t0 = 0;
    int64_t n0 = 0;
};
