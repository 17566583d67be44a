/*
 * Checks that the graph's spline builders give exactly the splines ALGLIB builds itself, and how
 * they behave on too few, repeated or NaN nodes. Each comparison evaluates both splines, with
 * SplineInterpolation and spline1dcalc, at the points Probes returns and demands bit-equal values.
 * The failure tests fix the contract: BuildSpline throws std::runtime_error, while AkimaSpline,
 * CubicSpline and HermiteSpline leave a spline they cannot build as it was.
 */
#include "surface_plugin/graph/Splines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using Nodes = std::vector<double>;

// Copies the nodes into the ALGLIB array type that the spline1dbuild calls take.
alglib::real_1d_array A(const Nodes& v) {
    alglib::real_1d_array a;
    a.setcontent(alglib::ae_int_t(v.size()), v.data());
    return a;
}

// Where a spline is compared: every node, between nodes, and beyond both ends.
Nodes Probes(const Nodes& x) {
    Nodes p = x;
    // The test i + 1 < size keeps the loop empty for a single node; otherwise each interval adds
    // its midpoint and the point a third of the way along, e.g. nodes 0 and 1.25 give 0.625 and
    // about 0.4167.
    for (std::size_t i = 0; i + 1 < x.size(); ++i) {
        p.push_back((x[i] + x[i + 1]) / 2);
        p.push_back(x[i] + (x[i + 1] - x[i]) / 3);
    }
    // Points 0.7 before the first node and 1.3 after the last check extrapolation, e.g. -2.7 and
    // 8.8 for the nodes of EqualAlglibCalledDirectly.
    p.push_back(x.front() - 0.7);
    p.push_back(x.back() + 1.3);
    return p;
}

// One parameter of SplineKinds: the interpolation kind and the name its test instance gets.
struct KindCase {
    TTypeInterpolation Kind;
    const char* Name;
};

class SplineKinds : public ::testing::TestWithParam<KindCase> {};

// Each kind is ALGLIB's own spline, built as the graph builds it.
TEST_P(SplineKinds, EqualAlglibCalledDirectly) {
    // Seven unevenly spaced nodes, at least the five Akima needs, with a flat pair (2, 2) and sign
    // changes.
    const Nodes x{-2, -0.5, 0, 1.25, 3, 4, 7.5};
    const Nodes y{3, -1, 0.25, 2, 2, -4, 1};
    const int n = int(x.size());
    alglib::spline1dinterpolant direct;
    // Cubic uses boundary type 0 with value 0.0 at both ends; Hermite gets every slope 0, and
    // tiNone is built the same way, so BuildSpline must treat it as zero-slope Hermite.
    switch (GetParam().Kind) {
        case tiAkima:
            alglib::spline1dbuildakima(A(x), A(y), n, direct);
            break;
        case tiBicubic:
            alglib::spline1dbuildcubic(A(x), A(y), n, 0, 0.0, 0, 0.0, direct);
            break;
        case tiNone:
        case tiHermit:
            alglib::spline1dbuildhermite(A(x), A(y), A(Nodes(x.size(), 0.0)), n, direct);
            break;
    }
    TSpline ours;
    BuildSpline(GetParam().Kind, x.data(), y.data(), n, ours);
    // EXPECT_EQ with no tolerance: BuildSpline must hand ALGLIB the same nodes and options as the
    // direct build above.
    for (double at : Probes(x))
        EXPECT_EQ(SplineInterpolation(ours, at), alglib::spline1dcalc(direct, at)) << "x = " << at;
}

// The last argument names each instance after KindCase::Name, e.g.
// Kinds/SplineKinds.EqualAlglibCalledDirectly/Akima.
INSTANTIATE_TEST_SUITE_P(Kinds, SplineKinds,
                         ::testing::Values(KindCase{tiAkima, "Akima"}, KindCase{tiBicubic, "Cubic"},
                                           KindCase{tiHermit, "Hermite"}, KindCase{tiNone, "None"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ALGLIB builds Akima from fewer than five nodes; the graph uses zero-slope Hermite there.
TEST(Splines, AkimaBelowFiveNodesIsZeroSlopeHermite) {
    // Points of y = x squared: at 1.5, zero-slope Hermite on 1..4 gives the mean of the ends, (1 +
    // 4) / 2 = 2.5, while ALGLIB's Akima gives 2.25.
    const Nodes x{0, 1, 2, 3}, y{0, 1, 4, 9};
    TSpline ours;
    AkimaSpline(x.data(), y.data(), 4, ours);
    EXPECT_DOUBLE_EQ(SplineInterpolation(ours, 1.5), 2.5);
    alglib::spline1dinterpolant akima;
    alglib::spline1dbuildakima(A(x), A(y), 4, akima);
    EXPECT_DOUBLE_EQ(alglib::spline1dcalc(akima, 1.5), 2.25);

    // Every count from 2 to 4 is compared; for n below 4 some probes lie beyond the last node, so
    // extrapolation must match as well.
    for (int n = 2; n <= 4; ++n) {
        TSpline fallback, hermite;
        AkimaSpline(x.data(), y.data(), n, fallback);
        HermiteSpline(x.data(), y.data(), n, hermite);
        for (double at : {0.0, 0.4, 1.0, 1.5, 2.9, 3.5})
            EXPECT_EQ(SplineInterpolation(fallback, at), SplineInterpolation(hermite, at)) << n;
    }
}

// Zero nodes and one node both make BuildSpline throw, for every kind.
TEST(Splines, FewerThanTwoNodesFail) {
    const Nodes x{1}, y{5};
    TSpline s;
    for (TTypeInterpolation kind : {tiNone, tiAkima, tiBicubic, tiHermit}) {
        EXPECT_THROW(BuildSpline(kind, x.data(), y.data(), 1, s), std::runtime_error);
        EXPECT_THROW(BuildSpline(kind, x.data(), y.data(), 0, s), std::runtime_error);
    }
    // The graph's builders leave the spline alone; an unbuilt one cannot be evaluated.
    AkimaSpline(x.data(), y.data(), 1, s);
    CubicSpline(x.data(), y.data(), 1, s);
    HermiteSpline(x.data(), y.data(), 0, s);
    EXPECT_THROW(SplineInterpolation(s, 1.0), std::runtime_error);

    // A two-node Hermite survives the refused one-node cubic build: at its last node 1.0 it still
    // gives 2.
    const Nodes x2{0, 1}, y2{0, 2};
    HermiteSpline(x2.data(), y2.data(), 2, s);
    CubicSpline(x.data(), y.data(), 1, s);
    EXPECT_DOUBLE_EQ(SplineInterpolation(s, 1.0), 2.0);
}

// Repeated abscissas and NaN in either x or y are refused inside ALGLIB; BuildSpline must pass the
// refusal on as std::runtime_error.
TEST(Splines, AlglibRefusalsArriveAsStdExceptions) {
    const Nodes repeated{0, 1, 1, 2, 3}, y{0, 1, 2, 3, 4};
    const Nodes withNaN{0, 1, std::nan(""), 2, 3};
    TSpline s;
    EXPECT_THROW(BuildSpline(tiHermit, repeated.data(), y.data(), 5, s), std::runtime_error);
    EXPECT_THROW(BuildSpline(tiAkima, withNaN.data(), y.data(), 5, s), std::runtime_error);
    // Here the x values are y and the NaN sits among the function values.
    EXPECT_THROW(BuildSpline(tiBicubic, y.data(), withNaN.data(), 5, s), std::runtime_error);
}

}  // namespace
