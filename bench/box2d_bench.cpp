// The trigger-step town of trigger_bench.cpp built in Box2D 2.4, for a side-by-side figure in one
// run: the same layout (bench/town_layout.hpp) in the ground plane (our x/z are Box2D's x/y), the
// zones as static sensor boxes, the buildings as static solid boxes, the vans as boxes on
// dynamic bodies. Box2D makes no contact between a kinematic and a static body, so a mover (our
// kinematic van, placed each step) is a dynamic body with a sensor box moved by its velocity:
// it meets the zones and pushes nothing, as ours does. A contact listener counts a zone's begins
// and ends twice, as the zone and the van each hear them in ours. One b2World::Step per fixed step, 8 velocity and 3 position
// iterations (Box2D's recommended defaults), no gravity, sleeping off (our movers never rest).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/town_layout.hpp"
#include "engine/engine.hpp"

namespace {

constexpr float kStep = static_cast<float>(vr::Engine::kFixedStep);
constexpr float kDegToRad = 3.14159265358979f / 180.0f;

struct SensorCounter : b2ContactListener {
    long long events = 0;
    static bool isZone(b2Fixture* f) { return f->GetUserData().pointer == kZone; }
    static long long heard(b2Contact* c) {
        return isZone(c->GetFixtureA()) != isZone(c->GetFixtureB()) ? 2 : 0;
    }
    void BeginContact(b2Contact* c) override { events += heard(c); }
    void EndContact(b2Contact* c) override { events += heard(c); }
    static constexpr std::uintptr_t kZone = 1;
};

struct BoxTown {
    std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0, 0));
    SensorCounter counter;
    struct Van {
        b2Body* body;
        bool mover;
    };
    std::vector<Van> vans;

    BoxTown(int zones, int solids, int bodies, bool vansMove = true) {
        const bench::TownLayout town(zones, solids, bodies, vansMove);
        world->SetContactListener(&counter);
        world->SetAllowSleeping(false);
        auto add = [&](const bench::TownBox& box, b2BodyType type, bool sensor, bool zone) {
            b2BodyDef def;
            def.type = type;
            def.position.Set(box.x, box.z);
            def.angle = -box.yaw * kDegToRad;  // our yaw turns +z towards +x: clockwise seen from above
            b2Body* body = world->CreateBody(&def);
            b2PolygonShape shape;
            shape.SetAsBox(box.sizeX / 2, box.sizeZ / 2);
            b2FixtureDef fixture;
            fixture.shape = &shape;
            fixture.isSensor = sensor;
            fixture.density = 1;
            fixture.userData.pointer = zone ? SensorCounter::kZone : 0;
            body->CreateFixture(&fixture);
            return body;
        };
        for (const auto& z : town.zones) add(z, b2_staticBody, true, true);
        for (const auto& b : town.buildings) add(b, b2_staticBody, false, false);
        for (const auto& v : town.vans) {
            b2Body* body = add(v.box, b2_dynamicBody, v.kinematic, false);
            body->SetFixedRotation(true);  // our movers keep their heading too
            body->SetLinearVelocity({v.vx, v.vz});
            vans.push_back({body, v.kinematic});
        }
        for (int i = 0; i < 50; ++i) step();
        counter.events = 0;
    }

    void step() {
        for (const Van& van : vans) {
            const b2Vec2 p = van.body->GetPosition();
            b2Vec2 v = van.body->GetLinearVelocity();
            bench::bounceAtEdge(p.x, v.x);
            bench::bounceAtEdge(p.y, v.y);
            van.body->SetLinearVelocity(v);
        }
        world->Step(kStep, 8, 3);
    }
};

void report(benchmark::State& state, const BoxTown& town) {
    state.counters["events"] = benchmark::Counter(static_cast<double>(town.counter.events) /
                                                  static_cast<double>(state.iterations()));
}

void BM_Box2dTriggerStep10000Zones1000Bodies(benchmark::State& state) {
    BoxTown town(10000, 0, 1000);
    for (auto _ : state) town.step();
    report(state, town);
}
BENCHMARK(BM_Box2dTriggerStep10000Zones1000Bodies)->Unit(benchmark::kMillisecond);

void BM_Box2dTriggerStep10000Zones2000Solids1000Bodies(benchmark::State& state) {
    BoxTown town(10000, 2000, 1000);
    for (auto _ : state) town.step();
    report(state, town);
}
BENCHMARK(BM_Box2dTriggerStep10000Zones2000Solids1000Bodies)->Unit(benchmark::kMillisecond);

}  // namespace
