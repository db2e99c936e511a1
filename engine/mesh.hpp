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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/made_once.hpp"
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

/// Negative size components count as positive. Custom gives nothing: its mesh is a source's.
MeshData makeMesh(MeshKind kind, Vec3 size = {1, 1, 1});
/// Spheres and capsules with `segments` around and `rings` pole to pole (at least 3 and 2;
/// capsules split the rings between their caps); other kinds ignore both.
MeshData makeMesh(MeshKind kind, Vec3 size, int segments, int rings);

/// A mesh made in code, shared by every renderer that shows it. Its triangles are made the first
/// time a renderer draws it, so a run that never draws (headless) never makes them. `center`
/// and `size` are the box the mesh fills, in its own metres.
struct MeshSource {
    std::string name;
    Vec3 center, size;
    /// It lies on the ground (a street and what is painted and built on it): where the renderer
    /// can afford it, shadows fall on it per pixel, as on a flat floor; else per vertex.
    bool ground = false;
    std::shared_ptr<const MadeOnce<MeshData>> made;

    const MeshData& data() const { return made->get(); }
};

MeshSourceRef makeMeshSource(std::string name, Vec3 center, Vec3 size,
                             std::function<MeshData()> make, bool ground = false);

/// A rectangle of a picture, u0 v0 top-left; a point when both corners are the same.
struct UvRect {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    static constexpr UvRect at(Vec2 p) { return {p.x, p.y, p.x, p.y}; }
};

/// Makes `r` draw `source`, its bounds those of the source.
void showMesh(MeshRenderer& r, MeshSourceRef source);

/// Builds a mesh from parts; each part's uv may point into a palette picture.
class MeshBuilder {
public:
    /// A box of `size` centred on `at`, turned by `rotation`; every face takes the uv rectangle
    /// `uv` (u0, v0, u1, v1), or a single uv point when u0 == u1 and v0 == v1.
    MeshBuilder& box(Vec3 at, Vec3 size, UvRect uv, Quat rotation = {});
    /// A box with its top face `taper` narrower on x and z (a cabin, a roof, a bevel).
    MeshBuilder& taperedBox(Vec3 at, Vec3 size, Vec2 taper, UvRect uv, Quat rotation = {});
    /// A prism along y with `sides` faces (a trunk, a pole, a limb).
    MeshBuilder& prism(Vec3 at, float radius, float height, int sides, UvRect uv,
                       Quat rotation = {});
    /// One quad: corners in order a b c d clockwise seen from the side it faces; uv rectangle
    /// mapped a=(u0,v1) b=(u0,v0) c=(u1,v0) d=(u1,v1).
    MeshBuilder& quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, UvRect uv);
    MeshBuilder& triangle(Vec3 a, Vec3 b, Vec3 c, Vec2 uv);
    /// Every vertex of `other`, moved by `at` and turned by `rotation`.
    MeshBuilder& append(const MeshData& other, Vec3 at = {}, Quat rotation = {});

    MeshData take() { return std::move(mesh_); }
    const MeshData& mesh() const { return mesh_; }

private:
    MeshData mesh_;
};

}  // namespace vr
