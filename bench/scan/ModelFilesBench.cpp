// Binary STL of 2 M triangles (a 1001 x 1001 grid): the write from the model's triangle
// lists (one per line pair, as the processed object holds them) against `cp` of the
// written file, and the read into batches of 5000 against admesh reading the same file
// (`admesh -c`: read and report, no checks; and `admesh -e`: with the exact edge check).
// The .srs write and read of the grid are timed too. All in one run of the program, so
// every figure sees the same machine and page cache.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "scan/FiltersFor3D.h"
#include "scan/ModelFiles.h"
#include "scan/StlFile.h"

namespace {

constexpr int GridSide = 1001, Runs = 7;

double CpuSeconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        total += double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                 double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    }
    return total;
}

// Wall clock and CPU time (user and system, this process and the programs it ran), the
// best of its runs each: on a machine shared with other builds the CPU figure shows
// what the work costs when the wall clock also counts waiting for a core.
struct Timing {
    double wall = 1e300, cpu = 1e300;
    bool failed = false;
    void Measure(const std::function<bool()>& run) {
        const double c0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        failed = failed || !run();
        wall = std::min(wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        cpu = std::min(cpu, CpuSeconds() - c0);
    }
};

bool Shell(const QByteArray& command) { return std::system(command.constData()) == 0; }

QByteArray Quoted(const QString& path) { return "'" + QFile::encodeName(path) + "'"; }

void Line(const char* what, const Timing& t, double triangles) {
    if (t.failed) {
        std::printf("%-38s FAILED\n", what);
        return;
    }
    std::printf("%-38s %7.1f ms %6.2f M facets/s | CPU %7.1f ms %6.2f M facets/s\n", what,
                t.wall * 1e3, triangles / t.wall / 1e6, t.cpu * 1e3, triangles / t.cpu / 1e6);
}

void Ratio(const char* what, const Timing& ours, const Timing& theirs) {
    std::printf("%-38s wall %.2f, CPU %.2f\n", what, theirs.wall / ours.wall, theirs.cpu / ours.cpu);
}

}  // namespace

int main() {
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/sondrel-modelfiles-bench-XXXXXX"));
    if (!dir.isValid()) return 1;
    const QString stl = dir.filePath(QStringLiteral("model.stl"));
    const QString copy = dir.filePath(QStringLiteral("copy.stl"));
    const QString srs = dir.filePath(QStringLiteral("model.srs"));

    T3DXYField grid(GridSide);
    for (int i = 0; i < GridSide; ++i) {
        grid[i].SetLength(GridSide);
        for (int j = 0; j < GridSide; ++j)
            grid[i][j] = {float(j) * 0.3f, float(i) * 0.3f, float((i * 7 + j * 13) % 101) * 0.01f};
    }
    std::vector<TMasTriangle> pairs(GridSide - 1);
    std::vector<const TMasTriangle*> parts;
    T3DPoint low = {1e9f, 1e9f, 1e9f}, high = {-1e9f, -1e9f, -1e9f};
    for (int i = 0; i + 1 < GridSide; ++i) {
        if (!MakePairTriangles(grid, i, 1, pairs[i], low, high)) return 1;
        parts.push_back(&pairs[i]);
    }
    const double triangles = 2.0 * (GridSide - 1) * (GridSide - 1);

    // The rounds interleave the contenders, so a burst of load elsewhere hits all of them.
    Timing write, fromGrid, cp, read, admeshRead, admeshExact, srsWrite, srsRead;
    std::vector<TMasTriangle> elements;
    elements.reserve(GridSide);
    const QByteArray quiet = " " + Quoted(stl) + " > /dev/null";
    T3DXYField back;
    for (int round = 0; round < Runs; ++round) {
        fromGrid.Measure([&] { return WriteStlFromGrid(stl, grid) == TModelFileStatus::Ok; });
        write.Measure([&] { return WriteStl(stl, parts) == TModelFileStatus::Ok; });
        cp.Measure([&] { return Shell("cp " + Quoted(stl) + " " + Quoted(copy)); });
        read.Measure([&] {
            elements.clear();
            bool warned = true;
            const TStlReadResult r = ReadStl(
                stl,
                [&](const TMasTriangle& batch, const TStlBounds&) {
                    elements.push_back(batch);
                    return true;
                },
                warned);
            return r.Status == TModelFileStatus::Ok && r.Triangles == int64_t(triangles);
        });
        admeshRead.Measure([&] { return Shell("admesh -c" + quiet); });
        if (round < 3) admeshExact.Measure([&] { return Shell("admesh -e" + quiet); });
        srsWrite.Measure([&] { return WriteSrs(srs, grid) == TModelFileStatus::Ok; });
        srsRead.Measure([&] {
            back = T3DXYField();
            return ReadSrs(srs, back) == TModelFileStatus::Ok && back.size() == GridSide;
        });
    }

    std::printf("STL of %.0f triangles, %.1f MB; best of %d rounds\n", triangles,
                double(QFileInfo(stl).size()) / 1e6, Runs);
    Line("write (triangle lists)", write, triangles);
    Line("write (from the grid)", fromGrid, triangles);
    Line("cp of the file", cp, triangles);
    Line("read (batches of 5000, kept)", read, triangles);
    Line("admesh -c (read, no checks)", admeshRead, triangles);
    Line("admesh -e (read, exact edge check)", admeshExact, triangles);
    Ratio("write speed / cp speed:", write, cp);
    Ratio("read speed / admesh -c speed:", read, admeshRead);
    Ratio("read speed / admesh -e speed:", read, admeshExact);
    const double points = double(GridSide) * GridSide;
    std::printf(".srs of %.0f points, %.1f MB: write %.1f ms (CPU %.1f), read %.1f ms (CPU %.1f)\n",
                points, double(QFileInfo(srs).size()) / 1e6, srsWrite.wall * 1e3, srsWrite.cpu * 1e3,
                srsRead.wall * 1e3, srsRead.cpu * 1e3);
    return 0;
}
