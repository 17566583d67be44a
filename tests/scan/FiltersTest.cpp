// The grid filters: normals, copying line sets, resampling recorded lines onto a grid
// and the triangles between grid lines, with the shapes each of them refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "scan/FiltersFor3D.h"
#include "support/MessageRecorder.h"

namespace {

using Lines = std::vector<std::vector<T3DPoint>>;

// Builds a counted line set from plain vectors, one push_back per point, so lines may have any
// length, including none.
T3DXYField Field(const Lines& lines) {
    T3DXYField out(int64_t(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const T3DPoint& p : lines[i]) out[int64_t(i)].push_back(p);
    return out;
}

// Turns a line set back into vectors, so whole grids compare with a single EXPECT_EQ and print on
// failure.
Lines Plain(const T3DXYField& field) {
    Lines out;
    for (const T3DXField& line : field) out.emplace_back(line.begin(), line.end());
    return out;
}

// N lines of M points at X = j, Y = i, Z = z(i, j).
template <typename Z>
T3DXYField UnitGrid(int n, int m, Z z) {
    Lines lines(n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) lines[i].push_back({float(j), float(i), z(i, j)});
    return Field(lines);
}

// The exact texts the filters report, compared with what MessageRecorder catches.
const QString NormalizeFailure = QStringLiteral("Ошибка нормализации данных");
const QString NoMemory = QStringLiteral("Не хватает памяти");

// The normal follows (p1 - p0) × (p2 - p0), scaled to unit length. For example, (30,0,0) ×
// (0,0,40) = (0,-1200,0) becomes (0,-1,0). The slope case gives (1,0,1) × (0,1,0) = (-1,0,1),
// scaled by 1/√2.
TEST(TriangleNormal, RightHandRuleAndDegenerateTriangles) {
    const struct {
        const char* name;
        T3DPoint p0, p1, p2;
        bool ok;
        T3DPoint normal;
    } cases[] = {
        {"counter-clockwise from +Z", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true, {0, 0, 1}},
        {"clockwise", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, true, {0, 0, -1}},
        {"long edges still unit", {10, 10, 5}, {40, 10, 5}, {10, 10, 45}, true, {0, -1, 0}},
        {"slope", {0, 0, 0}, {1, 0, 1}, {0, 1, 0}, true, {float(-M_SQRT1_2), 0, float(M_SQRT1_2)}},
        {"points on one line", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, false, {}},
        {"two equal points", {1, 2, 3}, {1, 2, 3}, {0, 0, 0}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset to 7s, so a refused triangle must be seen to leave the output as it was.
        T3DPoint n = {7, 7, 7};
        ASSERT_EQ(TriangleNormal(c.p0, c.p1, c.p2, n), c.ok);
        const T3DPoint expected = c.ok ? c.normal : T3DPoint{7, 7, 7};
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(n[i], expected[i], 1e-7) << i;
    }
}

// Each source is resampled, and the grid's triangles over all its lines counted, with
// the largest Z they are bounded by.
TEST(NormalizeLines, EdgeCases) {
    const std::vector<T3DPoint> row0 = {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}};
    const std::vector<T3DPoint> row1 = {{0, 1, 4}, {1, 1, 5}, {2, 1, 6}};
    // The middle point has no data. Every triangle that uses it must be dropped, and its Z must
    // not count as a bound.
    const Lines holed = {{{0, 0, 0}, {1, 0, 1}, {2, 0, 2}},
                         {{0, 1, 1}, {1, 1, NoDataZ}, {2, 1, 3}},
                         {{0, 2, 2}, {1, 2, 3}, {2, 2, 4}}};
    // Per the table, a two-line grid of 3 points gives 4 triangles. Lines recorded toward -Y come
    // back with the last one first, renumbered from Y = 0. A missing X at the end repeats the last
    // Z, and one at the start repeats the first Z. A refusal leaves the destination empty and
    // reports one message. A single line is accepted with nothing written.
    const struct {
        const char* name;
        Lines source;
        bool ok;
        Lines grid;
        QString message;
        std::size_t triangles;
        float maxZ;
    } cases[] = {
        {"a grid stays as it is", {row0, row1}, true, {row0, row1}, {}, 4, 6},
        {"second line recorded toward smaller X",
         {row0, {{2, 1, 6}, {1, 1, 5}, {0, 1, 4}}},
         true,
         {row0, row1},
         {},
         4,
         6},
        {"lines toward smaller Y come reversed, from Y = 0",
         {{{0, 0, 1}, {1, 0, 2}}, {{0, -1, 3}, {1, -1, 4}}, {{0, -2, 5}, {1, -2, 6}}},
         true,
         {{{0, 0, 5}, {1, 0, 6}}, {{0, 1, 3}, {1, 1, 4}}, {{0, 2, 1}, {1, 2, 2}}},
         {},
         4,
         6},
        {"a short line repeats its last Z",
         {row0, {{0, 1, 4}, {1, 1, 5}}},
         true,
         {row0, {{0, 1, 4}, {1, 1, 5}, {2, 1, 5}}},
         {},
         4,
         5},
        {"a line starting further on repeats its first Z",
         {row0, {{1, 1, 5}, {2, 1, 6}}},
         true,
         {row0, {{0, 1, 5}, {1, 1, 5}, {2, 1, 6}}},
         {},
         4,
         6},
        {"a point off the grid keeps its own X",
         {{{0.5f, 0, 1}, {1.5f, 0, 2}, {2.5f, 0, 3}}, row1},
         true,
         {{{0, 0, 1}, {1.5f, 0, 2}, {2.5f, 0, 3}}, row1},
         {},
         4,
         6},
        {"a missing point leaves out its six triangles and is no bound",
         holed,
         true,
         holed,
         {},
         2,
         4},
        {"one line: nothing to do", {row0}, true, {}, {}, 0, 0},
        {"first two points at one X",
         {{{0, 0, 1}, {0, 0, 2}, {1, 0, 3}}, row1},
         false,
         {},
         NormalizeFailure,
         0,
         0},
        {"first line of one point", {{{0, 0, 1}}, row1}, false, {}, NormalizeFailure, 0, 0},
        {"second line empty", {row0, {}}, false, {}, NormalizeFailure, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        T3DXYField dest;
        EXPECT_EQ(NormalizeLines(Field(c.source), dest), c.ok);
        EXPECT_EQ(Plain(dest), c.grid);
        EXPECT_EQ(messages.PlainMessages(),
                  c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_TRUE(messages.Warnings().isEmpty());
        // With fewer than two lines there is no line pair to triangulate.
        if (dest.size() < 2) continue;
        TMasTriangle t;
        T3DPoint lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
        ASSERT_TRUE(MakePairTriangles(dest, 0, dest.size() - 1, t, lo, hi));
        EXPECT_EQ(t.size(), c.triangles);
        EXPECT_EQ(hi[2], c.maxZ);
        // Index 0 of a triangle holds its normal, and indexes 1 to 3 hold its corners.
        for (const TTriangle& tri : t)
            for (int v = 1; v <= 3; ++v) EXPECT_NE(tri[v][2], NoDataZ);
    }
}

TEST(NormalizeLines, GridLargerThanMemoryIsRefusedAsAMemoryFailure) {
    // 2000 lines of 2e9 + 1 columns: the spacing of 0.001 over an X range of 2e6 mm.
    Lines lines(2000, std::vector<T3DPoint>{{0, 0, 0}});
    lines[0].push_back({0.001f, 0, 0});
    lines[1][0] = {2e6f, 1, 0};
    const T3DXYField source = Field(lines);
    MessageRecorder messages;
    // The destination starts as a 2 by 2 grid, to show that a refusal empties it.
    T3DXYField dest = UnitGrid(2, 2, [](int, int) { return 0.0f; });
    EXPECT_FALSE(NormalizeLines(source, dest));
    EXPECT_TRUE(dest.empty());
    EXPECT_EQ(messages.PlainMessages(), QStringList{NoMemory});
}

struct Recording {
    T3DXYField recorded;  // serpentine, as the intake appends lines
    Lines expected;       // the grid NormalizeLines must give
};

// A grid of exactly representable coordinates, recorded line by line with alternating
// X direction, starting toward +X or -X, and stepping toward +Y or -Y.
Recording Serpentine(std::mt19937& rng) {
    // Steps are powers of two, so every X and Y is exact in float and the grids can be compared
    // exactly.
    const float steps[] = {0.125f, 0.25f, 0.5f, 1.0f, 2.0f};
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int n = pick(2, 12), m = pick(2, 15);
    const float stepX = steps[pick(0, 4)], stepY = steps[pick(0, 4)];
    const float signX = pick(0, 1) ? 1.0f : -1.0f, signY = pick(0, 1) ? 1.0f : -1.0f;
    std::uniform_real_distribution<float> height(-50, 50);
    // Holds each recorded line ordered by increasing X. When the pass runs toward -X, point j goes
    // to index m - 1 - j.
    Lines byColumn(n, std::vector<T3DPoint>(m));  // recorded line i, ordered by X
    Lines recorded(n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < m; ++j) {
            // j counts along the pass; the pass runs from 0 in the direction signX.
            const float x = signX * float(j) * stepX;
            const T3DPoint p = {x, signY * float(i) * stepY, height(rng)};
            recorded[i].push_back(p);
            byColumn[i][signX > 0 ? j : m - 1 - j] = p;
        }
        // Odd lines are recorded back toward the start, as a serpentine scan makes them.
        if (i % 2 == 1) std::reverse(recorded[i].begin(), recorded[i].end());
    }
    Recording r;
    r.recorded = Field(recorded);
    for (int k = 0; k < n; ++k) {
        const int s = signY > 0 ? k : n - 1 - k;
        std::vector<T3DPoint> line;
        for (int c = 0; c < m; ++c)
            line.push_back({float(c) * stepX, float(k) * stepY, byColumn[s][c][2]});
        r.expected.push_back(line);
    }
    return r;
}

// The triangles of every line pair of a grid whose lines run toward +Y: all there,
// unit normals pointing up.
void ExpectUpwardSurface(const T3DXYField& grid) {
    // Each call with count 1 replaces the triangle list, so every pair must give 2 × (m - 1). The
    // bounds grow across the calls: lo X ends at the first point and hi Y at the last line.
    const int64_t n = grid.size(), m = grid[0].size();
    TMasTriangle triangles;
    T3DPoint lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
    for (int64_t i = 0; i + 1 < n; ++i) {
        ASSERT_TRUE(MakePairTriangles(grid, i, 1, triangles, lo, hi)) << "pair " << i;
        ASSERT_EQ(int64_t(triangles.size()), 2 * (m - 1));
        for (const TTriangle& t : triangles) {
            const T3DPoint& nv = t[0];
            EXPECT_NEAR(std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]), 1.0, 1e-6);
            // With lines toward +Y and points toward +X, the right-hand order of the cells makes
            // every normal point toward +Z.
            EXPECT_GT(nv[2], 0);
        }
    }
    EXPECT_EQ(lo[0], grid[0][0][0]);
    EXPECT_EQ(hi[1], grid[n - 1][0][1]);
}

TEST(NormalizeLines, SerpentineRecordingOfAGridGivesTheGridBack) {
    // A fixed seed makes the 200 random grids the same on every run.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const Recording r = Serpentine(rng);
        MessageRecorder messages;
        T3DXYField grid;
        ASSERT_TRUE(NormalizeLines(r.recorded, grid));
        ASSERT_EQ(Plain(grid), r.expected);
        EXPECT_TRUE(messages.Entries().isEmpty());
        ExpectUpwardSurface(grid);
    }
}

TEST(NormalizeLines, ScanWithAnUnevenStepGivesAnEvenGrid) {
    // X as the intake makes it: a running double position rounded to float each point,
    // with steps of 0.3 mm that no float holds exactly.
    const double stepX = 0.3, stepY = 0.3;
    const int n = 40, m = 334;
    T3DXYField recorded(n);
    double curX = 0;
    for (int i = 0; i < n; ++i) {
        const double d = i % 2 == 0 ? 1 : -1;
        for (int k = 0; k < m; ++k) {
            // After 333 steps of 0.3, the double position is near 99.9, and its float rounding
            // differs from point to point. The grid must still come out evenly spaced.
            recorded[i].push_back({float(curX), float(i * stepY), float(std::sin(curX) + i)});
            curX += d * stepX;
        }
        // Undoes the last step, so the next pass starts at the X where this one ended, as the turn
        // of a serpentine does.
        curX -= d * stepX;
    }
    T3DXYField grid;
    ASSERT_TRUE(NormalizeLines(recorded, grid));
    ASSERT_EQ(grid.size(), n);
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(grid[i].size(), m);
        for (int j = 0; j < m; ++j) {
            EXPECT_NEAR(grid[i][j][0], j * stepX, 1e-4);
            EXPECT_NEAR(grid[i][j][1], i * stepY, 1e-5);
            // Odd lines were recorded toward -X, so grid column j takes its Z, bit for bit, from
            // recorded point m - 1 - j.
            const int64_t source = i % 2 == 0 ? j : m - 1 - j;
            EXPECT_EQ(grid[i][j][2], recorded[i][source][2]) << i << " " << j;
        }
    }
    ExpectUpwardSurface(grid);
}

TEST(MakePairTriangles, TrianglesAndBounds) {
    const T3DXYField flat = UnitGrid(2, 3, [](int, int) { return 0.0f; });
    TMasTriangle t;
    T3DPoint lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
    // A flat 2 by 3 grid has 2 cells of 2 triangles each. The bounds grow from their extreme
    // starting values to the grid's corners, (0,0,0) and (2,1,0).
    ASSERT_TRUE(MakePairTriangles(flat, 0, 1, t, lo, hi));
    ASSERT_EQ(t.size(), 4u);
    // Cell (0,0): (b, a', a) then (b, b', a').
    const TTriangle first = {T3DPoint{0, 0, 1}, T3DPoint{1, 0, 0}, T3DPoint{0, 1, 0},
                             T3DPoint{0, 0, 0}};
    const TTriangle second = {T3DPoint{0, 0, 1}, T3DPoint{1, 0, 0}, T3DPoint{1, 1, 0},
                              T3DPoint{0, 1, 0}};
    EXPECT_EQ(t[0], first);
    EXPECT_EQ(t[1], second);
    EXPECT_EQ(lo, (T3DPoint{0, 0, 0}));
    EXPECT_EQ(hi, (T3DPoint{2, 1, 0}));

    // Bounds only ever widen.
    T3DPoint wideLo = {-5, -5, -5}, wideHi = {5, 5, 5};
    // Starting bounds wider than the grid stay as they are.
    ASSERT_TRUE(MakePairTriangles(flat, 0, 1, t, wideLo, wideHi));
    EXPECT_EQ(wideLo, (T3DPoint{-5, -5, -5}));
    EXPECT_EQ(wideHi, (T3DPoint{5, 5, 5}));
}

TEST(MakePairTriangles, RefusedShapesTouchNothing) {
    const T3DXYField grid = UnitGrid(3, 3, [](int, int) { return 1.0f; });
    const T3DXYField shorterNext =
        Field({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 0}, {1, 1, 0}}});
    T3DXYField flatLine = UnitGrid(2, 3, [](int, int) { return 0.0f; });
    // With both lines at Y = 0 every triangle is degenerate, and the whole call is refused rather
    // than skipping them.
    for (T3DPoint& p : flatLine[1]) p[1] = 0;  // both lines at Y = 0: every triangle flat
    const struct {
        const char* name;
        const T3DXYField& lines;
        int64_t first, count;
    } cases[] = {
        {"range past the last line", grid, 1, 2}, {"range starting past the end", grid, 3, 0},
        {"negative first line", grid, -1, 1},     {"negative count", grid, 0, -1},
        {"next line shorter", shorterNext, 0, 1}, {"degenerate triangles", flatLine, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        // The list starts with 3 entries, so a refusal is seen to clear it. The bounds and the
        // message log must stay untouched.
        TMasTriangle t(3);
        T3DPoint lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
        EXPECT_FALSE(MakePairTriangles(c.lines, c.first, c.count, t, lo, hi));
        EXPECT_TRUE(t.empty());
        EXPECT_EQ(lo, (T3DPoint{1e9f, 1e9f, 1e9f}));
        EXPECT_EQ(hi, (T3DPoint{-1e9f, -1e9f, -1e9f}));
        EXPECT_TRUE(messages.Entries().isEmpty());
    }
}

TEST(CopyLines, CopiesIntoOwnStorage) {
    const T3DXYField source = UnitGrid(3, 4, [](int i, int j) { return float(10 * i + j); });
    T3DXYField dest;
    ASSERT_TRUE(CopyLines(source, dest));
    EXPECT_EQ(Plain(dest), Plain(source));
    // A write into the copy must not reach the source, so the destination rows are storage of its
    // own.
    dest[1][2][2] = -1;
    EXPECT_EQ(source[1][2][2], 12.0f);

    // A destination sharing its blocks with another set leaves that set alone.
    T3DXYField sharing = source;
    const T3DXYField other = UnitGrid(3, 4, [](int, int) { return 7.0f; });
    ASSERT_TRUE(CopyLines(other, sharing));
    EXPECT_EQ(Plain(sharing), Plain(other));
    EXPECT_EQ(source[2][3][2], 23.0f);

    // A larger destination keeps its shape and what lies outside the source.
    T3DXYField larger = UnitGrid(4, 5, [](int, int) { return -3.0f; });
    ASSERT_TRUE(CopyLines(source, larger));
    EXPECT_EQ(larger.size(), 4);
    EXPECT_EQ(larger[0].size(), 5);
    EXPECT_EQ(larger[2][3][2], 23.0f);
    EXPECT_EQ(larger[2][4][2], -3.0f);
    EXPECT_EQ(larger[3][0][2], -3.0f);
}

TEST(CopyLines, RefusedShapesTouchNothing) {
    const T3DXYField source = UnitGrid(3, 4, [](int, int) { return 1.0f; });
    const T3DXYField empty;
    const T3DXYField firstLineEmpty = Field({{}, {{0, 1, 0}}});
    const T3DXYField raggedSource = Field({{{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}}});
    const struct {
        const char* name;
        const T3DXYField& source;
        T3DXYField dest;
    } cases[] = {
        {"empty source", empty, UnitGrid(2, 2, [](int, int) { return 5.0f; })},
        {"first source line empty", firstLineEmpty, UnitGrid(2, 2, [](int, int) { return 5.0f; })},
        {"source line shorter than the first", raggedSource, {}},
        {"destination with fewer lines", source, UnitGrid(2, 4, [](int, int) { return 5.0f; })},
        {"destination lines shorter", source, UnitGrid(3, 3, [](int, int) { return 5.0f; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        // Copy gives the destination blocks of its own, so what CopyLines writes cannot reach the
        // case table's grid and would show against `before`.
        T3DXYField dest = c.dest.Copy();
        const Lines before = Plain(dest);
        EXPECT_FALSE(CopyLines(c.source, dest));
        EXPECT_EQ(Plain(dest), before);
        EXPECT_TRUE(messages.Entries().isEmpty());
    }
}

}  // namespace
