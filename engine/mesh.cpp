#include "engine/mesh.hpp"

#include <algorithm>
#include <cmath>

namespace vr {
namespace {

constexpr float kTiny = 1e-6f;  // metres; keeps normals finite on flattened shapes

Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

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
            Vec3 n = Vec3{r.gRho * c / nx, r.gY, r.gRho * sn / nz}.normalized();
            m.vertices.push_back({p, n, {static_cast<float>(j) / s, (yMax - r.y) / height}});
        }
    for (std::size_t i = 0; i + 1 < rings.size(); ++i)
        for (int j = 0; j < s; ++j) {
            auto row = static_cast<std::uint32_t>(i) * (s + 1);
            std::uint32_t a = base + row + j, b = a + 1, c = a + s + 1, d = c + 1;
            if (rings[i].rho > 0) m.indices.insert(m.indices.end(), {a, c, b});
            if (rings[i + 1].rho > 0) m.indices.insert(m.indices.end(), {b, c, d});
        }
}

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
        float rho = k == 0 || k == ringCount ? 0 : std::sin(phi);
        float y = -half.y * std::cos(phi);
        rings.push_back({rho, y, rho, y / (ry * ry)});
    }
    lathe(m, rings, half.x, half.z, -half.y, half.y, segments);
    return m;
}

MeshData capsule(Vec3 half, int segments, int ringCount) {
    MeshData m;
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
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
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
        case MeshKind::Cylinder: return cylinder(half.x, 2 * half.y, half.z);
        case MeshKind::Capsule: return capsule(half, segments, rings);
        case MeshKind::Wheel: {
            // Built along y, then turned a quarter about z so the axle lies along x.
            MeshData m = cylinder(half.y, 2 * half.x, half.z);
            for (auto& v : m.vertices) {
                v.position = {-v.position.y, v.position.x, v.position.z};
                v.normal = {-v.normal.y, v.normal.x, v.normal.z};
            }
            return m;
        }
    }
    return {};
}

}  // namespace vr
