#include "scan/FiltersFor3D.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "core/Global.h"
#include "core/Messages.h"
#include "scan/ScanMath.h"

namespace {

const QString& NoMemoryText() { return MsgText[0]; }
const QString& NormalizeFailureText() { return MsgText[16]; }
const QString& MemoryErrorText() { return MsgText[17]; }

// A grid larger than the machine's memory would not fail its allocation under Linux's
// overcommit but end the process when it is filled: refuse it as a memory failure.
bool FitsInMemory(int64_t lines, int64_t columns) {
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return true;
    const double bytes = double(lines) * double(columns) * double(sizeof(T3DPoint));
    return bytes < double(pages) * double(pageSize);
}

// Before writing through operator[]: the outer list and lines 0 .. n-1 become this
// set's own blocks, so a set that shares blocks with another never changes it.
void OwnLines(T3DXYField& set, int64_t n) {
    set.SetLength(set.size());
    for (int64_t i = 0; i < n; ++i) set[i].SetLength(set[i].size());
}

bool Missing(const T3DPoint& p) { return p[2] == NoDataZ; }

}  // namespace

bool TriangleNormal(const T3DPoint& p0, const T3DPoint& p1, const T3DPoint& p2, T3DPoint& normal) {
    const double ux = double(p1[0]) - p0[0], uy = double(p1[1]) - p0[1], uz = double(p1[2]) - p0[2];
    const double vx = double(p2[0]) - p0[0], vy = double(p2[1]) - p0[1], vz = double(p2[2]) - p0[2];
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0) || !std::isfinite(length)) return false;
    normal = {float(nx / length), float(ny / length), float(nz / length)};
    return true;
}

bool CopyLines(const T3DXYField& source, T3DXYField& dest) {
    if (source.empty() || source[0].empty()) return false;
    const int64_t n = source.size(), m = source[0].size();
    for (int64_t i = 0; i < n; ++i)
        if (source[i].size() < m) return false;
    if (!dest.empty()) {
        if (dest.size() < n) return false;
        for (int64_t i = 0; i < n; ++i)
            if (dest[i].size() < m) return false;
    }
    try {
        if (dest.empty()) {
            T3DXYField fresh(n);
            for (int64_t i = 0; i < n; ++i) fresh[i].SetLength(m);
            dest = std::move(fresh);
        } else {
            OwnLines(dest, n);
        }
    } catch (const std::bad_alloc&) {
        ShowPlainMessage(NoMemoryText());
        return false;
    }
    // memmove: a set copied onto itself is its own source.
    for (int64_t i = 0; i < n; ++i)
        std::memmove(dest[i].data(), source[i].data(), std::size_t(m) * sizeof(T3DPoint));
    return true;
}

bool NormalizeLines(const T3DXYField& source, T3DXYField& dest) {
    const int64_t n = source.size();
    if (n < 2) return true;
    auto failed = [] {
        ShowPlainMessage(NormalizeFailureText());
        return false;
    };
    // The spacing comes from the first line's first two points, the Y step from the
    // first points of the first two lines; every line needs a point to give a column.
    if (source[0].size() < 2) return failed();
    double minX = 99999999.0, maxX = -99999999.0, minY = 99999999.0, maxY = -99999999.0;
    for (const T3DXField& line : source) {
        if (line.empty()) return failed();
        for (const T3DPoint& p : line) {
            if (p[0] < minX) minX = p[0];
            if (p[0] > maxX) maxX = p[0];
            if (p[1] < minY) minY = p[1];
            if (p[1] > maxY) maxY = p[1];
        }
    }
    const double dX = std::abs(double(source[0][1][0]) - double(source[0][0][0]));
    const double dY = double(source[1][0][1]) - double(source[0][0][1]);
    const double steps = RoundHalfEven((maxX - minX) / dX);
    if (!(dX > 0) || !std::isfinite(dY) || !(steps >= 0) ||
        steps >= double(std::numeric_limits<int32_t>::max()))
        return failed();
    const int64_t m = int64_t(steps) + 1;

    dest.Clear();
    try {
        if (!FitsInMemory(n, m)) throw std::bad_alloc();
        T3DXYField grid(n);
        for (int64_t k = 0; k < n; ++k) grid[k].SetLength(m);
        dest = std::move(grid);
    } catch (const std::bad_alloc&) {
        ShowPlainMessage(NoMemoryText());
        return false;
    }

    const bool reversed = source[0][0][1] > source[1][0][1];
    for (int64_t k = 0; k < n; ++k) {
        const int64_t s = reversed ? n - 1 - k : k;
        const T3DXField& line = source[s];
        const int64_t last = line.size() - 1;
        // The cursor walks the line from its smallest X, one point per column at most.
        const bool descending = line[0][0] > line[last][0];
        const int64_t step = descending ? -1 : 1;
        const int64_t end = descending ? 0 : last;
        int64_t c = descending ? last : 0;
        const float yOut = float(double(s) * dY - minY);
        T3DPoint* out = dest[k].data();
        for (int64_t j = 0; j < m; ++j) {
            float g = float(minX + double(j) * dX);
            if (line[c][0] < g && c != end) {
                c += step;
                g = line[c][0];
            }
            out[j] = {float(double(g) - minX), yOut, line[c][2]};
        }
    }
    return true;
}

bool MakePairTriangles(const T3DXYField& lines, int64_t first, int64_t count,
                       TMasTriangle& triangles, T3DPoint& minimum, T3DPoint& maximum) {
    triangles.clear();
    if (first < 0 || count < 0 || first > lines.size() - 1 - count) return false;
    int64_t room = 0;
    for (int64_t r = first; r < first + count; ++r) {
        // The next line is read at every index of this one.
        if (lines[r].size() > lines[r + 1].size()) return false;
        room += 2 * std::max<int64_t>(lines[r].size() - 1, 0);
    }
    try {
        triangles.reserve(std::size_t(room));
    } catch (const std::bad_alloc&) {
        triangles = TMasTriangle();
        ShowPlainMessage(MemoryErrorText());
        return false;
    } catch (const std::length_error&) {
        triangles = TMasTriangle();
        ShowPlainMessage(MemoryErrorText());
        return false;
    }

    // A cell (a, b over a2, b2) gives (b, a2, a) and (b, b2, a2): both counter-clockwise
    // seen from +Z when lines run toward larger X and the next line lies at larger Y.
    auto add = [&triangles](const T3DPoint& p0, const T3DPoint& p1, const T3DPoint& p2) {
        TTriangle t;
        if (!TriangleNormal(p0, p1, p2, t[0])) return false;
        t[1] = p0, t[2] = p1, t[3] = p2;
        triangles.push_back(t);
        return true;
    };
    for (int64_t r = first; r < first + count; ++r) {
        const T3DPoint* A = lines[r].data();
        const T3DPoint* B = lines[r + 1].data();
        const int64_t m = lines[r].size();
        for (int64_t j = 0; j + 1 < m; ++j) {
            const T3DPoint &a = A[j], &b = A[j + 1], &a2 = B[j], &b2 = B[j + 1];
            const bool ok = (Missing(b) || Missing(a2) || Missing(a) || add(b, a2, a)) &&
                            (Missing(b) || Missing(b2) || Missing(a2) || add(b, b2, a2));
            if (!ok) {
                triangles.clear();
                return false;
            }
        }
    }

    double low[3] = {999999999.0, 999999999.0, 999999999.0};
    double high[3] = {-999999999.0, -999999999.0, -999999999.0};
    for (int64_t r = first; r <= first + count; ++r)
        for (const T3DPoint& p : lines[r]) {
            if (Missing(p)) continue;
            for (int i = 0; i < 3; ++i) {
                if (p[i] < low[i]) low[i] = p[i];
                if (p[i] > high[i]) high[i] = p[i];
            }
        }
    for (int i = 0; i < 3; ++i) {
        if (float(low[i]) < minimum[i]) minimum[i] = float(low[i]);
        if (float(high[i]) > maximum[i]) maximum[i] = float(high[i]);
    }
    return true;
}
