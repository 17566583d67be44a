#pragma once
// One-dimensional splines of the surface graph, built with ALGLIB: Akima, the cubic
// spline with parabolic ends, and the Hermite spline with zero slopes at every node.
// ALGLIB's own errors (nodes not increasing or not finite) leave these functions as
// std::runtime_error.

#include <interpolation.h>

#include "surface_plugin/graph/GraphTypes.h"

struct TSpline {
    alglib::spline1dinterpolant C;
};

// The three builders keep the graph's calling form: they do nothing when n <= 1, so
// the spline stays as it was (an unbuilt one cannot be evaluated).
void CubicSpline(const double* x, const double* y, int n, TSpline& c);
// Below five nodes the Hermite spline with zero slopes stands in: ALGLIB's Akima wants
// five, but the library builds one from fewer without complaint.
void AkimaSpline(const double* x, const double* y, int n, TSpline& c);
void HermiteSpline(const double* x, const double* y, int n, TSpline& c);

// Value at x; outside the nodes the first or last piece is continued. Throws for a
// spline that was never built.
double SplineInterpolation(const TSpline& c, double x);

// The spline of an interpolation kind (tiNone resamples with the Hermite spline).
// Throws std::runtime_error for fewer than two nodes.
void BuildSpline(TTypeInterpolation kind, const double* x, const double* y, int n, TSpline& c);

// Lines on each side of a change whose values a spline of this kind can move.
int SplineMargin(TTypeInterpolation kind);
