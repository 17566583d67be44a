#pragma once
// The quad mesh of a series' output grid, and the arrays that hold it. The arrays grow in
// whole multiples of at least 131072 entries, so that a growing surface does not
// reallocate at every line.

#include <cstdint>

#include "surface_plugin/graph/GraphTypes.h"

inline constexpr int64_t MeshArrayStep = 131072;

// The length an array of `current` entries gets for a request of n: current when it
// holds n already, else B·c with B = max(current, 131072) and c >= 2 the smallest factor
// that reaches n.
int64_t GrownLength(int64_t current, int64_t n);

// Room for n vertices (positions and normals) or n quads in `faces`. When memory runs
// out, the memory message of the array is shown, every mesh array is released and the
// result is false.
bool GrowVertexArrays(TVideoMas& m, int64_t n);
bool GrowFaceArray(TVideoMas& m, std::vector<TCFace>& faces, int64_t n);

// Releases every array; the mesh is empty.
void ReleaseMesh(TVideoMas& m);
// The state of a cleared series: empty, with positions, normals and surface quads
// pre-sized to one step.
void ResetMeshArrays(TVideoMas& m);

struct TMeshSettings {
    TTypeSer TypeSer;
    bool LightNormal;  // fold each quad's normal into its vertices
    double WidthBar;
    double RadiusCylinder;
    double MinInputY;  // bars and cylinders start at Y = 0
};

// Builds the mesh of `grid` (nothing for an empty grid or a single point). tsSurface
// needs two rows and adds the skirt down to the lowest output Z; tsBar makes a box per
// grid point; tsCylinder wraps each row around the Y axis.
void BuildVideoMesh(TVideoMas& m, const TDataOutSer& grid, const TMeshSettings& s);
