// Engine overhead: a frame of many updating objects, and timed sequences started and finished.
#include <benchmark/benchmark.h>

#include "bench/bench_rig.hpp"
#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"

namespace {

using bench::Rig;

struct Counter : vr::Component {
    int n = 0;
    void onUpdate() override { benchmark::DoNotOptimize(++n); }
};

// Whole frame time of 1,000 active objects with one trivial updating component each; the
// components' own work is a counter increment, so this is the engine's overhead.
void BM_FrameOverhead1000UpdatingObjects(benchmark::State& state) {
    Rig rig;
    for (int i = 0; i < 1000; ++i) rig.engine->createObject("o").addComponent<Counter>();
    rig.engine->frameSeconds(1.0 / 60);
    for (auto _ : state) rig.engine->frameSeconds(1.0 / 60);
}
BENCHMARK(BM_FrameOverhead1000UpdatingObjects)->Unit(benchmark::kMicrosecond);

struct Idle : vr::Component {};  // has no per-frame hook

// A scene as the game builds them: 10,000 components, of which a tenth are on inactive objects
// and most others have nothing to do each frame; 100 update. The frame walks only those.
void BM_FrameOverhead10000ComponentsFewUpdating(benchmark::State& state) {
    Rig rig;
    for (int i = 0; i < 1000; ++i) {
        vr::SceneObject& o = rig.engine->createObject("o");
        for (int k = 0; k < 9; ++k) o.addComponent<Idle>();
        if (i % 10 == 0) o.addComponent<Counter>();
        else o.addComponent<Idle>();
        if (i % 10 == 5) o.setActive(false);
    }
    rig.engine->frameSeconds(1.0 / 60);
    for (auto _ : state) rig.engine->frameSeconds(1.0 / 60);
}
BENCHMARK(BM_FrameOverhead10000ComponentsFewUpdating)->Unit(benchmark::kMicrosecond);

struct Sequencer : vr::Component {
    vr::Sequence oneWait() { co_await vr::nextFrame(); }
};

// 10,000 sequences started (each runs to its wait), then finished by the next frame; time per
// sequence is the reported time divided by 10,000 (see items_per_second).
void BM_SequenceStartAndFinish10000(benchmark::State& state) {
    Rig rig;
    auto& s = rig.engine->createObject("seq").addComponent<Sequencer>();
    rig.engine->frameSeconds(1.0 / 60);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) s.startSequence(s.oneWait());
        rig.engine->frameSeconds(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SequenceStartAndFinish10000)->Unit(benchmark::kMillisecond);

}  // namespace
