// The benchmark town as plain numbers: where each zone, building and van is, how big, which way
// it faces and how fast it goes. Both physics benchmarks (ours and the Box2D one) build their
// worlds from the same layout, so the two measure the same scene.
#pragma once

#include <random>
#include <vector>

namespace bench {

inline constexpr float kTownSide = 2000.0f;  // metres, side of the square everything shares

struct TownBox {
    float x = 0, z = 0;          // centre on the ground, metres
    float yaw = 0;               // degrees about +y
    float sizeX = 0, sizeZ = 0;  // full extents, metres
};

struct TownVan {
    TownBox box;
    bool kinematic = false;  // placed each step (a mover), else moved by its velocity
    float vx = 0, vz = 0;    // m/s
};

struct TownLayout {
    std::vector<TownBox> zones;      // triggers
    std::vector<TownBox> buildings;  // solids
    std::vector<TownVan> vans;

    TownLayout(int zoneCount, int buildingCount, int vanCount, bool vansMove) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> where(0, kTownSide), extent(3, 12), turn(-180, 180),
            speed(5, 30);
        auto box = [&] {
            TownBox b;
            b.x = where(rng);
            b.z = where(rng);
            b.yaw = turn(rng);
            b.sizeX = extent(rng);
            b.sizeZ = extent(rng);
            return b;
        };
        for (int i = 0; i < zoneCount; ++i) zones.push_back(box());
        for (int i = 0; i < buildingCount; ++i) buildings.push_back(box());
        for (int i = 0; i < vanCount; ++i) {
            TownVan v;
            v.box.x = where(rng);
            v.box.z = where(rng);
            v.box.yaw = turn(rng);
            v.box.sizeX = 2;
            v.box.sizeZ = 4.5f;
            v.kinematic = i % 2 == 0;
            const float s = speed(rng);
            // yaw 0 faces +z; a positive yaw turns +z towards +x
            const float rad = v.box.yaw * 3.14159265358979f / 180.0f;
            if (vansMove) {
                v.vx = std::sin(rad) * s;
                v.vz = std::cos(rad) * s;
            }
            vans.push_back(v);
        }
    }
};

/// Turns a velocity component back at the town's edge, as both benchmarks' movers do.
inline void bounceAtEdge(float position, float& velocity) {
    if ((position < 0 && velocity < 0) || (position > kTownSide && velocity > 0))
        velocity = -velocity;
}

}  // namespace bench
