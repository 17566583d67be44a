#pragma once
// Binary STL: written from the processed model (its triangle lists, or a grid), read for
// viewing only in batches that become scene elements.
//
// Layout: 80 header bytes ("NORDA" and 75 blanks when written), a little-endian 32-bit
// triangle count, then 50 bytes a triangle: normal, vertex 1, 2, 3 (twelve 32-bit
// floats) and a 16-bit attribute word (0 when written, ignored when read).
//
// Reading takes whole records to the end of the file, however many the count claims,
// and never sizes memory by the count. What it refuses:
// - a file that starts with "solid" (blanks before it allowed) and whose size is not
//   84 + 50 x its count: the text form (TextStl). A binary file whose header happens
//   to start with "solid" has a size that fits and opens.
// - a file shorter than the header and count, cut off inside a record, holding fewer
//   records than its count, or with a triangle whose corners lie on one line (its
//   normal cannot be had): ReadError, after the triangles before the fault were handed
//   over.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "plugins/PluginTypes.h"
#include "scan/ModelFiles.h"

inline constexpr int StlBatchTriangles = 5000;
inline constexpr std::size_t StlHeaderBytes = 84;
inline constexpr std::size_t StlRecordBytes = 50;

// The extent of the triangles read so far. The maxima start at 0, not below every
// value, so a model entirely below zero is centred as if it reached 0.
struct TStlBounds {
    std::array<double, 3> Min = {999999999.0, 999999999.0, 999999999.0};
    std::array<double, 3> Max = {0, 0, 0};
    // The translation that centres the model: -(max + min) / 2 on each axis.
    T3DPoint CentreShift() const;
};

// Receives each batch (at most StlBatchTriangles, normals recomputed from the vertices)
// with the bounds so far; false stops the reading (Stopped).
using TStlBatchSink = std::function<bool(const TMasTriangle& batch, const TStlBounds& bounds)>;

struct TStlReadResult {
    TModelFileStatus Status = TModelFileStatus::ReadError;
    uint32_t Count = 0;     // what the file claims
    int64_t Triangles = 0;  // handed over
    int64_t Batches = 0;
    TStlBounds Bounds;
    // The first STL read completely in this run of the program: show StlViewOnlyText.
    bool ShowViewOnlyWarning = false;
};

// Reads an STL file into batches. Progress: maximum the file's count, positions the
// triangles read after each batch, the maximum at the end. `stlWarned` is the
// program's "already warned" flag; a complete read sets it.
TStlReadResult ReadStl(const QString& fileName, const TStlBatchSink& sink, bool& stlWarned,
                       const TModelProgress& progress = {});
// Shows what a read ends with: its failure, or the one-time view-only warning.
void ShowStlReadResult(const TStlReadResult& result);

// Writes the triangles of `parts` in order; triangles with a corner at NoDataZ are left
// out and the count says how many were written. NothingToSave when there is no part.
// Progress: maximum the triangles, positions every 5001 of them.
TModelFileStatus WriteStl(const QString& fileName, const std::vector<const TMasTriangle*>& parts,
                          const TModelProgress& progress = {});
// Writes the triangles MakePairTriangles makes between neighbouring lines of a grid, two
// per cell: 2 (L - 1)(M - 1) for L full lines of M points. Like the model built from the
// grid, it ends before a pair MakePairTriangles refuses. NothingToSave below two lines.
// Progress runs over the line pairs.
TModelFileStatus WriteStlFromGrid(const QString& fileName, const T3DXYField& lines,
                                  const TModelProgress& progress = {});
