#pragma once
// Geometry on scan lines: resampling recorded lines onto a rectangular grid, copying a
// line set, the triangles between neighbouring grid lines, and a triangle's normal. No
// state of their own. None of them reads or writes outside the lists it is given:
// a shape they cannot handle is refused.
//
// A point whose Z is exactly NoDataZ is missing: it makes no triangle and no bound.

#include <cstdint>

#include "plugins/PluginTypes.h"

// Unit normal of p0 p1 p2 by the right-hand rule ((p1 - p0) x (p2 - p0), computed in
// double precision). False, `normal` untouched, when the points lie on one line.
bool TriangleNormal(const T3DPoint& p0, const T3DPoint& p1, const T3DPoint& p2, T3DPoint& normal);

// Copies points [i][j] of `source`, for every line i and every j below the length of
// its first line, into `dest`. An empty `dest` is first given that rectangular shape
// (on failure: "Не хватает памяти", nothing copied); a filled one keeps its shape. The
// copy never shares storage with `source`. Nothing happens, and the result is false,
// when the source has no points or the shapes do not fit (a source line shorter than
// the first, a destination with fewer lines or shorter lines).
bool CopyLines(const T3DXYField& source, T3DXYField& dest);

// Replaces `dest` with the grid made from `source` (at least two lines): columns at X
// from 0 in steps of the first line's point spacing, lines in order of increasing Y
// with Y = s * dY - minY. Lines recorded in either X direction are read from their
// smaller X on; a line shorter than the grid repeats its last Z. Failures show a
// message and return false: "Не хватает памяти" (dest empty), or "Ошибка нормализации
// данных" for data it cannot grid (the first line without two points, the second
// without one, a zero spacing, an empty line), dest then keeping what was written.
// Fewer than two lines: nothing happens, true.
bool NormalizeLines(const T3DXYField& source, T3DXYField& dest);

// Replaces `triangles` with those between lines first .. first + count (two per grid
// cell, each left out when one of its corners is missing), and widens `minimum` and
// `maximum` with the points of those lines. False when the room for the triangles
// cannot be had ("Ошибка памяти"), when the range runs past the last line or a line is
// longer than the next one (refused, no message), or when a triangle has no normal;
// `triangles` is then empty and the bounds unchanged. The list's capacity is kept
// between calls, so a caller that reuses it allocates once.
bool MakePairTriangles(const T3DXYField& lines, int64_t first, int64_t count,
                       TMasTriangle& triangles, T3DPoint& minimum, T3DPoint& maximum);
