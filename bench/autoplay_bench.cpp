// The autoplay pilot through all five levels with the introductions skipped, from the start
// scene on a fresh store, as `vanride --headless --autoplay` runs it.
//
// Counters: sim_x_realtime, scaled seconds simulated per wall second over the whole run (scene
// builds included; goal at least 1000); median_gameplay_frame_us, the median wall time of one
// frame of the gameplay scene (goal at most 15 us).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "app/autoplay.hpp"
#include "app/systems.hpp"
#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/shell/menu_manager.hpp"
#include "scenes/scenes.hpp"

namespace {

using Clock = std::chrono::steady_clock;

void BM_AutoplayFiveLevels(benchmark::State& state) {
    double simulated = 0, wall = 0;
    std::vector<double> frames;  // microseconds, gameplay scene only
    for (auto _ : state) {
        vr::Log log;
        vr::SettingsStore settings(log);
        settings.openInMemory();
        vr::SettablePlatformServices platform;
        vr::Engine engine(log, settings, platform);
        app::registerSystems(engine);
        scenes::registerAll(engine);
        engine.loadScene(scenes::kStartScene);
        app::AutoPilot pilot(engine, {});

        const auto start = Clock::now();
        while (!engine.quitRequested()) {
            pilot.beforeFrame();
            const auto before = Clock::now();
            engine.frame(vr::kTicksPerSecond / 60);
            const auto after = Clock::now();
            if (engine.activeSceneIndex() == scenes::kGameplayScene)
                frames.push_back(std::chrono::duration<double, std::micro>(after - before).count());
        }
        wall += std::chrono::duration<double>(Clock::now() - start).count();
        simulated += engine.time().time();
        if (pilot.exitStatus() != 0 || pilot.levelsCompleted() != 5) {
            state.SkipWithError("the pilot did not complete the five levels");
            return;
        }
    }
    std::nth_element(frames.begin(),
                     frames.begin() + static_cast<std::ptrdiff_t>(frames.size() / 2), frames.end());
    state.counters["sim_x_realtime"] = simulated / wall;
    state.counters["median_gameplay_frame_us"] = frames.empty() ? 0 : frames[frames.size() / 2];
    state.counters["gameplay_frames"] =
        benchmark::Counter(static_cast<double>(frames.size()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AutoplayFiveLevels)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
