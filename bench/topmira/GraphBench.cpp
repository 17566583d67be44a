// Each figure is taken in a child process of its own, so that its peak memory (VmHWM)
// is its own.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

#include "surface_plugin/graph/AnalyzerLogic.h"
#include "surface_plugin/graph/PairSort.h"
#include "topmira/GridMaker.h"

namespace {

// Runs f once and returns the wall time in seconds from the steady clock, so clock adjustments
// during a figure cannot skew it.
double Seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Reads this process's VmHWM line from /proc/self/status and turns its kB figure into MiB. A
// status file that cannot be opened gives -1. A status file without the line leaves kb at -1, so
// the result is -1/1024, about -0.001.
double VmHWM_MB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    double kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(f);
    return kb / 1024.0;
}

// Stdout is flushed before fork so text still buffered in the parent is not copied into the child
// and printed twice. The child flushes itself because _exit skips the stdio flush. The parent
// waits, so figures run one at a time and print in order.
void InChild(const std::function<void()>& f) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        f();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

// 1000 lines of 1000 pairs: in scan order (X ascending), or shuffled with repeated X.
std::vector<TReal1TXZArray> Lines(bool shuffled) {
    // A fixed seed gives the same lines, and so comparable timings, on every run.
    std::mt19937 rng(7);
    std::vector<TReal1TXZArray> lines(1000);
    for (TReal1TXZArray& line : lines) {
        for (int j = 0; j < 1000; ++j)
            line.push_back({shuffled ? double(rng() % 700) * 0.1 : j * 0.1, double(rng() % 5000) * 0.01});
        if (shuffled) std::shuffle(line.begin(), line.end(), rng);
    }
    return lines;
}

void SortFigures() {
    for (bool shuffled : {false, true}) {
        const auto lines = Lines(shuffled);
        std::size_t kept = 0;
        const double fast = Seconds([&] {
            for (const auto& l : lines) kept += SortLinePairs(l).size();
        });
        const double plain = Seconds([&] {
            for (const auto& l : lines) kept += SortLinePairsExchange(l).size();
        });
        TSeries3DModel series;
        series.SetVisible(false);
        // AddLine is timed on a series made invisible just above, feeding it the same lines.
        const double add = Seconds([&] {
            for (std::size_t i = 0; i < lines.size(); ++i) series.AddLine(double(i), lines[i]);
        });
        // The factor is exchange time over fast time: 2.0 s against 0.5 s prints x4.
        std::printf("sort 1000 lines x 1000 pairs (%s): fast %.3f s, exchange %.3f s (x%.0f); "
                    "AddLine to a hidden series %.3f s\n",
                    shuffled ? "shuffled, repeated X" : "scan order", fast, plain, plain / fast, add);
    }
}

// Every host callback does nothing, so Build runs with no progress display, message pumping or
// redraw in the timed span.
class NullHost : public TAnalyzerHost {
public:
    void SetProgressMax(int) override {}
    void SetProgressPosition(int) override {}
    void SetProgressVisible(bool) override {}
    void ProcessMessages() override {}
    void CloseWindow() override {}
    void SetPosDepth(float) override {}
    void DrawAll() override {}
};

// What TypeD 1 does with a 1000 x 1000 scan (0.1 mm steps), up to the mesh.
void FillFigure(const char* name, TTypeInterpolation kind) {
    const T3DXYField grid = topmira_test::MakeGrid(
        1000, 1000,
        [](float x, float y) {
            // A smooth surface of amplitude 5 with a small, fast ripple of 0.02 on top, sampled
            // every 0.1 in X and Y.
            return float(5 * std::sin(x / 9) * std::cos(y / 13) + 0.02 * std::sin(x * 37 + y * 11));
        },
        0.1f, 0.1f);
    // Taken after the grid exists and before the series and analyzer, so the second memory figure
    // shows what the grid alone costs.
    const double before = VmHWM_MB();
    TSeries3DModel series;
    ApplyAnalyzerFormValues(series);
    // The form's values are applied first, and then both axes get the interpolation being
    // measured.
    series.InterpolationTypeX = series.InterpolationTypeY = kind;
    NullHost host;
    TAnalyzerLogic logic(series, host);
    const double t = Seconds([&] { logic.Build(&grid, true); });
    std::printf("TypeD 1, 1000 x 1000 grid, %s: %.3f s to the mesh; output %d x %d, %u vertices, "
                "%u quads; peak memory %.0f MB (%.0f MB with the grid alone)\n",
                name, t, series.ODat.CountElemY + 1, series.ODat.CountElemX + 1, series.Mesh.CountVert,
                series.Mesh.CountFace, VmHWM_MB(), before);
}

}  // namespace

int main() {
    InChild(SortFigures);
    InChild([] { FillFigure("form settings (tiNone)", tiNone); });
    InChild([] { FillFigure("Akima along and across (K 5, 80 columns)", tiAkima); });
    return 0;
}
