// The desktop front end at 1280x720, each frame waited for with glFinish so the GPU's work
// counts. Without a display it draws through SDL's offscreen driver (Mesa's llvmpipe); for the
// two-core figures run it as `taskset -c 0,1 env LP_NUM_THREADS=2 vanride_bench
// --benchmark_filter=Desktop`.
//
//   BM_DesktopFrame300Boxes/level   a town of 300 blocks with sun, soft shadows, fog and a UI
//   BM_DesktopDrivingView/memoryMb  level 1 as the autopilot drives it; the game picks the
//                                   quality from the device memory (2048: 0, 4096: 2, 8192: 3)
//   BM_DesktopFirstFrame            window, GL, font and sound up, and the first frame drawn
//
// Counters: median_ms and p99_ms of whole frames (goals on two llvmpipe cores: 8 and 16 ms for
// the driving view), peak_MB of the process (goal 150), draw_calls of the last frame.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "app/autoplay.hpp"
#include "bench/bench_rig.hpp"
#include "desktop/desktop.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/vehicle/driving_camera.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "scenes/scenes.hpp"

namespace {

using Clock = std::chrono::steady_clock;

vr::desktop::DesktopOptions benchWindow() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    vr::desktop::DesktopOptions o;
    o.vsync = false;
    o.hidden = true;
    o.finishFrames = true;
    return o;
}

double peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void report(benchmark::State& state, std::vector<double> ms, int drawCalls) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["draw_calls"] = drawCalls;
    state.counters["peak_MB"] = peakMb();
}

void buildTown(vr::Engine& e) {
    vr::SceneObject& cam = e.createObject("camera");
    cam.setPose({0, 4, -12}, vr::Quat::euler(12, 0, 0));
    cam.addComponent<vr::Camera>().farClip = 600;
    vr::SceneObject& sun = e.createObject("sun");
    sun.setRotation(vr::Quat::euler(50, 30, 0));
    sun.addComponent<vr::Light>().shadows = vr::LightShadows::Soft;
    auto& rs = e.world<vr::RenderState>().settings();
    rs.fog = true;
    rs.fogDensity = 0.004f;
    vr::SceneObject& ground = e.createObject("ground");
    auto& g = ground.addComponent<vr::MeshRenderer>();
    g.kind = vr::MeshKind::Plane;
    g.size = {1000, 0, 1000};
    g.material = vr::makeMaterial("ground", vr::Color::grey(110));
    std::vector<vr::MaterialRef> paints;
    for (int i = 0; i < 8; ++i)
        paints.push_back(vr::makeMaterial("paint", {0.2f + 0.1f * i, 0.8f - 0.08f * i, 0.3f + 0.05f * i, 1}));
    for (int i = 0; i < 300; ++i) {
        vr::SceneObject& b = e.createObject("block");
        const float x = static_cast<float>((i % 20) - 10) * 6.0f + (i % 2 ? 1.5f : 0);
        const float z = static_cast<float>(i / 20) * 9.0f;
        b.setPose({x, 1.5f + static_cast<float>(i % 5), z}, vr::Quat::yaw(static_cast<float>(i * 7 % 90)));
        auto& r = b.addComponent<vr::MeshRenderer>();
        r.size = {3, 3 + static_cast<float>(i % 5) * 2, 3};
        r.material = paints[static_cast<std::size_t>(i) % paints.size()];
    }
    vr::SceneObject& canvas = e.createObject("canvas");
    canvas.addComponent<vr::Canvas>();
    vr::SceneObject& pause = e.createObject("Game_Pause", &canvas);
    auto& rt = pause.addComponent<vr::RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.anchoredPosition = {20, 16};
    rt.sizeDelta = {130, 64};
    pause.addComponent<vr::Image>().color = {0.2f, 0.3f, 0.5f, 1};
    pause.addComponent<vr::Text>("Pause");
}

void BM_DesktopFrame300Boxes(benchmark::State& state) {
    bench::Rig rig;
    vr::Engine& e = *rig.engine;
    e.setQualityLevel(static_cast<int>(state.range(0)), true);
    buildTown(e);
    vr::desktop::Desktop desktop(e);
    if (!desktop.init(benchWindow())) {
        state.SkipWithError("no OpenGL 3.3 window");
        return;
    }
    auto frame = [&] {
        const auto t0 = Clock::now();
        desktop.pollEvents();
        desktop.beginFrame();
        e.frameSeconds(1.0 / 60);
        desktop.draw();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    for (int i = 0; i < 10; ++i) frame();  // programs built, caches warm
    std::vector<double> ms;
    for (auto _ : state) ms.push_back(frame());
    report(state, ms, desktop.drawCalls());
}
BENCHMARK(BM_DesktopFrame300Boxes)->DenseRange(0, 3)->Iterations(400)->Unit(benchmark::kMillisecond);

void BM_DesktopDrivingView(benchmark::State& state) {
    constexpr std::size_t kFrames = 600;
    std::vector<double> ms;
    int drawCalls = 0;
    for (auto _ : state) {
        bench::Rig rig;
        vr::Engine& e = *rig.engine;
        rig.platform.memoryMb = static_cast<int>(state.range(0));
        rig.platform.elapsedSeconds = [&e] { return e.time().realTime(); };
        game::AdmobManager::_isInitialized.reset();  // each run a fresh app
        game::Menu_manager::VanLevels = 0;
        scenes::registerAll(e);
        e.loadScene(scenes::kStartScene);
        app::AutoPilot pilot(e, {});
        const int status = vr::desktop::runDesktop(benchWindow(), e, [&](vr::desktop::Desktop& d) {
            auto* van = e.findComponent<vr::vehicle::VanController>();
            auto* cam = e.world<vr::RenderState>().activeCamera();
            const bool driving = van && van->engineRunning && cam &&
                                 cam->object().getComponent<vr::vehicle::DrivingCamera>();
            if (driving) {  // the times of the frame before this call
                ms.push_back((d.frameTimes().update + d.frameTimes().draw) * 1000);
                drawCalls = d.drawCalls();
                if (ms.size() >= kFrames) e.quit();
            }
            pilot.beforeFrame();
        });
        if (status != vr::desktop::kExitOk) {
            state.SkipWithError("no OpenGL 3.3 window");
            return;
        }
    }
    report(state, ms, drawCalls);
}
BENCHMARK(BM_DesktopDrivingView)->Arg(2048)->Arg(3072)->Arg(4096)->Arg(8192)->Iterations(1)->Unit(benchmark::kSecond);

void BM_DesktopFirstFrame(benchmark::State& state) {
    bench::Rig rig;
    vr::Engine& e = *rig.engine;
    e.setQualityLevel(2, true);
    buildTown(e);
    for (auto _ : state) {
        vr::desktop::Desktop desktop(e);
        if (!desktop.init(benchWindow())) {
            state.SkipWithError("no OpenGL 3.3 window");
            return;
        }
        desktop.beginFrame();
        e.frameSeconds(1.0 / 60);
        desktop.draw();
        state.PauseTiming();
        desktop.shutdown();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMb();
}
BENCHMARK(BM_DesktopFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
