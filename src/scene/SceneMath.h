#pragma once
// Camera arithmetic of the 3D controls, kept apart from GL so it can be checked
// without a context: 4x4 matrices in GL's column-major order, the Euler split of
// the orientation, the frustum of a control, the wheel zoom limits and the turn of
// a content item.

#include <array>

#include "scene/SceneTypes.h"

namespace scenebase {

using TMatrix4 = std::array<float, 16>;  // column-major, m[col * 4 + row]

TMatrix4 IdentityMatrix();
// a * b, as glMultMatrix(b) does to a current matrix a.
TMatrix4 MultiplyMatrix(const TMatrix4& a, const TMatrix4& b);
// The matrix of glRotatef(angleDeg, x, y, z) for a unit axis.
TMatrix4 RotationMatrix(float angleDeg, float x, float y, float z);
// m * rotation, the effect of glRotatef on the current matrix m.
TMatrix4 RotateRight(const TMatrix4& m, float angleDeg, float x, float y, float z);

// Splits an orientation into angles (degrees) such that Rx(X)·Ry(Y)·Rz(Z) rebuilds
// it; when the view runs along the content's Y axis the turn goes into X and Y only.
void MatrixToEuler(const TMatrix4& m, float& X, float& Y, float& Z);

// The first step of a frame: folds the pending mouse rotation (screen axes) into the
// stored orientation, clears it, and re-derives the matrix and the Euler angles.
struct TOrientation {
    float MouseXRot = 0;  // FMouseXRot
    float MouseYRot = 0;  // FMouseYRot
    float RotationX = 0;
    float RotationY = 0;
    float RotationZ = 0;
};
TMatrix4 UpdateOrientation(TOrientation& o);

// Frustum half-extents at the near plane and the near distance for a control of
// width x height pixels: the longer side spans `halfExtent`, the near distance is
// `nearFactor` scaled by shorter/longer, so the shorter side always sees
// 2·atan(halfExtent/nearFactor).
struct TFrustum {
    double Fr_X = 1;
    double Fr_Y = 1;
    double Fr_Z = 4;
};
TFrustum ComputeFrustum(int width, int height, double halfExtent, double nearFactor);

// Aspect factors of the overlay: the longer side gets longer/shorter, the other 1.
struct TAspect {
    double K_X = 1;
    double K_Y = 1;
};
TAspect ComputeAspect(double frX, double frY);

// Wheel zoom: depth · 1.001^delta, then |depth| kept within [lower, upper] on the
// side of the view axis that the handedness gives (positive when left-handed).
float WheelDepth(float depth, int delta, float lower, float upper, bool lrSystCoord);
float ClampDepth(float depth, float lower, float upper, bool lrSystCoord);

// The turn a content item applies by its TypeRot, from its angles (degrees), its
// 3x3 matrix (column by column) and its quaternion (x, y, z, w). trDelta gives the
// identity: its turn accumulates in the item, and only the scene's objects use it.
// trEilerZYX also stores its 3x3 part into matrixR.
TMatrix4 ItemRotation(TTypeRotation type, float rotX, float rotY, float rotZ,
                      std::array<float, 9>& matrixR, const std::array<float, 4>& quaterR);

}  // namespace scenebase
