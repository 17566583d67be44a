// The grid filters on a scan of 2000 lines of 2000 points recorded in serpentine order
// (4 M points): NormalizeLines onto the grid, then MakePairTriangles over all line pairs
// (8 M triangles), once pair by pair with one reused list as the model build does and
// once in a single call. Prints the best of several runs per million points/triangles,
// whether any list grew inside the loops, and the process's peak memory (VmHWM).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "scan/FiltersFor3D.h"

namespace {

constexpr int Lines = 2000, Points = 2000, Runs = 5;
constexpr double StepX = 0.3, StepY = 0.3;

double CpuNow() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Wall clock and this thread's CPU time, the best of several runs each: on a shared
// machine the CPU figure shows what the code costs when other processes take turns.
struct Timing {
    double wall = 1e300, cpu = 1e300;
};

Timing Best(const std::function<void()>& f) {
    Timing best;
    for (int i = 0; i < Runs; ++i) {
        const double c0 = CpuNow();
        const auto t0 = std::chrono::steady_clock::now();
        f();
        best.wall =
            std::min(best.wall,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        best.cpu = std::min(best.cpu, CpuNow() - c0);
    }
    return best;
}

double PeakMB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    double kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(f);
    return kb / 1024.0;
}

// As the intake records: a running X position rounded to float at every point, passes
// alternating in direction, one Y per line.
T3DXYField SerpentineScan() {
    T3DXYField lines(Lines);
    double x = 0;
    for (int i = 0; i < Lines; ++i) {
        const double d = i % 2 == 0 ? 1 : -1;
        T3DXField& line = lines[i];
        line.SetLength(Points);
        for (int k = 0; k < Points; ++k) {
            const float z =
                float(5 * std::sin(x * 0.02) * std::cos(i * 0.015) + 0.1 * std::sin(x + i));
            line[k] = {float(x), float(i * StepY), z};
            x += d * StepX;
        }
        x -= d * StepX;
    }
    return lines;
}

}  // namespace

int main() {
    const T3DXYField scan = SerpentineScan();
    std::printf("scan: %d lines x %d points, serpentine; peak after recording %.0f MB\n", Lines,
                Points, PeakMB());

    T3DXYField grid;
    const Timing normalize = Best([&] {
        grid.Clear();
        if (!NormalizeLines(scan, grid)) std::exit(1);
    });
    const double points = double(Lines) * Points / 1e6;
    std::printf(
        "NormalizeLines: %.1f ms (CPU %.1f ms), per million points %.1f ms (CPU %.1f ms); "
        "peak %.0f MB\n",
        normalize.wall * 1e3, normalize.cpu * 1e3, normalize.wall * 1e3 / points,
        normalize.cpu * 1e3 / points, PeakMB());

    const double triangleCount = 2.0 * (Lines - 1) * (Points - 1);
    const double millions = triangleCount / 1e6;
    TMasTriangle triangles;
    int64_t made = 0, grown = 0;
    const Timing pairs = Best([&] {
        T3DPoint lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
        made = 0;
        for (int64_t i = 0; i + 1 < grid.size(); ++i) {
            const TTriangle* before = triangles.data();
            if (!MakePairTriangles(grid, i, 1, triangles, lo, hi)) std::exit(2);
            if (i > 0 && triangles.data() != before) ++grown;
            made += int64_t(triangles.size());
        }
    });
    std::printf(
        "MakePairTriangles pair by pair: %.1f ms (CPU %.1f ms) for %lld triangles, per "
        "million %.1f ms (CPU %.1f ms); list grew %lld times after the first pair; peak "
        "%.0f MB\n",
        pairs.wall * 1e3, pairs.cpu * 1e3, (long long)made, pairs.wall * 1e3 / millions,
        pairs.cpu * 1e3 / millions, (long long)grown, PeakMB());
    std::printf("both together (pair by pair): %.1f ms (CPU %.1f ms)\n",
                (normalize.wall + pairs.wall) * 1e3, (normalize.cpu + pairs.cpu) * 1e3);

    TMasTriangle all;
    const Timing whole = Best([&] {
        T3DPoint lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
        if (!MakePairTriangles(grid, 0, grid.size() - 1, all, lo, hi)) std::exit(3);
    });
    std::printf(
        "MakePairTriangles in one call: %.1f ms (CPU %.1f ms) for %zu triangles, per "
        "million %.1f ms (CPU %.1f ms); peak %.0f MB\n",
        whole.wall * 1e3, whole.cpu * 1e3, all.size(), whole.wall * 1e3 / millions,
        whole.cpu * 1e3 / millions, PeakMB());
    return made == int64_t(triangleCount) ? 0 : 4;
}
