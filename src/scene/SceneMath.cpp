/*
 * Reproduces GL's fixed-function matrix work in column-major std::array form, so camera values can
 * be computed without a context. UpdateOrientation composes the pending mouse turn with the stored
 * Euler angles and then re-splits the result through MatrixToEuler. ComputeFrustum and
 * ComputeAspect turn a widget size into near-plane extents and overlay scale factors. WheelDepth
 * scales the camera depth and ClampDepth holds it on the side the handedness gives. ItemRotation
 * builds an item's turn matrix by rotation type.
 */
#include "scene/SceneMath.h"

#include <cmath>

namespace scenebase {

namespace {
// Equal to 180/π.
constexpr double RadToDeg = 57.29577951308232;
constexpr double DegToRad = 3.14159265358979323846 / 180.0;
}  // namespace

TMatrix4 IdentityMatrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

TMatrix4 MultiplyMatrix(const TMatrix4& a, const TMatrix4& b) {
    TMatrix4 r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            // a[k*4+row] is element (row, k) of a, and b[col*4+k] is element (k, col) of b, so r =
            // a·b.
            for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = s;
        }
    return r;
}

// The axis is not normalised. For example, (1, 0, 0) at 90° gives m[6] = 1 and m[9] = -1, which
// carries Y onto Z.
TMatrix4 RotationMatrix(float angleDeg, float x, float y, float z) {
    const double a = angleDeg * DegToRad;
    const float c = float(std::cos(a));
    const float s = float(std::sin(a));
    const float t = 1 - c;
    TMatrix4 m = IdentityMatrix();
    m[0] = x * x * t + c;
    m[1] = y * x * t + z * s;
    m[2] = x * z * t - y * s;
    m[4] = x * y * t - z * s;
    m[5] = y * y * t + c;
    m[6] = y * z * t + x * s;
    m[8] = x * z * t + y * s;
    m[9] = y * z * t - x * s;
    m[10] = z * z * t + c;
    return m;
}

TMatrix4 RotateRight(const TMatrix4& m, float angleDeg, float x, float y, float z) {
    return MultiplyMatrix(m, RotationMatrix(angleDeg, x, y, z));
}

void MatrixToEuler(const TMatrix4& m, float& X, float& Y, float& Z) {
    // For Rx·Ry·Rz, row 0 is (cosY·cosZ, -cosY·sinZ, sinY), so c = |cosY| and m[8] = sinY.
    const double c = std::sqrt(double(m[0]) * m[0] + double(m[4]) * m[4]);
    // At or below 0.005, Y lies within about 0.29° of ±90°. X and Z then share one axis, so Z is
    // set to 0 and X is read from column 1.
    if (c > 0.005) {
        // For an identity matrix, all three angles come out 0.
        X = float(-std::atan2(double(m[9]), double(m[10])) * RadToDeg);
        Y = float(-std::atan2(-double(m[8]), c) * RadToDeg);
        Z = float(-std::atan2(double(m[4]), double(m[0])) * RadToDeg);
    } else {
        X = float(-std::atan2(-double(m[6]), double(m[5])) * RadToDeg);
        Y = float(-std::atan2(-double(m[8]), c) * RadToDeg);
        Z = 0;
    }
}

TMatrix4 UpdateOrientation(TOrientation& o) {
    // The mouse turns are multiplied on the left, so they act about the eye's axes rather than the
    // content's.
    TMatrix4 m = IdentityMatrix();
    m = RotateRight(m, o.MouseXRot, 1, 0, 0);
    m = RotateRight(m, o.MouseYRot, 0, 1, 0);
    m = RotateRight(m, o.RotationX, 1, 0, 0);
    m = RotateRight(m, o.RotationY, 0, 1, 0);
    m = RotateRight(m, o.RotationZ, 0, 0, 1);
    o.MouseXRot = 0;
    o.MouseYRot = 0;
    // The stored angles absorb the mouse turn. For example, if only MouseYRot is 10, RotationY
    // becomes 10. The returned matrix is the product itself, not one rebuilt from the angles.
    MatrixToEuler(m, o.RotationX, o.RotationY, o.RotationZ);
    return m;
}

TFrustum ComputeFrustum(int width, int height, double halfExtent, double nearFactor) {
    // A control of zero height (hidden, collapsed) would divide by zero.
    const double w = width > 0 ? width : 1;
    const double h = height > 0 ? height : 1;
    TFrustum f;
    // For 800x400, Fr_X = halfExtent, Fr_Y = 0.5·halfExtent and Fr_Z = 0.5·nearFactor. A square
    // takes the second branch with the full values.
    if (w > h) {
        f.Fr_X = halfExtent;
        f.Fr_Y = halfExtent * h / w;
        f.Fr_Z = nearFactor * h / w;
    } else {
        f.Fr_X = halfExtent * w / h;
        f.Fr_Y = halfExtent;
        f.Fr_Z = nearFactor * w / h;
    }
    return f;
}

TAspect ComputeAspect(double frX, double frY) {
    TAspect a;
    // For 800x400, this gives K_X = 2 and K_Y = 1. Equal extents give 1 and 1.
    if (frX > frY) {
        a.K_X = frX / frY;
        a.K_Y = 1;
    } else {
        a.K_X = 1;
        a.K_Y = frY / frX;
    }
    return a;
}

float ClampDepth(float depth, float lower, float upper, bool lrSystCoord) {
    // In left-handed mode the depth is kept within [lower, upper]; otherwise within [-upper,
    // -lower]. A depth of the wrong sign is pulled to the nearer bound, for example -5 becomes
    // lower.
    if (lrSystCoord) {
        if (depth < lower) depth = lower;
        if (depth > upper) depth = upper;
    } else {
        if (depth > -lower) depth = -lower;
        if (depth < -upper) depth = -upper;
    }
    return depth;
}

float WheelDepth(float depth, int delta, float lower, float upper, bool lrSystCoord) {
    // Multiplying keeps the sign. A negative delta shrinks the magnitude, and a delta of 0 keeps
    // it.
    const float d = float(depth * std::pow(1.001, double(delta)));
    return ClampDepth(d, lower, upper, lrSystCoord);
}

TMatrix4 ItemRotation(TTypeRotation type, float rotX, float rotY, float rotZ,
                      std::array<float, 9>& matrixR, const std::array<float, 4>& quaterR) {
    switch (type) {
        // Falls through to the identity at the end.
        case TTypeRotation::trDelta:
            break;
        case TTypeRotation::trEilerXYZ: {
            TMatrix4 m = RotationMatrix(rotX, 1, 0, 0);
            m = RotateRight(m, rotY, 0, 1, 0);
            return RotateRight(m, rotZ, 0, 0, 1);
        }
        case TTypeRotation::trEilerYXZ: {
            const double x = rotX * DegToRad, y = rotY * DegToRad, z = rotZ * DegToRad;
            const double cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y);
            const double cz = std::cos(z), sz = std::sin(z);
            TMatrix4 m{};
            m[0] = float(cy * cz + sx * sy * sz);
            m[1] = float(-cy * sz + sx * sy * cz);
            m[2] = float(cx * sy);
            m[4] = float(cx * sz);
            m[5] = float(cx * cz);
            m[6] = float(-sx);
            m[8] = float(-sy * cz + sx * cy * sz);
            m[9] = float(sy * sz + sx * cy * cz);
            m[10] = float(cx * cy);
            m[15] = 1;
            return m;
        }
        case TTypeRotation::trEilerZYX: {
            TMatrix4 m = RotationMatrix(rotZ, 0, 0, 1);
            m = RotateRight(m, rotY, 0, 1, 0);
            m = RotateRight(m, rotX, 1, 0, 0);
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r) matrixR[size_t(c * 3 + r)] = m[size_t(c * 4 + r)];
            return m;
        }
        case TTypeRotation::trQuaternion: {
            // The quaternion is used as given, with no normalisation; (0, 0, 0, 1) gives the
            // identity.
            const float x = quaterR[0], y = quaterR[1], z = quaterR[2], w = quaterR[3];
            TMatrix4 m{};
            m[0] = 1 - 2 * (y * y + z * z);
            m[1] = 2 * (x * y - z * w);
            m[2] = 2 * (x * z + y * w);
            m[4] = 2 * (x * y + z * w);
            m[5] = 1 - 2 * (x * x + z * z);
            m[6] = 2 * (y * z - x * w);
            m[8] = 2 * (x * z - y * w);
            m[9] = 2 * (y * z + x * w);
            m[10] = 1 - 2 * (x * x + y * y);
            m[15] = 1;
            return m;
        }
        case TTypeRotation::trMatrix: {
            TMatrix4 m{};
            // Only the rotation part is filled; the translation stays zero.
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r) m[size_t(c * 4 + r)] = matrixR[size_t(c * 3 + r)];
            m[15] = 1;
            return m;
        }
    }
    return IdentityMatrix();
}

}  // namespace scenebase
