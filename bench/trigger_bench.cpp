// Physics step cost with many trigger zones: 10,000 static zones over 2 km x 2 km and 1,000
// moving vans, half kinematic (placed by the bench each step, as a mover would), half dynamic
// (moved by their velocity). Each zone and van counts its enters and leaves, so delivery is in
// the measured time; "events" is the number delivered per step. The still variants park every
// van: a step re-poses only what moved, so its cost follows the moving bodies, not the zones.
#include <benchmark/benchmark.h>

#include "bench/bench_rig.hpp"
#include "bench/town_layout.hpp"
#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"

namespace {

constexpr double kStep = vr::Engine::kFixedStep;

using bench::Rig;

struct EventCounter : vr::Component {
    long long* count;
    explicit EventCounter(long long* c) : count(c) {}
    void onTriggerEnter(vr::BoxVolume&) override { ++*count; }
    void onTriggerLeave(vr::BoxVolume&) override { ++*count; }
};

struct Van {
    vr::SceneObject* object;
    vr::Body* body;
    vr::Vec3 velocity;  // m/s, for the kinematic ones
};

struct Town {
    Rig rig;
    long long events = 0;
    std::vector<Van> vans;
    vr::PhysicsWorld* world = nullptr;

    bool moving = true;

    Town(int zones, int solids, int bodies, bool vansMove = true) : moving(vansMove) {
        vr::Engine& e = *rig.engine;
        const bench::TownLayout town(zones, solids, bodies, vansMove);
        auto place = [](vr::SceneObject& o, const bench::TownBox& b, float y) {
            o.setPosition({b.x, y, b.z});
            o.setRotation(vr::Quat::yaw(b.yaw));
        };
        vr::SceneObject& zoneRoot = e.createObject("zones");
        for (std::size_t i = 0; i < town.zones.size(); ++i) {
            const bench::TownBox& b = town.zones[i];
            vr::SceneObject& z = e.createObject("zone" + std::to_string(i), &zoneRoot);
            place(z, b, 0);
            auto& v = z.addComponent<vr::BoxVolume>();
            v.isTrigger = true;
            v.size = {b.sizeX, 3, b.sizeZ};
            z.addComponent<EventCounter>(&events);
        }
        vr::SceneObject& buildings = e.createObject("buildings");
        for (std::size_t i = 0; i < town.buildings.size(); ++i) {
            const bench::TownBox& b = town.buildings[i];
            vr::SceneObject& o = e.createObject("building" + std::to_string(i), &buildings);
            place(o, b, 0);
            o.addComponent<vr::BoxVolume>().size = {b.sizeX, 8, b.sizeZ};
        }
        for (std::size_t i = 0; i < town.vans.size(); ++i) {
            const bench::TownVan& van = town.vans[i];
            vr::SceneObject& o = e.createObject("van" + std::to_string(i));
            place(o, van.box, 0.5f);
            auto& body = o.addComponent<vr::Body>();
            body.isKinematic = van.kinematic;
            const vr::Vec3 v{van.vx, 0, van.vz};
            if (!body.isKinematic) body.velocity = v;
            o.addComponent<vr::BoxVolume>().size = {van.box.sizeX, 2, van.box.sizeZ};
            o.addComponent<EventCounter>(&events);
            vans.push_back({&o, &body, v});
        }
        world = &e.world<vr::PhysicsWorld>();
        for (int i = 0; i < 50; ++i) step();
        events = 0;
    }

    void step() {
        for (auto& van : vans) {
            vr::Vec3 p = van.object->position();
            vr::Vec3& v = van.body->isKinematic ? van.velocity : van.body->velocity;
            bench::bounceAtEdge(p.x, v.x);
            bench::bounceAtEdge(p.z, v.z);
            if (van.body->isKinematic && moving)
                van.object->setPosition(p + v * static_cast<float>(kStep));
        }
        world->fixedStep(kStep);
    }
};

void report(benchmark::State& state, const Town& town) {
    state.counters["events"] = benchmark::Counter(static_cast<double>(town.events) /
                                                  static_cast<double>(state.iterations()));
}

// The goal is at most 2 ms a step in a release build.
void BM_TriggerStep10000Zones1000Bodies(benchmark::State& state) {
    Town town(10000, 0, 1000);
    for (auto _ : state) town.step();
    report(state, town);
}
BENCHMARK(BM_TriggerStep10000Zones1000Bodies)->Unit(benchmark::kMillisecond);

// The same town with every van parked.
void BM_TriggerStep10000Zones1000BodiesStill(benchmark::State& state) {
    Town town(10000, 0, 1000, false);
    for (auto _ : state) town.step();
    report(state, town);
}
BENCHMARK(BM_TriggerStep10000Zones1000BodiesStill)->Unit(benchmark::kMillisecond);

// Ten of the thousand vans drive; the rest are parked.
void BM_TriggerStep10000Zones10Of1000BodiesMoving(benchmark::State& state) {
    Town town(10000, 0, 1000, false);
    for (std::size_t i = 0; i < 10; ++i) {
        Van& van = town.vans[i];
        van.velocity = vr::Quat::yaw(36.0f * static_cast<float>(i)).forward() * 15.0f;
        if (!van.body->isKinematic) van.body->velocity = van.velocity;
    }
    town.moving = true;
    for (auto _ : state) town.step();
    report(state, town);
}
BENCHMARK(BM_TriggerStep10000Zones10Of1000BodiesMoving)->Unit(benchmark::kMillisecond);

// The same with 2,000 solid buildings that the dynamic vans are stopped by and slide along.
void BM_TriggerStep10000Zones2000Solids1000Bodies(benchmark::State& state) {
    Town town(10000, 2000, 1000);
    for (auto _ : state) town.step();
    report(state, town);
}
BENCHMARK(BM_TriggerStep10000Zones2000Solids1000Bodies)->Unit(benchmark::kMillisecond);

}  // namespace
