/*
 * Wraps ALGLIB's one-dimensional spline builders and evaluation in the graph's own calling form.
 * Each builder copies the node arrays into ALGLIB arrays and fills the interpolant held in
 * TSpline. Every ALGLIB call goes through the Alglib wrapper, so an ALGLIB error leaves as
 * std::runtime_error. BuildSpline picks a builder from the interpolation kind and rejects fewer
 * than two nodes. SplineMargin tells a caller how many neighbouring lines a change can reach under
 * each kind. A spline has to be built before SplineInterpolation can evaluate it.
 */
#include "surface_plugin/graph/Splines.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs an ALGLIB call, turning its error type (not a std::exception) into one.
template <class F> void Alglib(F&& f) {
    // Only alglib::ap_error is caught here; any other exception thrown inside f passes through
    // unchanged.
    try {
        f();
    } catch (const alglib::ap_error& e) {
        throw std::runtime_error("ALGLIB: " + e.msg);
    }
}

// v must hold at least n values, because setcontent reads n of them from it.
alglib::real_1d_array Array(const double* v, int n) {
    alglib::real_1d_array a;
    a.setcontent(n, v);
    return a;
}

}  // namespace

void CubicSpline(const double* x, const double* y, int n, TSpline& c) {
    if (n <= 1) return;
    // Boundary type 0 at both ends: parabolically terminated; the values are unused.
    Alglib([&] { alglib::spline1dbuildcubic(Array(x, n), Array(y, n), n, 0, 0.0, 0, 0.0, c.C); });
}

void AkimaSpline(const double* x, const double* y, int n, TSpline& c) {
    if (n <= 1) return;
    if (n < 5) {
        HermiteSpline(x, y, n, c);
        return;
    }
    Alglib([&] { alglib::spline1dbuildakima(Array(x, n), Array(y, n), n, c.C); });
}

void HermiteSpline(const double* x, const double* y, int n, TSpline& c) {
    if (n <= 1) return;
    // Every slope is zero, so the curve is flat at each node. For example, nodes (0,0) and (1,1)
    // give an S-shaped piece rather than a straight line.
    const std::vector<double> zeroSlopes(n, 0.0);
    Alglib([&] {
        alglib::spline1dbuildhermite(Array(x, n), Array(y, n), Array(zeroSlopes.data(), n), n, c.C);
    });
}

double SplineInterpolation(const TSpline& c, double x) {
    double v = 0;
    // v is written inside the lambda. If spline1dcalc throws, the exception leaves this function,
    // so the initial 0 is never returned as a result.
    Alglib([&] { v = alglib::spline1dcalc(c.C, x); });
    return v;
}

void BuildSpline(TTypeInterpolation kind, const double* x, const double* y, int n, TSpline& c) {
    // The builders return quietly for n <= 1, but this check throws. A caller of BuildSpline
    // therefore never ends up with a spline left unbuilt for lack of nodes.
    if (n < 2) throw std::runtime_error("a spline needs at least two nodes");
    switch (kind) {
        case tiAkima:
            AkimaSpline(x, y, n, c);
            break;
        case tiBicubic:
            CubicSpline(x, y, n, c);
            break;
        // tiNone shares the Hermite builder, while SplineMargin gives it no margin at all.
        case tiNone:
        case tiHermit:
            HermiteSpline(x, y, n, c);
            break;
    }
}

// Margins by kind: tiNone 0, Hermite 2, Akima 3 and the cubic spline 34. A kind not listed here
// also falls through to 0.
int SplineMargin(TTypeInterpolation kind) {
    switch (kind) {
        case tiAkima:
            return 3;
        case tiBicubic:
            return 34;  // the cubic spline is global; 34 lines bring a change below noise
        case tiHermit:
            return 2;
        case tiNone:
            break;
    }
    return 0;
}
