// Every level's drivable area is closed: a flood fill over the ground from the van's start, over
// the cells a van's centre could reach past the solids of the scene as built, never reaches the
// edge of a field well beyond the town, and reaches the whole route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/physics.hpp"
#include "game/gameplay/van_manager.hpp"
#include "game/shell/menu_manager.hpp"
#include "scenes/level_data.hpp"
#include "scenes/scenes.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace {

using vr::Vec3;

constexpr float kCell = 0.5f;     // metres
constexpr float kField = 60.0f;   // metres of ground searched beyond the route's bounds
constexpr float kVanHalf = 0.9f;  // metres: a gap under twice this stops a van 2 m wide
constexpr float kWallTop = 0.3f;  // metres: lower solids are ground the van drives over

/// A solid's footprint on the ground, grown by half a van.
struct Footprint {
    Vec3 centre;
    vr::Quat toLocal;
    float halfX, halfZ;
    bool covers(Vec3 p) const {
        Vec3 l = toLocal.rotate(p - centre);
        return std::abs(l.x) <= halfX && std::abs(l.z) <= halfZ;
    }
};

std::vector<Footprint> solids(vr::Engine& engine) {
    std::vector<Footprint> out;
    for (const auto& o : engine.objects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (vr::BoxVolume* box : o->getComponents<vr::BoxVolume>()) {
            if (box->isTrigger || !box->isActiveAndEnabled() || box->attachedBody()) continue;
            Vec3 c = box->worldCenter(), h = box->worldHalfExtents();
            if (c.y + h.y < kWallTop) continue;
            out.push_back({c, o->rotation().inverse(), h.x + kVanHalf, h.z + kVanHalf});
        }
    }
    return out;
}

class LevelClosure : public vr::testing::EngineTest, public ::testing::WithParamInterface<int> {
protected:
    LevelClosure() { scenes::registerAll(engine); }
};

TEST_P(LevelClosure, NoWayOutOfTheTownAndTheWholeRouteOpen) {
    const int L = GetParam();
    game::Menu_manager::VanLevels(engine) = L;
    engine.loadScene(scenes::kGameplayScene);
    step();
    ASSERT_NE(game::Van_manager::Instance.get(), nullptr);
    const std::vector<Footprint> walls = solids(engine);
    const scenes::LevelData& d = scenes::level(L);

    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (Vec3 p : d.route) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    minX -= kField, minZ -= kField;
    const int nx = static_cast<int>((maxX + kField - minX) / kCell) + 1;
    const int nz = static_cast<int>((maxZ + kField - minZ) / kCell) + 1;
    auto cellOf = [&](Vec3 p) {
        return std::pair{static_cast<int>((p.x - minX) / kCell),
                         static_cast<int>((p.z - minZ) / kCell)};
    };
    auto centreOf = [&](int x, int z) {
        return Vec3{minX + (static_cast<float>(x) + 0.5f) * kCell, 0,
                    minZ + (static_cast<float>(z) + 0.5f) * kCell};
    };
    auto index = [&](int x, int z) { return static_cast<std::size_t>(z) * nx + x; };

    std::vector<char> blocked(static_cast<std::size_t>(nx) * nz, 0), reached(blocked.size(), 0);
    for (const Footprint& f : walls) {
        // Each solid marks the cells within its reach only.
        const float reach = std::hypot(f.halfX, f.halfZ);
        auto [x0, z0] = cellOf(f.centre - Vec3{reach, 0, reach});
        auto [x1, z1] = cellOf(f.centre + Vec3{reach, 0, reach});
        for (int z = std::max(z0, 0); z <= std::min(z1, nz - 1); ++z)
            for (int x = std::max(x0, 0); x <= std::min(x1, nx - 1); ++x)
                if (f.covers(centreOf(x, z))) blocked[index(x, z)] = 1;
    }

    std::vector<std::pair<int, int>> todo{cellOf(d.vanStart.position)};
    ASSERT_FALSE(blocked[index(todo[0].first, todo[0].second)]) << "the van starts in a wall";
    reached[index(todo[0].first, todo[0].second)] = 1;
    bool leaked = false;
    while (!todo.empty() && !leaked) {
        auto [x, z] = todo.back();
        todo.pop_back();
        for (auto [dx, dz] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            int ax = x + dx, az = z + dz;
            if (ax < 0 || az < 0 || ax >= nx || az >= nz) {
                leaked = true;
                ADD_FAILURE() << "level " << L << ": a way out near (" << centreOf(x, z).x << ", "
                              << centreOf(x, z).z << ")";
                break;
            }
            if (blocked[index(ax, az)] || reached[index(ax, az)]) continue;
            reached[index(ax, az)] = 1;
            todo.push_back({ax, az});
        }
    }
    if (leaked) return;
    const float length = scenes::routeLength(d.route);
    for (float at = 0; at <= length; at += 1) {
        auto [x, z] = cellOf(scenes::routePose(d.route, at).position);
        EXPECT_TRUE(reached[index(x, z)])
            << "level " << L << ": the route is closed at " << at << " m";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelClosure, ::testing::Range(0, scenes::kLevelCount));

// The fence ring on its own, without the buildings: it closes the town by itself, so a later
// change to where the buildings stand cannot open a gap.
TEST(FenceRing, EachSideMeetsTheNextAndNoneCrossesTheRoadOrItsZones) {
    for (int L = 0; L < scenes::kLevelCount; ++L) {
        const scenes::LevelData& d = scenes::level(L);
        ASSERT_EQ(d.barriers.size(), 2 * d.route.size()) << L;
        for (std::size_t i = 0; i < d.barriers.size(); ++i) {
            const scenes::Barrier& a = d.barriers[i];
            const scenes::Barrier& b = d.barriers[(i + 1) % d.barriers.size()];
            Vec3 aEnd = a.pose.toWorld({0, 0, a.size.z / 2 - scenes::kFenceThickness / 2});
            Vec3 bStart = b.pose.toWorld({0, 0, -b.size.z / 2 + scenes::kFenceThickness / 2});
            EXPECT_LT(distance(aEnd, bStart), 1e-3f) << "level " << L << " side " << i;
            EXPECT_GT(a.size.y, kWallTop);
        }
        // Every point of the fence keeps clear of the road's zones, which reach facade to facade.
        for (const scenes::Barrier& b : d.barriers)
            for (float t = -0.5f; t <= 0.5f; t += 0.01f) {
                Vec3 p = b.pose.toWorld({0, 0, t * b.size.z});
                EXPECT_GE(scenes::distanceToRoute(d.route, p), d.pickZone.size.x / 2) << L;
            }
    }
}

}  // namespace
