// Physics step cost with many trigger zones: 10,000 static zones over 2 km x 2 km and 1,000
// moving vans, half kinematic (placed by the bench each step, as a mover would), half dynamic
// (moved by their velocity). Each zone and van counts its enters and leaves, so delivery is in
// the measured time; "events" is the number delivered per step. The still variants park every
// van: a step re-poses only what moved, so its cost follows the moving bodies, not the zones.
#include <benchmark/benchmark.h>

#include <random>

#include "bench/bench_rig.hpp"
#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"

namespace {

constexpr float kArea = 2000.0f;  // metres, side of the square the zones and vans share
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
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> where(0, kArea), extent(3, 12), turn(-180, 180),
            speed(5, 30);
        vr::SceneObject& zoneRoot = e.createObject("zones");
        for (int i = 0; i < zones; ++i) {
            vr::SceneObject& z = e.createObject("zone" + std::to_string(i), &zoneRoot);
            z.setPosition({where(rng), 0, where(rng)});
            z.setRotation(vr::Quat::yaw(turn(rng)));
            auto& v = z.addComponent<vr::BoxVolume>();
            v.isTrigger = true;
            v.size = {extent(rng), 3, extent(rng)};
            z.addComponent<EventCounter>(&events);
        }
        vr::SceneObject& buildings = e.createObject("buildings");
        for (int i = 0; i < solids; ++i) {
            vr::SceneObject& b = e.createObject("building" + std::to_string(i), &buildings);
            b.setPosition({where(rng), 0, where(rng)});
            b.setRotation(vr::Quat::yaw(turn(rng)));
            b.addComponent<vr::BoxVolume>().size = {extent(rng), 8, extent(rng)};
        }
        for (int i = 0; i < bodies; ++i) {
            vr::SceneObject& o = e.createObject("van" + std::to_string(i));
            o.setPosition({where(rng), 0.5f, where(rng)});
            float heading = turn(rng);
            o.setRotation(vr::Quat::yaw(heading));
            auto& body = o.addComponent<vr::Body>();
            body.isKinematic = i % 2 == 0;
            vr::Vec3 v = vr::Quat::yaw(heading).forward() * speed(rng);
            if (!moving) v = {};
            if (!body.isKinematic) body.velocity = v;
            o.addComponent<vr::BoxVolume>().size = {2, 2, 4.5f};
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
            // Turn back at the edge of the town.
            if ((p.x < 0 && v.x < 0) || (p.x > kArea && v.x > 0)) v.x = -v.x;
            if ((p.z < 0 && v.z < 0) || (p.z > kArea && v.z > 0)) v.z = -v.z;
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
