/*
 * Builds the quad mesh of a series' output grid into the arrays of a TVideoMas and keeps those
 * arrays sized. BuildVideoMesh zeroes the counts, rejects an empty grid or a single point, and
 * picks the builder for the series type. Each builder first grows every array it will write; if
 * one cannot grow, every mesh array is released, a memory message is shown, and the counts stay
 * zero. TBuilder writes vertices and quads, and with LightNormal it folds each quad's normal into
 * that quad's vertices, so a quad has to come after its four vertices. Counts are set only after
 * every entry is written.
 */
#include "surface_plugin/graph/Mesh.h"

#include <cmath>
#include <limits>
#include <new>
#include <numbers>
#include <stdexcept>

#include "core/Messages.h"
#include "surface_plugin/graph/GraphMessages.h"

namespace {

// Quads index their vertices with 32 bits; a mesh beyond that is as impossible as one
// that does not fit in memory.
constexpr int64_t MaxEntries = std::numeric_limits<uint32_t>::max();

// Arrays only grow: a request within the current length keeps the array as it is. False when n
// exceeds what 32-bit indices address, or when the allocation throws.
template <class T> bool GrowArray(std::vector<T>& a, int64_t n) {
    if (int64_t(a.size()) >= n) return true;
    if (n > MaxEntries) return false;
    try {
        a.resize(std::size_t(GrownLength(int64_t(a.size()), n)));
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return false;
}

// Releases every array of the mesh, not just the one that failed. It returns false, so a grow
// function can return its result directly.
bool Failed(TVideoMas& m, int msg) {
    ReleaseMesh(m);
    ShowPlainMessage(GraphMsgText[msg]);
    return false;
}

struct TVec {
    double X, Y, Z;
};
// Differences are taken in double, so the cross product is not done in float.
TVec Sub(const TXYZ& a, const TXYZ& b) { return {double(a.X) - b.X, double(a.Y) - b.Y, double(a.Z) - b.Z}; }
TVec Cross(const TVec& a, const TVec& b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
// A zero vector stays zero rather than turning into NaNs.
TVec Normalised(const TVec& v) {
    const double len = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
    return len > 0 ? TVec{v.X / len, v.Y / len, v.Z / len} : v;
}

class TBuilder {
public:
    TBuilder(TVideoMas& m, bool lightNormal) : M(m), LightNormal(lightNormal) {}

    // A vertex that takes a quad's normal starts from the zero normal. Without LightNormal,
    // surface vertices keep that zero normal.
    void Vertex(int64_t k, double x, double y, double z, TXYZ normal = {0, 0, 0}) {
        M.VertPos[std::size_t(k)] = {float(x), float(y), float(z)};
        M.VertNorm[std::size_t(k)] = normal;
    }
    // A quad of the surface (or of a bar or cylinder), its normal folded into its
    // vertices: each stored normal becomes the normalised mean of itself and the quad's.
    void Face(int64_t k, TCFace f) {
        M.FaceM[std::size_t(k)] = f;
        if (!LightNormal) return;
        const TXYZ* p = M.VertPos.data();
        // The normal is the cross product of V3−V1 and V2−V1. Each later quad halves the weight of
        // what a vertex already holds. Example: a zero normal averaged with n gives n/2, which
        // normalises back to n.
        const TVec n = Normalised(Cross(Sub(p[f.V3], p[f.V1]), Sub(p[f.V2], p[f.V1])));
        for (uint32_t v : {f.V1, f.V2, f.V3, f.V4}) {
            TXYZ& s = M.VertNorm[v];
            const TVec b = Normalised({(s.X + n.X) / 2, (s.Y + n.Y) / 2, (s.Z + n.Z) / 2});
            s = {float(b.X), float(b.Y), float(b.Z)};
        }
    }

    TVideoMas& M;
    const bool LightNormal;
};

// Truncates to 32 bits. GrowArray refuses more entries than uint32 can index, so indices up to the
// counts fit.
uint32_t U(int64_t v) { return uint32_t(v); }

void BuildSurface(TVideoMas& m, const TDataOutSer& g, bool lightNormal) {
    // R and C are last indices. Example: R = 2, C = 3 gives cols = 4 and G = 12 grid vertices, 32
    // skirt vertices (4C+4R+12) and up to 11 skirt quads (2C+2R+1).
    const int64_t R = g.CountElemY, C = g.CountElemX, cols = C + 1;
    const int64_t G = (R + 1) * cols;
    if (!GrowVertexArrays(m, G + 4 * C + 4 * R + 12) || !GrowFaceArray(m, m.FaceM, R * C) ||
        !GrowFaceArray(m, m.FaceM2, 2 * C + 2 * R + 1))
        return;
    TBuilder b(m, lightNormal);
    const double zmin = g.MinMaxValZ.Min;
    const auto& X = g.MasX;
    const auto& Y = g.MasY;
    const auto& Z = g.MasZ;
    // Grid vertices are row-major: row i, column j sits at j + cols·i.
    for (int64_t i = 0; i <= R; ++i)
        for (int64_t j = 0; j <= C; ++j) b.Vertex(j + cols * i, X[j], Y[i], Z[i][j]);

    // The skirt closes the surface down to its lowest level: its own vertices (normals
    // facing out of each side), pairs of surface and bottom along each edge.
    const int64_t front = G, back = front + 2 * cols, left = back + 2 * cols;
    // Each block holds a pair of vertices per edge point, plus four bottom corners. Front and back
    // pairs are top then bottom; left and right pairs are bottom then top, which is why the skirt
    // loops below list their indices differently.
    const int64_t right = left + 2 * (R + 1), corners = right + 2 * (R + 1);
    for (int64_t j = 0; j <= C; ++j) {
        b.Vertex(front + 2 * j, X[j], Y[0], Z[0][j], {0, -1, 0});
        b.Vertex(front + 2 * j + 1, X[j], Y[0], zmin, {0, -1, 0});
        b.Vertex(back + 2 * j, X[j], Y[R], Z[R][j], {0, 1, 0});
        b.Vertex(back + 2 * j + 1, X[j], Y[R], zmin, {0, 1, 0});
    }
    for (int64_t i = 0; i <= R; ++i) {
        b.Vertex(left + 2 * i, X[0], Y[i], zmin, {-1, 0, 0});
        b.Vertex(left + 2 * i + 1, X[0], Y[i], Z[i][0], {-1, 0, 0});
        b.Vertex(right + 2 * i, X[C], Y[i], zmin, {1, 0, 0});
        b.Vertex(right + 2 * i + 1, X[C], Y[i], Z[i][C], {1, 0, 0});
    }
    const TXYZ down{0, 0, -1};
    b.Vertex(corners, X[0], Y[0], zmin, down);
    b.Vertex(corners + 1, X[C], Y[0], zmin, down);
    b.Vertex(corners + 2, X[C], Y[R], zmin, down);
    b.Vertex(corners + 3, X[0], Y[R], zmin, down);

    for (int64_t i = 0; i < R; ++i)
        for (int64_t j = 0; j < C; ++j) {
            const int64_t v = j + cols * i;
            // The corners run v, the one above in the next row, its right neighbour, then v + 1.
            // The skirt quads follow the same winding.
            b.Face(i * C + j, {U(v), U(v + cols), U(v + cols + 1), U(v + 1)});
        }

    // Skirt quads wound like the surface's, so each faces out of the box.
    int64_t k = 0;
    // Written directly, not through TBuilder, so skirt quads leave the stored normals untouched.
    auto skirt = [&](int64_t a, int64_t b2, int64_t c, int64_t d) {
        m.FaceM2[std::size_t(k++)] = {U(a), U(b2), U(c), U(d)};
    };
    for (int64_t j = 0; j < C; ++j) {
        const int64_t s = front + 2 * j;
        skirt(s + 1, s, s + 2, s + 3);
    }
    for (int64_t j = 0; j < C; ++j) {
        const int64_t s = back + 2 * j;
        skirt(s + 3, s + 2, s, s + 1);
    }
    for (int64_t i = 0; i < R; ++i) {
        const int64_t s = left + 2 * i;
        skirt(s + 2, s + 3, s + 1, s);
    }
    for (int64_t i = 0; i < R; ++i) {
        const int64_t s = right + 2 * i;
        skirt(s, s + 1, s + 3, s + 2);
    }
    // The bottom plate at zmin, across the four corners.
    skirt(corners, corners + 1, corners + 2, corners + 3);

    m.CountVert = U(G + 4 * C + 4 * R + 12);
    m.CountFace = U(R * C);
    m.CountFace2 = U(k);
}

void BuildBars(TVideoMas& m, const TDataOutSer& g, const TMeshSettings& s) {
    const int64_t R = g.CountElemY, C = g.CountElemX, points = (R + 1) * (C + 1);
    if (!GrowVertexArrays(m, 8 * points) || !GrowFaceArray(m, m.FaceM, 6 * points)) return;
    TBuilder b(m, s.LightNormal);
    // Each box is centred on its grid point and is WidthBar wide in X and Y.
    const double w = s.WidthBar / 2;
    int64_t box = 0;
    for (int64_t i = 0; i <= R; ++i)
        for (int64_t j = 0; j <= C; ++j, ++box) {
            // Y is shifted by MinInputY, so the first line sits at Y = 0. Each box stands from Z =
            // 0 up to the grid value h.
            const double x = g.MasX[j], y = g.MasY[i] - s.MinInputY, h = g.MasZ[i][j];
            const int64_t v = 8 * box;
            // 0..3 at Z = 0 and 4..7 at the top, each counter-clockwise from (-w, -w).
            for (int level = 0; level < 2; ++level) {
                const double z = level ? h : 0.0;
                b.Vertex(v + 4 * level, x - w, y - w, z);
                b.Vertex(v + 4 * level + 1, x + w, y - w, z);
                b.Vertex(v + 4 * level + 2, x + w, y + w, z);
                b.Vertex(v + 4 * level + 3, x - w, y + w, z);
            }
            // Top, bottom, then the four sides, indexed into the box's eight vertices.
            static constexpr uint32_t quads[6][4] = {{4, 7, 6, 5}, {0, 1, 2, 3}, {0, 4, 5, 1},
                                                     {2, 6, 7, 3}, {3, 7, 4, 0}, {1, 5, 6, 2}};
            for (int q = 0; q < 6; ++q) {
                const uint32_t* c = quads[q];
                b.Face(6 * box + q, {U(v + c[0]), U(v + c[1]), U(v + c[2]), U(v + c[3])});
            }
        }
    m.CountVert = U(8 * points);
    m.CountFace = U(6 * points);
}

void BuildCylinder(TVideoMas& m, const TDataOutSer& g, const TMeshSettings& s) {
    const int64_t R = g.CountElemY, C = g.CountElemX, cols = C + 1;
    if (!GrowVertexArrays(m, (R + 1) * cols) || !GrowFaceArray(m, m.FaceM, R * cols)) return;
    TBuilder b(m, s.LightNormal);
    for (int64_t i = 0; i <= R; ++i)
        for (int64_t j = 0; j <= C; ++j) {
            // The columns share the full turn without repeating 2π. Example: cols = 4 gives angles
            // 0, π/2, π and 3π/2.
            const double a = double(j) * 2 * std::numbers::pi / double(cols);
            // The grid value is added to the base radius, so Z shows as distance from the Y axis.
            const double r = g.MasZ[i][j] + s.RadiusCylinder;
            b.Vertex(j + cols * i, r * std::sin(a), g.MasY[i] - s.MinInputY, r * std::cos(a));
        }
    for (int64_t i = 0; i < R; ++i)
        for (int64_t j = 0; j <= C; ++j) {
            const int64_t next = (j + 1) % cols;  // the last column joins column 0
            const int64_t v = cols * i;
            b.Face(i * cols + j, {U(v + j), U(v + cols + j), U(v + cols + next), U(v + next)});
        }
    m.CountVert = U((R + 1) * cols);
    m.CountFace = U(R * cols);
}

}  // namespace

int64_t GrownLength(int64_t current, int64_t n) {
    if (current >= n) return current;
    // Example: current = 0, n = 10 gives B = 131072 and c = 2, so 262144. Then current = 262144, n
    // = 300000 gives c = 2, so 524288.
    const int64_t B = current >= MeshArrayStep ? current : MeshArrayStep;
    int64_t c = n / B + (n % B != 0);
    if (c < 2) c = 2;
    // Saturates instead of overflowing.
    if (c > std::numeric_limits<int64_t>::max() / B) return std::numeric_limits<int64_t>::max();
    return B * c;
}

bool GrowVertexArrays(TVideoMas& m, int64_t n) {
    // Positions and normals always grow to the same length. If the normals fail, Failed drops the
    // positions too.
    if (GrowArray(m.VertPos, n) && GrowArray(m.VertNorm, n)) return true;
    return Failed(m, 1);
}

bool GrowFaceArray(TVideoMas& m, std::vector<TCFace>& faces, int64_t n) {
    if (GrowArray(faces, n)) return true;
    return Failed(m, 2);
}

// Assigning a fresh value zeroes the counts and frees every vector.
void ReleaseMesh(TVideoMas& m) { m = TVideoMas{}; }

void ResetMeshArrays(TVideoMas& m) {
    m.CountVert = m.CountFace = m.CountFace2 = 0;
    try {
        // Fresh arrays: a large mesh before gives its memory back.
        std::vector<TXYZ>(MeshArrayStep).swap(m.VertPos);
        std::vector<TXYZ>(MeshArrayStep).swap(m.VertNorm);
        std::vector<TCFace>(MeshArrayStep).swap(m.FaceM);
    } catch (const std::bad_alloc&) {
        // Any of the three allocations failing releases the whole mesh and shows message 1.
        Failed(m, 1);
    }
}

void BuildVideoMesh(TVideoMas& m, const TDataOutSer& grid, const TMeshSettings& s) {
    // Zeroed first, so a skipped or failed build draws nothing.
    m.CountVert = m.CountFace = m.CountFace2 = 0;
    const int64_t R = grid.CountElemY, C = grid.CountElemX;
    // Negative indices mean an empty grid; R = C = 0 is a single point.
    if (R < 0 || C < 0 || (R == 0 && C == 0)) return;
    switch (s.TypeSer) {
        case tsSurface:
            // A single row makes no surface, but bars and a cylinder are still built from it.
            if (R >= 1) BuildSurface(m, grid, s.LightNormal);
            break;
        case tsBar:
            BuildBars(m, grid, s);
            break;
        case tsCylinder:
            BuildCylinder(m, grid, s);
            break;
    }
}
