/*
 * Builds the projection and view matrices and tests spheres against the view they span. The
 * product of projection and view, in that order, goes to frustumPlanes, and sphereInside uses its
 * planes to skip what cannot be seen. Vectors are columns, so in a * b it is b that applies first.
 */
#include "desktop/matrix.hpp"

#include <cmath>

namespace vr::desktop {

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, col);
            r.at(row, col) = s;
        }
    return r;
}

Mat4 perspective(float fovYDegrees, float aspect, float nearClip, float farClip) {
    float f = 1.0f / std::tan(fovYDegrees * kDegToRad * 0.5f);
    Mat4 p;
    p.m.fill(0);
    p.at(0, 0) = f / aspect;
    p.at(1, 1) = f;
    // With near 1 and far 3 these two terms are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives
    // 3 / 3 = 1.
    p.at(2, 2) = (farClip + nearClip) / (farClip - nearClip);
    p.at(2, 3) = -2.0f * farClip * nearClip / (farClip - nearClip);
    p.at(3, 2) = 1.0f;  // w = view z: the camera looks along +z
    return p;
}

Mat4 orthographic(float halfWidth, float halfHeight, float nearZ, float farZ) {
    Mat4 p;
    p.at(0, 0) = 1.0f / halfWidth;
    p.at(1, 1) = 1.0f / halfHeight;
    p.at(2, 2) = 2.0f / (farZ - nearZ);
    p.at(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return p;
}

Mat4 viewFrom(Vec3 position, Quat rotation) {
    Vec3 r = rotation.right(), u = rotation.up(), f = rotation.forward();
    Mat4 v;
    const Vec3 axes[3] = {r, u, f};
    for (int row = 0; row < 3; ++row) {
        v.at(row, 0) = axes[row].x;
        v.at(row, 1) = axes[row].y;
        v.at(row, 2) = axes[row].z;
        // Moves the eye itself to the origin of view space.
        v.at(row, 3) = -dot(axes[row], position);
    }
    return v;
}

std::array<Plane, 6> frustumPlanes(const Mat4& vp) {
    std::array<Plane, 6> planes;
    for (int i = 0; i < 6; ++i) {
        int row = i / 2;
        float sign = (i % 2 == 0) ? 1.0f : -1.0f;
        // Clip space keeps -w <= x <= w, so row 3 plus row 0 is the left plane and row 3 minus row
        // 0 the right; y and z follow alike.
        Vec3 n{vp.at(3, 0) + sign * vp.at(row, 0), vp.at(3, 1) + sign * vp.at(row, 1),
               vp.at(3, 2) + sign * vp.at(row, 2)};
        float d = vp.at(3, 3) + sign * vp.at(row, 3);
        float len = n.length();
        // Unit normals make d a true distance, which the radius test needs.
        if (len > 0) {
            n = n / len;
            d /= len;
        }
        planes[static_cast<std::size_t>(i)] = {n, d};
    }
    return planes;
}

bool sphereInside(const std::array<Plane, 6>& planes, Vec3 centre, float radius) {
    for (const Plane& p : planes)
        if (dot(p.normal, centre) + p.d < -radius) return false;
    return true;
}

}  // namespace vr::desktop
