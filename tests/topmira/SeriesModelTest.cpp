/*
 * Checks TSeries3DModel's input lines in IDat, added with AddLine, against the grid it resamples
 * from them in ODat, with its X and Y ranges and mesh. Lines are splined along X at
 * InterpolationColX columns, then across lines with InterpolationKLenght rows per gap, and results
 * are compared with the Splines functions called directly. Tests also cover refused and failing
 * lines, clamping, partial rebuilds when a visible series gains or loses a line, and Clear.
 * FillSeries and Surface give repeatable, uneven input.
 */
#include "surface_plugin/graph/Series3DModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "surface_plugin/graph/Splines.h"

namespace {

TReal1TXZArray Line(const std::vector<double>& xs, const std::function<double(double)>& f) {
    TReal1TXZArray line;
    for (double x : xs) line.push_back({x, f(x)});
    return line;
}

double Surface(double x, double y) { return std::sin(0.7 * x) * 3 + std::cos(0.45 * y) * 2 + 0.1 * x * y; }

// A series of `lines` lines at y = 0, 1.5, 3, ... over `points` X from 0 to points - 1,
// uneven inside unless `even`.
void FillSeries(TSeries3DModel& s, int lines, int points, bool even = false) {
    for (int i = 0; i < lines; ++i) {
        const double y = 1.5 * i;
        std::vector<double> xs;
        // Inner X shift by up to 0.2 with a sine of column plus line, so lines differ; the ends
        // are then pinned so every line spans 0 to points - 1.
        for (int j = 0; j < points; ++j) xs.push_back(j + (even ? 0 : 0.2 * std::sin(j + i)));
        xs.front() = 0;
        xs.back() = points - 1;
        // AddLine returns the new line's index, so line i must come back as i.
        ASSERT_EQ(s.AddLine(y, Line(xs, [&](double x) { return Surface(x, y); })), i);
    }
}

void ExpectGridsNear(const TDataOutSer& a, const TDataOutSer& b) {
    ASSERT_EQ(a.CountElemY, b.CountElemY);
    ASSERT_EQ(a.CountElemX, b.CountElemX);
    // The CountElem values are last indices, hence the <=.
    for (int r = 0; r <= a.CountElemY; ++r)
        for (int c = 0; c <= a.CountElemX; ++c)
            ASSERT_NEAR(a.MasZ[r][c], b.MasZ[r][c], 1e-9) << "row " << r << " column " << c;
}

TEST(SeriesModel, RefusedLinesLeaveTheSeriesAsItWas) {
    TSeries3DModel s;
    ASSERT_EQ(s.AddLine(0, Line({0, 1, 2}, [](double x) { return x; })), 0);
    ASSERT_EQ(s.AddLine(1, Line({0, 1, 2}, [](double x) { return 2 * x; })), 1);
    // Snapshot to show that a refused line leaves ODat untouched.
    const TDataOutSer before = s.ODat;
    struct Refused {
        const char* Name;
        double Y;
        TReal1TXZArray Pairs;
    } cases[] = {
        {"same Y as the last line", 1, Line({0, 1}, [](double) { return 9; })},
        {"below the last line", 0.5, Line({0, 1}, [](double) { return 9; })},
        {"NaN Y", std::nan(""), Line({0, 1}, [](double) { return 9; })},
        {"no pairs", 2, {}},
    };
    for (const Refused& c : cases) {
        // A refused line returns -1: Y must be a number above the last line's Y, and a line needs
        // at least one pair.
        EXPECT_EQ(s.AddLine(c.Y, c.Pairs), -1) << c.Name;
        EXPECT_EQ(s.IDat.CountElemY, 1) << c.Name;
        EXPECT_EQ(s.IDat.MasY, (TReal1DArray{0, 1})) << c.Name;
        // Z max 4 comes from the second line, z = 2x at x 2.
        EXPECT_EQ(s.IDat.MinMaxValZ.Max, 4) << c.Name;
        EXPECT_EQ(s.ODat.MasZ, before.MasZ) << c.Name;
    }
    // After the refusals, a line above the last Y is still accepted as index 2.
    EXPECT_EQ(s.AddLine(2, Line({0, 1}, [](double) { return 9; })), 2);
}

TEST(SeriesModel, StoresSortedLinesAndWidensRanges) {
    TSeries3DModel s;
    // Stored sorted by X, with the repeated X keeping its larger Z.
    s.AddLine(5, {{1, 5}, {1, 7}, {0, 2}});
    EXPECT_EQ(s.IDat.MasXZ[0], (TReal1TXZArray{{0, 2}, {1, 7}}));
    s.AddLine(7, {{3, -1}, {-1, 4}});
    EXPECT_EQ(s.MinMaxValX.Min, -1);
    EXPECT_EQ(s.MinMaxValX.Max, 3);
    EXPECT_EQ(s.MinMaxValX.Diff, 4);
    EXPECT_EQ(s.MinMaxValY.Min, 5);
    // The Y range is 5 to 7 from the two lines; Diff is Max - Min.
    EXPECT_EQ(s.MinMaxValY.Diff, 2);
    EXPECT_EQ(s.IDat.MinMaxValZ.Min, -1);
    EXPECT_EQ(s.IDat.MinMaxValZ.Max, 7);
}

struct SizeCase {
    const char* Name;
    TTypeInterpolation TypeX, TypeY;
    int K, ColX, Lines, Points;
    int Rows, Columns;
};

TEST(SeriesModel, OutputRowAndColumnCounts) {
    const SizeCase cases[] = {
        {"no interpolation", tiNone, tiNone, 5, 80, 3, 4, 3, 4},
        {"Akima across, K 5", tiNone, tiAkima, 5, 80, 3, 4, 11, 4},
        {"Akima along, 80 intervals", tiAkima, tiNone, 5, 80, 3, 4, 3, 81},
        {"cubic across, Hermite along", tiHermit, tiBicubic, 4, 10, 6, 7, 21, 11},
        {"K 1 across", tiAkima, tiHermit, 1, 3, 4, 5, 4, 4},
        {"K 0 counts as 1", tiNone, tiHermit, 0, 3, 4, 5, 4, 5},
    };
    // Rows are (lines - 1)·K + 1 when interpolating across, else one per line; columns are
    // InterpolationColX + 1 when interpolating along, else one per distinct X. For "cubic across",
    // 6 lines and K 4 give 21 rows and ColX 10 gives 11 columns; K 0 acts as K 1.
    for (const SizeCase& c : cases) {
        TSeries3DModel s;
        s.InterpolationTypeX = c.TypeX;
        s.InterpolationTypeY = c.TypeY;
        s.InterpolationKLenght = uint8_t(c.K);
        s.InterpolationColX = c.ColX;
        FillSeries(s, c.Lines, c.Points, true);
        EXPECT_EQ(s.ODat.CountElemY, c.Rows - 1) << c.Name;
        EXPECT_EQ(s.ODat.CountElemX, c.Columns - 1) << c.Name;
        ASSERT_EQ(s.ODat.MasY.size(), std::size_t(c.Rows)) << c.Name;
        ASSERT_EQ(s.ODat.MasZ.size(), std::size_t(c.Rows)) << c.Name;
        for (const TReal1DArray& row : s.ODat.MasZ) ASSERT_EQ(row.size(), std::size_t(c.Columns));
        // Sub-rows lie evenly between their lines; the last row is the last line.
        const int k = c.Rows == c.Lines ? 1 : (c.Rows - 1) / (c.Lines - 1);
        EXPECT_DOUBLE_EQ(s.ODat.MasY[1], 1.5 / k) << c.Name;
        EXPECT_EQ(s.ODat.MasY.back(), 1.5 * (c.Lines - 1)) << c.Name;
        EXPECT_EQ(s.ODat.MasX.front(), 0) << c.Name;
        EXPECT_DOUBLE_EQ(s.ODat.MasX.back(), c.Points - 1) << c.Name;
    }
}

// Without interpolation the columns are every X of any line; a line lacking one is
// resampled there with its zero-slope Hermite spline.
TEST(SeriesModel, ColumnsWithoutInterpolationAreEveryX) {
    TSeries3DModel s;
    s.AddLine(0, {{0, 1}, {2, 5}});
    s.AddLine(1, {{1, 3}, {2, -2}});
    EXPECT_EQ(s.ODat.MasX, (TReal1DArray{0, 1, 2}));
    TSpline line0, line1;
    const double x0[] = {0, 2}, z0[] = {1, 5}, x1[] = {1, 2}, z1[] = {3, -2};
    HermiteSpline(x0, z0, 2, line0);
    HermiteSpline(x1, z1, 2, line1);
    for (int c = 0; c < 3; ++c) {
        EXPECT_DOUBLE_EQ(s.ODat.MasZ[0][c], SplineInterpolation(line0, c)) << c;
        EXPECT_DOUBLE_EQ(s.ODat.MasZ[1][c], SplineInterpolation(line1, c)) << c;
    }
    EXPECT_DOUBLE_EQ(s.ODat.MasZ[0][1], 3);   // halfway on a zero-slope piece
    EXPECT_DOUBLE_EQ(s.ODat.MasZ[1][0], -22);  // the first piece continued: 3 - 5·(3·1 + 2·1)
}

// The grid is ALGLIB along each line at the columns, then ALGLIB across the lines at
// t = line / lines for rows r / (K · lines).
TEST(SeriesModel, GridIsTheTwoSplinePasses) {
    TSeries3DModel s;
    s.InterpolationTypeX = tiAkima;
    s.InterpolationTypeY = tiBicubic;
    s.InterpolationKLenght = 3;
    s.InterpolationColX = 12;
    const int lines = 6;
    FillSeries(s, lines, 7);

    const TMinMax& xr = s.MinMaxValX;
    std::vector<std::vector<double>> along(lines);
    TSpline sp;
    for (int l = 0; l < lines; ++l) {
        std::vector<double> x, z;
        for (const TXZ& p : s.IDat.MasXZ[l]) {
            x.push_back(p.X);
            z.push_back(p.Z);
        }
        AkimaSpline(x.data(), z.data(), int(x.size()), sp);
        // Columns are InterpolationColX + 1 points spread evenly over the overall X range, here 13
        // at steps of Diff / 12.
        for (int c = 0; c <= 12; ++c) along[l].push_back(SplineInterpolation(sp, xr.Min + c * xr.Diff / 12));
    }
    for (int c = 0; c <= 12; ++c) {
        std::vector<double> t, v;
        for (int l = 0; l < lines; ++l) {
            // Lines sit at parameter l / lines rather than at their Y, and rows at r / (K·lines),
            // so row 3l falls on line l.
            t.push_back(double(l) / lines);
            v.push_back(along[l][c]);
        }
        CubicSpline(t.data(), v.data(), lines, sp);
        // Rows run to K·(lines - 1) = 15, the last line.
        for (int r = 0; r <= 3 * (lines - 1); ++r)
            ASSERT_DOUBLE_EQ(s.ODat.MasZ[r][c], SplineInterpolation(sp, double(r) / (3 * lines)))
                << "row " << r << " column " << c;
    }
}

TEST(SeriesModel, InterpolatedValuesAreClamped) {
    TSeries3DModel s;
    s.InterpolationTypeY = tiAkima;
    s.InterpolationKLimMin = 10;
    s.InterpolationKLimMax = 50;
    s.AddLine(0, Line({0, 1, 2}, [](double) { return 0; }));
    s.AddLine(1, Line({0, 1, 2}, [](double) { return 100; }));
    s.AddLine(2, Line({0, 1, 2}, [](double) { return 30; }));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(s.ODat.MasZ[0][c], 10);
        EXPECT_EQ(s.ODat.MasZ[4][c], 50);   // line 1 (K 4)
        EXPECT_DOUBLE_EQ(s.ODat.MasZ[8][c], 30);
    }
    EXPECT_EQ(s.ODat.MinMaxValZ.Min, 10);
    EXPECT_EQ(s.ODat.MinMaxValZ.Max, 50);
}

TEST(SeriesModel, SingleLineMakesNoSurface) {
    TSeries3DModel s;
    EXPECT_EQ(s.AddLine(3, Line({0, 1, 2}, [](double x) { return x; })), 0);
    // One line is stored but makes no grid: ODat's counts stay -1 and the mesh stays empty, even
    // once visible.
    EXPECT_EQ(s.ODat.CountElemY, -1);
    EXPECT_TRUE(s.ODat.MasZ.empty());
    EXPECT_EQ(s.Mesh.CountVert, 0u);
    s.SetVisible(true);
    EXPECT_EQ(s.Mesh.CountFace, 0u);
}

// A line of one pair cannot be resampled: the error leaves after the line was stored,
// and the grid and mesh stay as they were.
TEST(SeriesModel, LineOfOnePairFailsTheBuild) {
    TSeries3DModel hidden;
    // A hidden series stores lines without building, so the one-pair line fails only when
    // SetVisible(true) builds.
    hidden.SetVisible(false);
    hidden.AddLine(0, Line({0, 1, 2}, [](double x) { return x; }));
    hidden.AddLine(1, {{1, 4}});
    EXPECT_THROW(hidden.SetVisible(true), std::runtime_error);
    EXPECT_EQ(hidden.IDat.CountElemY, 1);
    EXPECT_EQ(hidden.ODat.CountElemY, -1);
    EXPECT_EQ(hidden.Mesh.CountVert, 0u);

    TSeries3DModel shown;
    FillSeries(shown, 3, 4);
    const TDataOutSer grid = shown.ODat;
    const uint32_t faces = shown.Mesh.CountFace;
    // When visible, the same line throws from AddLine itself; it is stored, giving last index 3,
    // while grid and face count stay.
    EXPECT_THROW(shown.AddLine(10, {{1, 4}}), std::runtime_error);
    EXPECT_EQ(shown.IDat.CountElemY, 3);
    EXPECT_EQ(shown.ODat.MasZ, grid.MasZ);
    EXPECT_EQ(shown.ODat.MasY, grid.MasY);
    EXPECT_EQ(shown.Mesh.CountFace, faces);
}

struct KindPair {
    const char* Name;
    TTypeInterpolation X, Y;
    int K;
};

// Adding lines to a visible series remakes only the rows around each new line; for the
// local splines that must come out as the grid made in one go.
TEST(SeriesModel, LineByLineEqualsOneBuild) {
    const KindPair cases[] = {
        {"Hermite", tiHermit, tiHermit, 2},
        {"Akima", tiAkima, tiAkima, 3},
        {"Akima along, Hermite across", tiAkima, tiHermit, 4},
        {"none along, Akima across", tiNone, tiAkima, 2},
    };
    for (const KindPair& c : cases) {
        SCOPED_TRACE(c.Name);
        TSeries3DModel stepwise, once;
        // Both series get the same settings; only how the lines arrive differs.
        for (TSeries3DModel* s : {&stepwise, &once}) {
            s->InterpolationTypeX = c.X;
            s->InterpolationTypeY = c.Y;
            s->InterpolationKLenght = uint8_t(c.K);
            s->InterpolationColX = 15;
        }
        // Hidden while filled, so `once` builds its whole grid on SetVisible(true).
        once.SetVisible(false);
        FillSeries(stepwise, 14, 9);
        FillSeries(once, 14, 9);
        once.SetVisible(true);
        ExpectGridsNear(stepwise.ODat, once.ODat);
        // A partial run only widens the Z range, so it may still hold earlier values.
        EXPECT_LE(stepwise.ODat.MinMaxValZ.Min, once.ODat.MinMaxValZ.Min + 1e-9);
        EXPECT_GE(stepwise.ODat.MinMaxValZ.Max, once.ODat.MinMaxValZ.Max - 1e-9);
    }
}

TEST(SeriesModel, DeleteLine) {
    TSeries3DModel s, without;
    for (TSeries3DModel* m : {&s, &without}) {
        m->InterpolationTypeX = tiAkima;
        m->InterpolationTypeY = tiAkima;
        m->InterpolationColX = 10;
        m->InterpolationKLenght = 2;
    }
    FillSeries(s, 10, 8);
    // Indices outside 0 to the last line are refused with -1.
    EXPECT_EQ(s.DeleteLine(-1), -1);
    EXPECT_EQ(s.DeleteLine(10), -1);
    EXPECT_EQ(s.IDat.CountElemY, 9);

    // Rows well before the deleted line are kept; the rest is made again.
    EXPECT_EQ(s.DeleteLine(7), 8);
    EXPECT_EQ(s.IDat.MasY[7], 12);
    without.SetVisible(false);
    // A reference built in one pass from the remaining lines.
    for (int l = 0; l <= s.IDat.CountElemY; ++l) without.AddLine(s.IDat.MasY[l], s.IDat.MasXZ[l]);
    without.SetVisible(true);
    ExpectGridsNear(s.ODat, without.ODat);
    EXPECT_NEAR(s.ODat.MinMaxValZ.Min, without.ODat.MinMaxValZ.Min, 1e-9);
    EXPECT_NEAR(s.ODat.MinMaxValZ.Max, without.ODat.MinMaxValZ.Max, 1e-9);

    // Y and input Z ranges follow the remaining lines; the X range stays.
    s.AddLine(20, Line({-5, 0, 3, 10}, [](double x) { return x * 2; }));
    // Deleting the line at Y 20 brings Y max back to 13.5 and input Z max below its 20, while X
    // keeps -5 to 10.
    EXPECT_EQ(s.DeleteLine(9), 8);
    EXPECT_EQ(s.MinMaxValX.Min, -5);
    EXPECT_EQ(s.MinMaxValX.Max, 10);
    EXPECT_EQ(s.MinMaxValY.Max, 13.5);
    EXPECT_LT(s.IDat.MinMaxValZ.Max, 20);
}

TEST(SeriesModel, ClearEmptiesEverything) {
    TSeries3DModel s;
    FillSeries(s, 4, 5);
    s.Clear();
    EXPECT_EQ(s.IDat.CountElemY, -1);
    EXPECT_TRUE(s.IDat.MasXZ.empty());
    EXPECT_EQ(s.ODat.CountElemX, -1);
    EXPECT_TRUE(s.ODat.MasZ.empty());
    // Clear returns the X and Y ranges to EmptyRange and the counts to -1.
    EXPECT_EQ(s.MinMaxValX.Min, EmptyRange.Min);
    EXPECT_EQ(s.MinMaxValY.Max, EmptyRange.Max);
    EXPECT_EQ(s.Mesh.CountVert, 0u);
    EXPECT_EQ(s.Mesh.CountFace, 0u);
    // The vertex and face arrays are resized to one 131072-entry step rather than freed.
    EXPECT_EQ(s.Mesh.VertPos.size(), 131072u);
    EXPECT_EQ(s.Mesh.FaceM.size(), 131072u);
}

}  // namespace
