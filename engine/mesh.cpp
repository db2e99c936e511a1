/*
 * Turns shape kinds and hand-placed faces into vertex and index lists. makeMesh halves the size
 * and passes it to quad for flat faces, or to lathe for round ones, which sweeps a list of rings
 * about y; disc closes the cylinder's ends. MeshBuilder adds faces call by call, and its quads and
 * triangles get their own vertices so edges stay sharp. New indices are offset by the vertex count
 * at the start of each addition, so parts can follow one another in one mesh.
 */
#include "engine/mesh.hpp"

#include <algorithm>
#include <cmath>

namespace vr {
namespace {

constexpr float kTiny = 1e-6f;  // metres; keeps normals finite on flattened shapes

// Works on a cube of half size 1 and scales by half at the end. With n = +x and v = +y, u is +z
// and the first corner is (1, -1, -1) times half, at texture (0, 1). flat drops the step along n,
// which puts the face through the centre.
void quad(MeshData& m, Vec3 n, Vec3 v, Vec3 half, bool flat) {
    Vec3 u = cross(n, v);  // seen from outside: u right, v up
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    const float su[4] = {-1, -1, 1, 1}, sv[4] = {-1, 1, 1, -1};
    for (int i = 0; i < 4; ++i) {
        Vec3 p = mul((flat ? Vec3{} : n) + u * su[i] + v * sv[i], half);
        m.vertices.push_back({p, n, {(su[i] + 1) / 2, (1 - sv[i]) / 2}});
    }
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

/// A ring of the surface of revolution about y: radius factor rho (0..1 of the semi-axes),
/// height y, and the surface gradient (gRho, gY) in those coordinates.
struct Ring {
    float rho, y, gRho, gY;
};

// Rings must run from bottom to top, or the triangles face inward. Each ring gets s + 1 vertices:
// the last repeats the first position but has texture u = 1 instead of 0, so the texture does not
// run backwards across the seam.
void lathe(MeshData& m, const std::vector<Ring>& rings, float rx, float rz, float yMin,
           float yMax, int s = kMeshSegments) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    float height = std::max(yMax - yMin, kTiny);
    float nx = std::max(rx, kTiny), nz = std::max(rz, kTiny);
    for (const Ring& r : rings)
        for (int j = 0; j <= s; ++j) {
            float t = 2 * kPi * static_cast<float>(j) / s;
            float c = std::cos(t), sn = std::sin(t);
            Vec3 p{r.rho * rx * c, r.y, r.rho * rz * sn};
            // Dividing the gradient by each semi-axis keeps normals perpendicular to an elliptical
            // surface; scaling a circle's normals like its positions would tilt them wrongly.
            Vec3 n = Vec3{r.gRho * c / nx, r.gY, r.gRho * sn / nz}.normalized();
            m.vertices.push_back({p, n, {static_cast<float>(j) / s, (yMax - r.y) / height}});
        }
    for (std::size_t i = 0; i + 1 < rings.size(); ++i)
        for (int j = 0; j < s; ++j) {
            auto row = static_cast<std::uint32_t>(i) * (s + 1);
            std::uint32_t a = base + row + j, b = a + 1, c = a + s + 1, d = c + 1;
            // a and b lie on ring i, c and d on the ring above. At a pole (rho 0) a ring shrinks
            // to one point, so the triangle with two corners there has no area and is left out.
            if (rings[i].rho > 0) m.indices.insert(m.indices.end(), {a, c, b});
            if (rings[i + 1].rho > 0) m.indices.insert(m.indices.end(), {b, c, d});
        }
}

// Has its own rim vertices instead of sharing the side's, because the cap's normals point along y
// and the side's point outward. The winding and the texture's vertical direction flip with top, so
// both caps face out.
void disc(MeshData& m, float y, float rx, float rz, bool top) {
    constexpr int s = kMeshSegments;
    auto center = static_cast<std::uint32_t>(m.vertices.size());
    Vec3 n{0, top ? 1.0f : -1.0f, 0};
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int j = 0; j <= s; ++j) {
        float t = 2 * kPi * static_cast<float>(j) / s;
        float c = std::cos(t), sn = std::sin(t);
        m.vertices.push_back({{rx * c, y, rz * sn}, n, {0.5f + c / 2, 0.5f + (top ? -sn : sn) / 2}});
    }
    for (int j = 0; j < s; ++j) {
        std::uint32_t a = center + 1 + j, b = a + 1;
        if (top)
            m.indices.insert(m.indices.end(), {center, b, a});
        else
            m.indices.insert(m.indices.end(), {center, a, b});
    }
}

MeshData cylinder(float rx, float height, float rz) {
    MeshData m;
    float h = height / 2;
    lathe(m, {{1, -h, 1, 0}, {1, h, 1, 0}}, rx, rz, -h, h);
    disc(m, h, rx, rz, true);
    disc(m, -h, rx, rz, false);
    return m;
}

MeshData sphere(Vec3 half, int segments, int ringCount) {
    MeshData m;
    float ry = std::max(half.y, kTiny);
    std::vector<Ring> rings;
    for (int k = 0; k <= ringCount; ++k) {
        float phi = kPi * static_cast<float>(k) / static_cast<float>(ringCount);
        // The ends are set to exactly 0 because the sine of a rounded pi is not, and lathe
        // recognizes a pole by its rho.
        float rho = k == 0 || k == ringCount ? 0 : std::sin(phi);
        float y = -half.y * std::cos(phi);
        // Half the gradient of the ellipsoid equation; lathe supplies the division by rx and rz
        // and normalizes the result.
        rings.push_back({rho, y, rho, y / (ry * ry)});
    }
    lathe(m, rings, half.x, half.z, -half.y, half.y, segments);
    return m;
}

MeshData capsule(Vec3 half, int segments, int ringCount) {
    MeshData m;
    // A half size of (0.5, 1, 0.5) gives caps 0.5 high and a middle from y = -0.5 to 0.5. When
    // half.y is the smallest, the caps meet at y = 0 and no middle is left.
    float ry = std::max(std::min({half.x, half.z, half.y}), kTiny);  // the caps' height
    float yb = -half.y + ry, yt = half.y - ry;
    const int kCap = std::max(ringCount / 2, 1);
    std::vector<Ring> rings;
    auto capRing = [&](float phi, float yc, bool pole) {
        float rho = pole ? 0 : std::sin(phi);
        float y = yc - ry * std::cos(phi);
        rings.push_back({rho, y, rho, (y - yc) / (ry * ry)});
    };
    auto at = [&](int k) { return kPi / 2 * static_cast<float>(k) / static_cast<float>(kCap); };
    for (int k = 0; k <= kCap; ++k) capRing(at(k), yb, k == 0);
    for (int k = yt > yb ? 0 : 1; k <= kCap; ++k)  // no second equator when there is no middle
        capRing(kPi / 2 + at(k), yt, k == kCap);
    lathe(m, rings, half.x, half.z, -half.y, half.y, segments);
    return m;
}

}  // namespace

MeshData makeMesh(MeshKind kind, Vec3 size) { return makeMesh(kind, size, kMeshSegments, kMeshRings); }

MeshData makeMesh(MeshKind kind, Vec3 size, int segments, int rings) {
    // Fewer than 3 segments enclose no volume, and fewer than 2 ring steps would leave a sphere
    // with nothing but its two poles.
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    // Absolute values, since a negative half size would mirror the shape and turn its triangles
    // inside out.
    Vec3 half{std::abs(size.x) / 2, std::abs(size.y) / 2, std::abs(size.z) / 2};
    switch (kind) {
        case MeshKind::Box: {
            MeshData m;
            quad(m, {1, 0, 0}, {0, 1, 0}, half, false);
            quad(m, {-1, 0, 0}, {0, 1, 0}, half, false);
            quad(m, {0, 0, 1}, {0, 1, 0}, half, false);
            quad(m, {0, 0, -1}, {0, 1, 0}, half, false);
            quad(m, {0, 1, 0}, {0, 0, 1}, half, false);
            quad(m, {0, -1, 0}, {0, 0, -1}, half, false);
            return m;
        }
        case MeshKind::Plane: {
            MeshData m;
            quad(m, {0, 1, 0}, {0, 0, 1}, half, true);
            return m;
        }
        case MeshKind::Sphere: return sphere(half, segments, rings);
        // cylinder takes a full height, hence the doubling. It keeps the default segment count, so
        // segments and rings act on spheres and capsules only.
        case MeshKind::Cylinder: return cylinder(half.x, 2 * half.y, half.z);
        case MeshKind::Capsule: return capsule(half, segments, rings);
        case MeshKind::Wheel: {
            // Built along y, then turned a quarter about z so the axle lies along x.
            MeshData m = cylinder(half.y, 2 * half.x, half.z);
            for (auto& v : m.vertices) {
                // A true rotation, not a swap of x and y, which would mirror the mesh and reverse
                // its winding.
                v.position = {-v.position.y, v.position.x, v.position.z};
                v.normal = {-v.normal.y, v.normal.x, v.normal.z};
            }
            return m;
        }
        case MeshKind::Custom: return {};
    }
    return {};
}

}  // namespace vr

namespace vr {

// Does not run make: MadeOnce calls it at the first get(). So center and size have to be given up
// front, and whatever make captures must stay valid until then.
MeshSourceRef makeMeshSource(std::string name, Vec3 center, Vec3 size,
                             std::function<MeshData()> make, bool ground) {
    auto s = std::make_shared<MeshSource>();
    s->name = std::move(name);
    s->ground = ground;
    s->center = center;
    s->size = absolute(size);
    s->made = std::make_shared<const MadeOnce<MeshData>>(std::move(make));
    return s;
}

// A null source clears the mesh but leaves the renderer's center and size as they were. The move
// comes last because both are read through source.
void showMesh(MeshRenderer& r, MeshSourceRef source) {
    r.kind = MeshKind::Custom;
    if (source) {
        r.center = source->center;
        r.size = source->size;
    }
    r.mesh = std::move(source);
}

// Corners go bottom left, top left, top right, bottom right as seen from the front, with v0 at the
// top edge.
MeshBuilder& MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, UvRect uv) {
    Vec3 n = cross(b - a, c - a);
    // If b and c coincide, as on the side of a box tapered to a point, the first cross product is
    // zero and the other triangle supplies the normal.
    if (n.length() < kTiny) n = cross(c - a, d - a);
    n = n.length() < kTiny ? Vec3{0, 1, 0} : n.normalized();
    auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
    mesh_.vertices.push_back({a, n, {uv.u0, uv.v1}});
    mesh_.vertices.push_back({b, n, {uv.u0, uv.v0}});
    mesh_.vertices.push_back({c, n, {uv.u1, uv.v0}});
    mesh_.vertices.push_back({d, n, {uv.u1, uv.v1}});
    mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    return *this;
}

MeshBuilder& MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, Vec2 uv) {
    Vec3 n = cross(b - a, c - a);
    n = n.length() < kTiny ? Vec3{0, 1, 0} : n.normalized();
    auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
    for (Vec3 p : {a, b, c}) mesh_.vertices.push_back({p, n, uv});
    mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2});
    return *this;
}

MeshBuilder& MeshBuilder::taperedBox(Vec3 at, Vec3 size, Vec2 taper, UvRect uv, Quat rotation) {
    const Vec3 h = absolute(size) * 0.5f;
    // taper is the total width taken off the top: size.x 2 with taper.x 0.5 gives tx 0.75, a top
    // 1.5 wide. Larger tapers stop at a ridge or point instead of crossing over.
    const float tx = std::max(h.x - taper.x / 2, 0.0f), tz = std::max(h.z - taper.y / 2, 0.0f);
    // Bottom corners then top corners, counted round from (-x, -z).
    const Vec3 local[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z},
                           {-h.x, -h.y, h.z},  {-tx, h.y, -tz},   {tx, h.y, -tz},
                           {tx, h.y, tz},      {-tx, h.y, tz}};
    Vec3 p[8];
    for (int i = 0; i < 8; ++i) p[i] = at + rotation.rotate(local[i]);
    // Each face clockwise seen from outside, bottom edge first.
    quad(p[0], p[4], p[5], p[1], uv);  // -z
    quad(p[2], p[6], p[7], p[3], uv);  // +z
    quad(p[3], p[7], p[4], p[0], uv);  // -x
    quad(p[1], p[5], p[6], p[2], uv);  // +x
    quad(p[4], p[7], p[6], p[5], uv);  // top
    quad(p[3], p[0], p[1], p[2], uv);  // bottom
    return *this;
}

MeshBuilder& MeshBuilder::box(Vec3 at, Vec3 size, UvRect uv, Quat rotation) {
    return taperedBox(at, size, {0, 0}, uv, rotation);
}

MeshBuilder& MeshBuilder::prism(Vec3 at, float radius, float height, int sides, UvRect uv,
                                Quat rotation) {
    sides = std::max(sides, 3);
    const float h = std::abs(height) / 2;
    std::vector<Vec3> bottom, top;
    for (int j = 0; j < sides; ++j) {
        float t = 2 * kPi * static_cast<float>(j) / static_cast<float>(sides);
        Vec3 r{radius * std::cos(t), 0, radius * std::sin(t)};
        bottom.push_back(at + rotation.rotate(r + Vec3{0, -h, 0}));
        top.push_back(at + rotation.rotate(r + Vec3{0, h, 0}));
    }
    for (int j = 0; j < sides; ++j) {
        // Wraps the last side back to corner 0.
        int k = (j + 1) % sides;
        quad(bottom[j], top[j], top[k], bottom[k], uv);
    }
    const Vec2 c{(uv.u0 + uv.u1) / 2, (uv.v0 + uv.v1) / 2};
    // Fans each cap out from corner 0, sides - 2 triangles apiece, so 6 sides need 4. The top
    // lists j + 1 before j to face up, the bottom the reverse.
    for (int j = 1; j + 1 < sides; ++j) {
        triangle(top[0], top[j + 1], top[j], c);
        triangle(bottom[0], bottom[j], bottom[j + 1], c);
    }
    return *this;
}

// Moves and turns without scaling, so normals keep their length and winding holds. other must not
// be the mesh being built, as push_back may reallocate the vertices being read.
MeshBuilder& MeshBuilder::append(const MeshData& other, Vec3 at, Quat rotation) {
    auto base = static_cast<std::uint32_t>(mesh_.vertices.size());
    for (MeshVertex v : other.vertices) {
        v.position = at + rotation.rotate(v.position);
        v.normal = rotation.rotate(v.normal);
        mesh_.vertices.push_back(v);
    }
    for (std::uint32_t i : other.indices) mesh_.indices.push_back(base + i);
    return *this;
}

}  // namespace vr
