// The van's handling as figures: its turning circle at full lock, its stopping distance under
// full brake, and how it pulls away. Each run drives a lone van on an empty plane with the
// keys a player holds; the counters are the figures, the time is what the run costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "bench/bench_rig.hpp"
#include "engine/physics.hpp"
#include "platform/vehicle/control_mode.hpp"
#include "platform/vehicle/van_controller.hpp"

namespace {

constexpr vr::Ticks kFrame = vr::kTicksPerSecond / 60;

struct VanRig : bench::Rig {
    vr::SceneObject& object = engine->createObject("PlayerVan1");
    vr::Body& body = object.addComponent<vr::Body>();
    vr::vehicle::VanController& van = object.addComponent<vr::vehicle::VanController>();

    VanRig() {
        vr::vehicle::ControlSettings::setMobileControlMode(vr::vehicle::ControlMode::TouchButtons);
        body.drag = 0.01f;  // the level's driving drag
        van.engineRunning = true;
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine->frame(kFrame);
    }
    vr::InputState& in() { return engine->input(); }
    /// Straight up to `kmh` under the limiter, keys released after.
    void settleAt(float kmh) {
        van.maxSpeed = kmh;
        in().setKey(vr::Key::Up, true);
        frames(60 * 40);
        in().setKey(vr::Key::Up, false);
    }
};

// Full lock at walking pace: the diameter of the circle the van's centre draws.
void BM_VanTurningCircle(benchmark::State& state) {
    double diameter = 0;
    for (auto _ : state) {
        VanRig rig;
        rig.settleAt(5);
        rig.in().setKey(vr::Key::Up, true);
        rig.in().setKey(vr::Key::Right, true);
        rig.frames(60 * 20);  // into the steady circle
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 60 * 40; ++i) {  // well over one lap
            rig.frames(1);
            lo = std::min(lo, rig.object.position().x);
            hi = std::max(hi, rig.object.position().x);
        }
        diameter = hi - lo;
        benchmark::DoNotOptimize(diameter);
    }
    state.counters["diameter_m"] = diameter;
}
BENCHMARK(BM_VanTurningCircle)->Unit(benchmark::kMillisecond);

// From a steady speed (the argument, km/h) to standing with the brake key held.
void BM_VanStoppingDistance(benchmark::State& state) {
    double metres = 0, seconds = 0;
    for (auto _ : state) {
        VanRig rig;
        rig.settleAt(static_cast<float>(state.range(0)));
        const float z0 = rig.object.position().z;
        rig.in().setKey(vr::Key::Down, true);
        int n = 0;
        while (rig.van.forwardSpeed() > 0 && n < 60 * 20) {
            rig.frames(1);
            ++n;
        }
        metres = rig.object.position().z - z0;
        seconds = n / 60.0;
        benchmark::DoNotOptimize(metres);
    }
    state.counters["metres"] = metres;
    state.counters["seconds"] = seconds;
}
BENCHMARK(BM_VanStoppingDistance)->Arg(30)->Arg(50)->Arg(60)->Unit(benchmark::kMillisecond);

// Full throttle from rest under the van's own top speed: the seconds to 50 km/h and the speed
// the limiter holds.
void BM_VanPullAway(benchmark::State& state) {
    double toFifty = 0, top = 0;
    for (auto _ : state) {
        VanRig rig;
        rig.in().setKey(vr::Key::Up, true);
        int n = 0;
        for (; rig.van.speedKmh() < 50 && n < 60 * 60; ++n) rig.frames(1);
        toFifty = n / 60.0;
        rig.frames(60 * 60);
        top = rig.van.speedKmh();
        benchmark::DoNotOptimize(top);
    }
    state.counters["to_50_kmh_s"] = toFifty;
    state.counters["top_kmh"] = top;
}
BENCHMARK(BM_VanPullAway)->Unit(benchmark::kMillisecond);

}  // namespace
