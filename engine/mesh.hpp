// Triangle meshes of the primitive shapes, in metres, for the desktop to upload. Each shape fills
// the box of `size` centred on the origin:
//   Box       the box itself
//   Plane     the box's floor rectangle at y = 0, facing +y (size.y unused)
//   Sphere    an ellipsoid with semi-axes size / 2
//   Cylinder  along y, elliptic cross-section size.x by size.z, flat caps
//   Capsule   along y: round caps of radius min(size.x, size.z) / 2 (less if size.y is short)
//   Wheel     a cylinder along x (the axle), diameter size.y by size.z, width size.x
//
// Axes are the engine's left-handed ones (x right, y up, z forward). For each triangle (a, b, c)
// cross(b - a, c - a) points out of the shape, which in this space is clockwise seen from
// outside. uv (0, 0) is a picture's top-left corner; faces show pictures unmirrored from outside.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.hpp"
#include "engine/render.hpp"

namespace vr {

struct MeshVertex {
    Vec3 position;  // metres
    Vec3 normal;    // unit length
    Vec2 uv;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
};

inline constexpr int kMeshSegments = 24;  // around round shapes
inline constexpr int kMeshRings = 12;     // pole to pole on spheres, split between capsule caps

/// Negative size components count as positive.
MeshData makeMesh(MeshKind kind, Vec3 size = {1, 1, 1});
/// Spheres and capsules with `segments` around and `rings` pole to pole (at least 3 and 2;
/// capsules split the rings between their caps); other kinds ignore both.
MeshData makeMesh(MeshKind kind, Vec3 size, int segments, int rings);

}  // namespace vr
