/*
 * Turns ticks into a clamped bar position and remaining seconds, timing lines from the first tick
 * after a reset.
 */
#include "scan/ScanProgress.h"

#include <algorithm>
#include <chrono>

#include "scan/ScanSettings.h"

double SteadyClockSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

TProgressStep TScanProgress::Update(int64_t lines, int64_t position, int64_t maximum,
                                    double& secPerLine) {
    // A reset at 5 lines with the clock at 10, then 15 lines at 30, gives 2 s per line; with
    // maximum 100, that leaves 170 seconds.
    if (lines != position) {
        if (position == 0) {
            t0 = clock();
            n0 = lines;
        } else if (lines > n0) {
            // The whole elapsed time: a scan may well run past a day.
            secPerLine = (clock() - t0) / double(lines - n0);
        }
    }
    TProgressStep step;
    step.Position = std::clamp<int64_t>(lines, 0, std::max<int64_t>(maximum, 0));
    step.Remaining = WholeSeconds(secPerLine * double(maximum - step.Position));
    return step;
}
