/*
 * Drives TAnalyzerLogic against a real TSeries3DModel and a FakeHost that records progress, redraw
 * and close calls in place of a window. Tests hand MakeGrid grids to Build through Receive, or
 * rebuild the held grid with Update, then read back cut bars, edit texts, the series' stored lines
 * and the host's counters. Bar positions are in thousandths of a data unit, so 100000 is X 100.
 * OnMessages runs test code at each point where a build lets messages through, so state can change
 * mid-build.
 */
#include "surface_plugin/graph/AnalyzerLogic.h"

#include <gtest/gtest.h>

#include <functional>

#include "topmira/GridMaker.h"

namespace {

using topmira_test::MakeGrid;

class FakeHost : public TAnalyzerHost {
public:
    void SetProgressMax(int v) override { ProgressMax = v; }
    void SetProgressPosition(int v) override { ProgressPosition = v; }
    void SetProgressVisible(bool v) override { ProgressVisible = v; }
    // The pass is counted before the hook runs, so a hook reading MessageRuns sees the current
    // pass, starting at 1.
    void ProcessMessages() override {
        ++MessageRuns;
        if (OnMessages) OnMessages();
    }
    void CloseWindow() override { ++Closes; }
    void SetPosDepth(float d) override { PosDepth = d; }
    void DrawAll() override { ++Draws; }

    int ProgressMax = -1, ProgressPosition = -1;
    bool ProgressVisible = false;
    int MessageRuns = 0, Closes = 0, Draws = 0;
    float PosDepth = -19;
    std::function<void()> OnMessages;  // what arrives while a build lets messages run
};

// The analyzer as its window holds it: the form's series, the window, the logic.
struct Analyzer {
    // Members are built in declaration order, series, then host, then logic over both; only after
    // that does the body apply the form values to the series.
    Analyzer() { ApplyAnalyzerFormValues(series); }
    TSeries3DModel series;
    FakeHost host;
    TAnalyzerLogic logic{series, host};

    // An ASSERT failure returns from this helper only, so the calling test carries on and still
    // reports its later expectations.
    void Receive(const T3DXYField& g, bool first = false) { ASSERT_TRUE(logic.Build(&g, first)); }
    // A null grid rebuilds from the grid the logic already holds, with the current cuts.
    void Update() { ASSERT_TRUE(logic.Build(nullptr, false)); }
    // Turns the cut of an axis on with limits typed into its two edits.
    void Cut(int axis, const QString& lo, const QString& hi) {
        logic.SetCutChecked(axis, true);
        // Edits come two per axis: 2·axis holds the lower limit and 2·axis + 1 the upper, matching
        // bar tags.
        logic.SetEditText(2 * axis, lo);
        logic.SetEditText(2 * axis + 1, hi);
    }
    TReal1DArray LineZ(int line) const {
        TReal1DArray z;
        for (const TXZ& p : series.IDat.MasXZ[line]) z.push_back(p.Z);
        return z;
    }
    TReal1DArray LineX(int line) const {
        TReal1DArray x;
        for (const TXZ& p : series.IDat.MasXZ[line]) x.push_back(p.X);
        return x;
    }
};

float Flat(float, float) { return 1; }
// x from x0 to x0 + 10·(cols - 1) over three rows.
T3DXYField XGrid(float x0, int cols) { return MakeGrid(3, cols, Flat, 10, 1, x0); }

TEST(AnalyzerLogic, FirstGridSetsTheCutBars) {
    Analyzer a;
    a.Receive(XGrid(0, 11), true);
    const TCutBar& x1 = a.logic.Bar(0);
    const TCutBar& x2 = a.logic.Bar(1);
    // Both X bars span the data's 0 to 100 in thousandths; bar 0 starts at the low end, bar 1 at
    // the high end.
    EXPECT_EQ(x1.Min, 0);
    EXPECT_EQ(x1.Max, 100000);
    EXPECT_EQ(x2.Min, 0);
    EXPECT_EQ(x2.Max, 100000);
    EXPECT_EQ(x1.Position, 0);
    EXPECT_EQ(x2.Position, 100000);
    EXPECT_EQ(a.logic.EditText(0), "0");
    EXPECT_EQ(a.logic.EditText(1), "100");
    EXPECT_EQ(a.logic.Bar(3).Max, 2000);  // rows at y 0, 1, 2
    EXPECT_EQ(a.series.XSurface.PosSurf2, 100);
    EXPECT_EQ(a.series.IDat.CountElemY, 2);
}

TEST(AnalyzerLogic, LaterGridsKeepOrResetTheBars) {
    struct {
        const char* Name;
        int32_t From1, From2;  // bar positions before the second grid
        float X0;
        int Cols;
        int32_t Min, Max, To1, To2;
    } cases[] = {
        {"bars at the ends follow", 0, 100000, 10, 5, 10000, 50000, 10000, 50000},
        {"bars inside stay", 20000, 40000, 10, 5, 10000, 50000, 20000, 40000},
        {"a new span resets", 0, 100000, 200, 11, 200000, 300000, 200000, 300000},
        {"one bar outside resets both", 20000, 60000, 10, 5, 10000, 50000, 10000, 50000},
    };
    // Trace of the last case: bar 1 at 60000 lies outside the new 10000 to 50000 span, so both
    // bars go to the span's ends, even though bar 0 at 20000 was inside.
    for (const auto& c : cases) {
        Analyzer a;
        a.Receive(XGrid(0, 11), true);
        a.logic.SetBarPosition(0, c.From1);
        a.logic.SetBarPosition(1, c.From2);
        a.Receive(XGrid(c.X0, c.Cols));
        for (int tag : {0, 1}) {
            EXPECT_EQ(a.logic.Bar(tag).Min, c.Min) << c.Name;
            EXPECT_EQ(a.logic.Bar(tag).Max, c.Max) << c.Name;
        }
        EXPECT_EQ(a.logic.Bar(0).Position, c.To1) << c.Name;
        EXPECT_EQ(a.logic.Bar(1).Position, c.To2) << c.Name;
        EXPECT_EQ(a.series.XSurface.PosSurf1, c.To1 / 1000.0) << c.Name;
    }
}

// With no extent the ranges stay and every bar goes to its end of the range.
TEST(AnalyzerLogic, GridWithoutDataMovesBarsToTheEnds) {
    Analyzer a;
    a.Receive(XGrid(0, 11), true);
    a.logic.SetBarPosition(0, 30000);
    a.logic.SetBarPosition(1, 70000);
    a.Receive(MakeGrid(4, 3, [](float, float) { return NoDataZ; }));
    EXPECT_EQ(a.logic.Bar(0).Max, 100000);
    EXPECT_EQ(a.logic.Bar(0).Position, 0);
    EXPECT_EQ(a.logic.Bar(1).Position, 100000);

    a.logic.SetBarPosition(1, 70000);
    const TDataInSer shown = a.series.IDat;
    a.Receive(MakeGrid(1, 5, Flat));  // one row: no extent, and the series stays
    EXPECT_EQ(a.logic.Bar(1).Position, 100000);
    EXPECT_EQ(a.series.IDat.MasY, shown.MasY);
    EXPECT_EQ(a.series.IDat.MasXZ, shown.MasXZ);
}

TEST(AnalyzerLogic, TypedCutValues) {
    struct {
        const char* Typed;
        int32_t Position;
        const char* Text;
    } cases[] = {
        {"12.5", 12500, "12,5"},   {"12,3456", 12346, "12,346"}, {"-", 0, "-"},
        {"1a", 0, "1a"},           {"-5", 0, "0"},              {"250", 100000, "100"},
        {"0,0004", 0, "0,0004"},   {"40,0004", 40000, "40"},     {"", 0, ""},
    };
    // "12.5" sets 12500 and shows back as "12,5"; "250" is clamped to the 100 maximum and "-5" to
    // 0, both rewritten. Text that yields no number, such as "-", "1a" or "", leaves the bar at 0
    // and the text as typed, as does "0,0004", whose value rounds to the bar's current 0.
    for (const auto& c : cases) {
        Analyzer a;
        a.Receive(XGrid(0, 11), true);
        a.logic.SetEditText(0, QString::fromUtf8(c.Typed));
        EXPECT_EQ(a.logic.Bar(0).Position, c.Position) << c.Typed;
        EXPECT_EQ(a.logic.EditText(0), QString::fromUtf8(c.Text)) << c.Typed;
        EXPECT_EQ(a.series.XSurface.PosSurf1, c.Position / 1000.0) << c.Typed;
    }
}

TEST(AnalyzerLogic, CutPositionsAndTexts) {
    struct {
        double Value;
        int32_t Position;
        const char* Text;
    } cases[] = {
        {12.3456, 12346, "12,346"}, {0.0005, 0, "0"},    {0.0015, 2, "0,002"}, {0.0025, 2, "0,002"},
        {-0.5, -500, "-0,5"},       {-1234.5, -1234500, "-1234,5"}, {100000, 100000000, "100000"},
        {1e12, 2147483647, "2147483,647"}, {-1e12, -2147483647 - 1, "-2147483,648"},
    };
    // CutPosition rounds to thousandths and saturates at the int32 limits; the ties 0.0005, 0.0015
    // and 0.0025 give 0, 2 and 2. CutPositionText writes thousandths back with a comma and no
    // trailing zeros.
    for (const auto& c : cases) {
        EXPECT_EQ(CutPosition(c.Value), c.Position) << c.Value;
        EXPECT_EQ(CutPositionText(c.Position), QString::fromUtf8(c.Text)) << c.Value;
    }
}

TEST(AnalyzerLogic, CutBoxesSetLimitsAndPlanes) {
    Analyzer a;
    a.Receive(XGrid(0, 11), true);
    a.logic.SetBarPosition(0, 70000);
    a.logic.SetBarPosition(1, 20000);
    // Until the X cut box is checked the limits hold the NoCutMin and NoCutMax sentinels, whatever
    // the bars say.
    EXPECT_EQ(a.logic.CutXMin, NoCutMin);
    a.logic.SetCutChecked(TAnalyzerLogic::X, true);
    EXPECT_EQ(a.logic.CutXMin, 20);  // the smaller of the two, whichever bar holds it
    EXPECT_EQ(a.logic.CutXMax, 70);
    EXPECT_TRUE(a.series.XSurface.Visible);
    EXPECT_FALSE(a.series.YSurface.Visible);

    // The cut button only toggles plane visibility; the limits stay, so pressing it again shows
    // the X plane once more.
    a.logic.TB_CutClick(false);  // the cut button released: plane boxes off
    EXPECT_FALSE(a.logic.PlaneChecked(TAnalyzerLogic::X));
    EXPECT_FALSE(a.series.XSurface.Visible);
    EXPECT_EQ(a.logic.CutXMax, 70);
    a.logic.TB_CutClick(true);
    EXPECT_TRUE(a.series.XSurface.Visible);

    // Unchecking returns both limits to the sentinels and hides the plane.
    a.logic.SetCutChecked(TAnalyzerLogic::X, false);
    EXPECT_EQ(a.logic.CutXMin, NoCutMin);
    EXPECT_EQ(a.logic.CutXMax, NoCutMax);
    EXPECT_FALSE(a.series.XSurface.Visible);
}

// Row 0: z 0.5, 7, no data, 3; row 1 holds the grid's lowest z, 0.12345.
T3DXYField ZGrid() {
    T3DXYField g = MakeGrid(2, 4, [](float, float) { return 2; });
    const float row0[] = {0.5f, 7, NoDataZ, 3};
    // Index 2 of a point is its Z.
    for (int j = 0; j < 4; ++j) g[0][j][2] = row0[j];
    g[1][0][2] = 0.12345f;
    return g;
}

TEST(AnalyzerLogic, ZCutAndPointsWithoutData) {
    Analyzer a;
    a.Receive(ZGrid(), true);
    EXPECT_EQ(a.LineZ(0), (TReal1DArray{0.5, 7, 0.123, 3}));  // no data: lowest Z to 0.001

    a.Cut(TAnalyzerLogic::Z, "1", "5");
    a.Update();
    // A Z cut clamps values rather than dropping points: 0.5 becomes 1 and 7 becomes 5, row 1's
    // 0.12345 becomes 1, and the no-data point comes out at 5.
    EXPECT_EQ(a.LineZ(0), (TReal1DArray{1, 5, 5, 3}));
    EXPECT_EQ(a.LineZ(1), (TReal1DArray{1, 2, 2, 2}));

    a.logic.SetCutChecked(TAnalyzerLogic::Z, false);
    a.Update();
    // Rebuilding from the held grid after unchecking gives the unclamped values back.
    EXPECT_EQ(a.LineZ(0), (TReal1DArray{0.5, 7, 0.123, 3}));
}

TEST(AnalyzerLogic, XAndYCuts) {
    Analyzer a;
    a.Receive(MakeGrid(5, 6, [](float x, float y) { return x + y; }, 10, 10), true);
    ASSERT_EQ(a.series.IDat.CountElemY, 4);

    a.Cut(TAnalyzerLogic::Y, "10", "20");
    a.Update();
    // A Y cut of 10 to 20 keeps only the rows whose Y lies inside, the rows at 10 and 20.
    EXPECT_EQ(a.series.IDat.MasY, (TReal1DArray{10, 20}));

    a.Cut(TAnalyzerLogic::X, "15", "35");
    a.Update();
    EXPECT_EQ(a.LineX(0), (TReal1DArray{20, 30}));
    EXPECT_EQ(a.LineX(1), (TReal1DArray{20, 30}));
    EXPECT_EQ(a.LineZ(1), (TReal1DArray{40, 50}));
}

// Points a short row lacks are points without data; an empty row has no Y and is left out.
TEST(AnalyzerLogic, ShortAndEmptyRows) {
    T3DXYField g = MakeGrid(4, 4, [](float x, float) { return 10 + x; });
    g[1].SetLength(2);
    g[2].SetLength(0);
    g[3][3] = {99, 3, 50};  // a row's own x counts for the extent
    Analyzer a;
    a.Receive(g, true);
    EXPECT_EQ(a.series.IDat.MasY, (TReal1DArray{0, 1, 3}));
    // Row 1 had points only at x 0 and 1, z 10 and 11; its two missing points take the grid's
    // lowest Z, 10.
    EXPECT_EQ(a.LineZ(1), (TReal1DArray{10, 11, 10, 10}));
    EXPECT_EQ(a.LineX(1), (TReal1DArray{0, 1, 2, 3}));  // row 0's X positions
    // Bar 1 is the upper X bar, so Max 99000 is row 3's x 99; bar 5's Max 50000 is that point's z
    // 50.
    EXPECT_EQ(a.logic.Bar(1).Max, 99000);
    EXPECT_EQ(a.logic.Bar(5).Max, 50000);
}

TEST(AnalyzerLogic, CentringAndZScale) {
    Analyzer a;
    a.Receive(MakeGrid(3, 5, [](float x, float) { return 2 + x; }, 10, 4, 100, 50), true);
    // Each offset is -0.1 times the middle of its range: X from 100 to 140 centres at 120, Y from
    // 50 to 58 at 54. Z is moved by its lowest value, 102, and PosDepth is the X span of 40 over
    // -4.
    EXPECT_FLOAT_EQ(a.series.PosMovX, 0.1f * (-100 - 20));
    EXPECT_FLOAT_EQ(a.series.PosMovY, 0.1f * (-50 - 4));
    EXPECT_FLOAT_EQ(a.series.PosMovZ, -0.1f * 102);
    EXPECT_FLOAT_EQ(a.host.PosDepth, -40.0f / 4);

    a.host.PosDepth = -3;
    const int draws = a.host.Draws;
    // Spin value 10 gives ScaleZ 1.0, which drops the 0.1 factor from PosMovZ and redraws.
    a.logic.SpinEdit1Change(10);
    EXPECT_EQ(a.series.ScaleZ, 1.0);
    EXPECT_FLOAT_EQ(a.series.PosMovZ, -102.0f);
    EXPECT_GT(a.host.Draws, draws);
    a.Receive(MakeGrid(3, 5, Flat, 20));  // new data keeps the viewing distance
    EXPECT_EQ(a.host.PosDepth, -3);
}

TEST(AnalyzerLogic, ProgressDuringABuild) {
    Analyzer a;
    std::vector<int> seen;
    // Every pass sees the progress bar shown and the series hidden, and records the current
    // progress position.
    a.host.OnMessages = [&] {
        EXPECT_TRUE(a.host.ProgressVisible);
        EXPECT_FALSE(a.series.Visible());  // lines are only stored until the end
        seen.push_back(a.host.ProgressPosition);
    };
    a.Receive(MakeGrid(4, 3, Flat), true);
    // ProgressMax is the last row index, 3 for four rows, and the four passes report 0 to 3.
    EXPECT_EQ(a.host.ProgressMax, 3);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(a.host.ProgressVisible);
    EXPECT_TRUE(a.series.Visible());
    EXPECT_GT(a.series.Mesh.CountFace, 0u);
}

TEST(AnalyzerLogic, CloseDuringABuildStopsItThenCloses) {
    Analyzer a;
    a.host.OnMessages = [&] {
        // Asking to close on the second pass stops the build after two lines are stored, closes
        // the window once and clears Busy.
        if (a.host.MessageRuns == 2) a.logic.CloseRequested = true;
    };
    a.Receive(MakeGrid(6, 3, Flat), true);
    EXPECT_EQ(a.series.IDat.CountElemY, 1);  // two lines, then the stop
    EXPECT_EQ(a.host.Closes, 1);
    EXPECT_FALSE(a.logic.Busy);
}

TEST(AnalyzerLogic, DataDuringABuild) {
    Analyzer a;
    const T3DXYField first = MakeGrid(5, 3, Flat);
    const T3DXYField second = MakeGrid(3, 3, Flat, 5);
    int dropped = 0;
    a.host.OnMessages = [&] {
        // New data and the update button wait for the build; a cleared model drops
        // the grid under it, and the build finishes on its own reference.
        dropped += !a.logic.Build(&second, false);
        dropped += !a.logic.Build(nullptr, false);
        a.logic.DropGrid();
    };
    a.Receive(first, true);
    // Each of the five passes has both calls refused while the build runs, giving 10.
    EXPECT_EQ(dropped, 10);
    EXPECT_EQ(a.series.IDat.CountElemY, 4);
    EXPECT_TRUE(a.logic.ReceivedGrid.empty());
    EXPECT_EQ(a.logic.CutXMax, NoCutMax);
    // The build's own reference to the grid is released by the end, leaving only the test's.
    EXPECT_EQ(first.RefCount(), 1);
}

// An X cut that leaves one point per line cannot be resampled: the build fails quietly.
TEST(AnalyzerLogic, FailedBuildIsDropped) {
    Analyzer a;
    a.Receive(MakeGrid(4, 5, Flat, 10), true);
    // X runs 0 to 30 in steps of 10, so a cut of 15 to 25 keeps only x 20.
    a.Cut(TAnalyzerLogic::X, "15", "25");
    a.Update();
    EXPECT_FALSE(a.logic.Busy);
    EXPECT_EQ(a.series.Mesh.CountFace, 0u);
    EXPECT_TRUE(a.host.ProgressVisible);  // left where the build stopped
    a.logic.SetCutChecked(TAnalyzerLogic::X, false);
    a.Update();
    EXPECT_GT(a.series.Mesh.CountFace, 0u);
    EXPECT_FALSE(a.host.ProgressVisible);
}

TEST(AnalyzerLogic, DisplayControls) {
    Analyzer a;
    const uint8_t styles[] = {0, 1, 3};
    for (int tag : {0, 1, 2}) {
        // Tags 0, 1 and 2 give TypeVis 0, 1 and 3.
        a.logic.TB_VisClick(tag);
        EXPECT_EQ(a.series.TypeVis, styles[tag]);
    }
    // The grid button switches the grid, axis marks and axis lines together.
    a.logic.TB_GreedClick(true);
    EXPECT_TRUE(a.series.GridVisible);
    EXPECT_TRUE(a.series.AxisZ.MarkVisible);
    EXPECT_TRUE(a.series.AxisY.AxisVisible);
    a.logic.TB_GreedClick(false);
    EXPECT_FALSE(a.series.AxisX.MarkVisible);
    a.logic.CB_MarkClick(true);
    EXPECT_TRUE(a.series.ValueMarkVisible);
}

}  // namespace
