// 4x4 matrices for the renderer, column-major as GL takes them. The world is left-handed
// (x right, y up, z forward), and so is view space: the camera looks along +z.
#pragma once

#include <array>

#include "engine/math.hpp"

namespace vr::desktop {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
    const float* data() const { return m.data(); }
};

Mat4 operator*(const Mat4& a, const Mat4& b);

/// Vertical field of view in degrees; depth maps near..far to -1..1.
Mat4 perspective(float fovYDegrees, float aspect, float nearClip, float farClip);
/// A box in view space to -1..1 on each axis.
Mat4 orthographic(float halfWidth, float halfHeight, float nearZ, float farZ);
/// World to the view space of an eye at `position` turned by `rotation`.
Mat4 viewFrom(Vec3 position, Quat rotation);

/// A plane a*x + b*y + c*z + d >= 0 on the inside, (a, b, c) of unit length.
struct Plane {
    Vec3 normal;
    float d = 0;
};

/// The six clip planes of a view-projection matrix.
std::array<Plane, 6> frustumPlanes(const Mat4& viewProj);
/// Whether a sphere touches the inside of every plane.
bool sphereInside(const std::array<Plane, 6>& planes, Vec3 centre, float radius);

}  // namespace vr::desktop
