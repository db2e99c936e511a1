// The desktop front end at 1280x720, each frame waited for with glFinish so the GPU's work
// counts. Without a display it draws through SDL's offscreen driver (Mesa's llvmpipe); for the
// two-core figures run it as `taskset -c 0,1 env LP_NUM_THREADS=2 vanride_bench
// --benchmark_filter=Desktop`.
//
//   BM_DesktopFrame300Boxes/level   a town of 300 blocks with sun, soft shadows, fog and a UI
//   BM_DesktopDrivingView/memoryMb  level 1 as the autopilot drives it, the game stepped 1/30 s a
//                                   frame so every quality draws the same 600 frames; the game
//                                   picks the quality from the device memory (2048: 0, 4096: 2,
//                                   8192: 3)
//   BM_DesktopFirstFrame            window, GL, font and sound up, and the first frame drawn
//   BM_DesktopFloorClear            what a frame costs with nothing in it: clear, swap, finish
//   BM_DesktopFloorTriangles/memoryMb  the driving view's own triangles at that memory (run
//                                   before it, in the same process) in one buffer with a trivial
//                                   shader, covering the screen as often as the view did
//
// Counters: median_ms and p99_ms of whole frames (goals on two llvmpipe cores: 8 and 16 ms at
// quality 0-1, 10 and 18 ms at 2-3 for the driving view), peak_MB of the process during the
// benchmark, not the earlier ones' (goal 150), draw_calls of the last frame; the driving view's
// triangles, coverage (fragments drawn, in screens), update_ms (the game's median step, the rest
// of a frame is drawing) and cpu_ms (the CPU time of all the process's threads a frame, the
// rasteriser's included); the triangle floor's view_ratio, the view's median over the floor's
// (goal 1.5).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/autoplay.hpp"
#include "app/systems.hpp"
#include "bench/bench_rig.hpp"
#include "desktop/desktop.hpp"
#include "desktop/gl.hpp"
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

/// The driving view's figures by device memory, for the triangle floor run after it.
struct ViewFigures {
    double medianMs = 0;
    int triangles = 0;
    float coverage = 0;
};
std::map<int, ViewFigures>& viewFigures() {
    static std::map<int, ViewFigures> figures;
    return figures;
}

double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
}

/// Starts a benchmark's own peak: what earlier benchmarks freed goes back to the system, and
/// the process's high-water mark is set down to what it holds now (Linux). Elsewhere the peak
/// stays the whole process's.
void resetPeak() {
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

/// The process's high-water mark since resetPeak(), in MB.
double peakMb() {
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long kb = -1;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
        std::fclose(f);
        if (kb >= 0) return static_cast<double>(kb) / 1024.0;
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

/// CPU time of every thread of the process so far: the rasteriser's threads included.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_usec) / 1000; };
    return ms(u.ru_utime) + ms(u.ru_stime);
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
    resetPeak();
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
    resetPeak();
    constexpr std::size_t kFrames = 600;
    std::vector<double> ms, updateMs;
    double cpuStart = 0, cpuMs = 0;
    int drawCalls = 0;
    double triangles = 0;
    float coverage = 0;
    for (auto _ : state) {
        bench::Rig rig;
        vr::Engine& e = *rig.engine;
        rig.platform.memoryMb = static_cast<int>(state.range(0));
        rig.platform.elapsedSeconds = [&e] { return e.time().realTime(); };
        app::registerSystems(e);
        scenes::registerAll(e);
        e.loadScene(scenes::kStartScene);
        app::AutoPilot pilot(e, {});
        vr::desktop::DesktopOptions window = benchWindow();
        window.measureCoverage = true;
        window.stepSeconds = 1.0 / 30;  // the same 20 s of driving at every quality
        const int status = vr::desktop::runDesktop(window, e, [&](vr::desktop::Desktop& d) {
            auto* van = e.findComponent<vr::vehicle::VanController>();
            auto* cam = e.world<vr::RenderState>().activeCamera();
            const bool driving = van && van->engineRunning && cam &&
                                 cam->object().getComponent<vr::vehicle::DrivingCamera>();
            if (driving && ms.empty()) cpuStart = processCpuMs();
            if (driving) {  // the times of the frame before this call
                ms.push_back((d.frameTimes().update + d.frameTimes().draw) * 1000);
                updateMs.push_back(d.frameTimes().update * 1000);
                drawCalls = d.drawCalls();
                triangles += d.sceneTriangles();
                // A count arrives some 32 frames after the frame it counted: none from before
                // the driving.
                if (ms.size() > 64) coverage = std::max(coverage, d.sceneCoverage());
                if (ms.size() >= kFrames) {
                    cpuMs = (processCpuMs() - cpuStart) / static_cast<double>(kFrames);
                    e.quit();
                }
            }
            pilot.beforeFrame();
        });
        if (status != vr::desktop::kExitOk) {
            state.SkipWithError("no OpenGL 3.3 window");
            return;
        }
    }
    const int meanTriangles = ms.empty() ? 0 : static_cast<int>(triangles / static_cast<double>(ms.size()));
    viewFigures()[static_cast<int>(state.range(0))] = {median(ms), meanTriangles, coverage};
    state.counters["triangles"] = meanTriangles;
    state.counters["coverage"] = coverage;
    state.counters["update_ms"] = median(updateMs);
    state.counters["cpu_ms"] = cpuMs;
    report(state, ms, drawCalls);
}
// Each floor is registered after the view at the same memory, so the two run back to back on a
// shared machine's load of the moment.
constexpr int kDrivingMemoriesMb[] = {2048, 3072, 4096, 8192};

void BM_DesktopFirstFrame(benchmark::State& state) {
    resetPeak();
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

/// A bare window and its GL functions, for the floors.
struct FloorWindow {
    bench::Rig rig;
    vr::desktop::Desktop desktop{*rig.engine};
    vr::desktop::Gl gl;
    bool open() {
        std::string missing;
        return desktop.init(benchWindow()) && gl.load(&missing);
    }
    double frame(const std::function<void()>& draw) {
        const auto t0 = Clock::now();
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.viewport(0, 0, 1280, 720);
        gl.clearColor(0.5f, 0.6f, 0.7f, 1);
        gl.depthMask(GL_TRUE);
        gl.clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (draw) draw();
        SDL_GL_SwapWindow(desktop.window());
        gl.finish();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
};

void BM_DesktopFloorClear(benchmark::State& state) {
    resetPeak();
    FloorWindow w;
    if (!w.open()) {
        state.SkipWithError("no OpenGL 3.3 window");
        return;
    }
    for (int i = 0; i < 10; ++i) w.frame({});
    std::vector<double> ms;
    for (auto _ : state) ms.push_back(w.frame({}));
    report(state, ms, 0);
}
BENCHMARK(BM_DesktopFloorClear)->Iterations(400)->Unit(benchmark::kMillisecond);

/// `triangles` in layers that each cover the whole screen but the last, which covers what is
/// left of `coverage` screens: a grid of quads in clip space, each layer nearer than the one
/// before, so every fragment is drawn.
std::vector<float> floorTriangles(int triangles, float coverage) {
    coverage = std::max(coverage, 0.05f);
    const int layers = static_cast<int>(std::ceil(coverage));
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(triangles) * 9);
    for (int layer = 0; layer < layers; ++layer) {
        const float share = std::min(1.0f, coverage - static_cast<float>(layer));  // of a screen
        const int quads = std::max(1, static_cast<int>(std::lround(triangles * share / coverage / 2)));
        const int rows = std::max(1, static_cast<int>(std::sqrt(quads * 9.0 / 16)));
        const int cols = std::max(1, quads / rows);
        const float z = 0.9f - 0.1f * static_cast<float>(layer) / static_cast<float>(layers);
        const float top = -1 + 2 * share;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const float x0 = -1 + 2.0f * static_cast<float>(c) / static_cast<float>(cols);
                const float x1 = -1 + 2.0f * static_cast<float>(c + 1) / static_cast<float>(cols);
                const float y0 = -1 + (top + 1) * static_cast<float>(r) / static_cast<float>(rows);
                const float y1 = -1 + (top + 1) * static_cast<float>(r + 1) / static_cast<float>(rows);
                out.insert(out.end(), {x0, y0, z, x1, y0, z, x1, y1, z, x0, y0, z, x1, y1, z, x0, y1, z});
            }
    }
    return out;
}

void BM_DesktopFloorTriangles(benchmark::State& state) {
    resetPeak();
    const int memoryMb = static_cast<int>(state.range(0));
    auto found = viewFigures().find(memoryMb);
    if (found == viewFigures().end() || found->second.triangles <= 0) {
        state.SkipWithError("run BM_DesktopDrivingView at the same memory first, in the same process");
        return;
    }
    const ViewFigures view = found->second;
    FloorWindow w;
    if (!w.open()) {
        state.SkipWithError("no OpenGL 3.3 window");
        return;
    }
    vr::desktop::Gl& gl = w.gl;
    std::string error;
    auto program = vr::desktop::GlProgram::build(
        gl, "floor", "in vec3 position; void main() { gl_Position = vec4(position, 1.0); }",
        "out vec4 fragColor; void main() { fragColor = vec4(0.4, 0.5, 0.45, 1.0); }", {"position"}, error);
    if (!program) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::vector<float> vertices = floorTriangles(view.triangles, view.coverage);
    auto vao = vr::desktop::makeVertexArray(gl);
    auto buffer = vr::desktop::makeBuffer(gl);
    gl.bindVertexArray(vao.get());
    gl.bindBuffer(GL_ARRAY_BUFFER, buffer.get());
    gl.bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                  GL_STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    gl.bindVertexArray(0);
    const auto count = static_cast<GLsizei>(vertices.size() / 3);
    auto draw = [&] {
        gl.enable(GL_DEPTH_TEST);
        gl.depthFunc(GL_LEQUAL);
        gl.useProgram(program.get());
        gl.bindVertexArray(vao.get());
        gl.drawArrays(GL_TRIANGLES, 0, count);
        gl.bindVertexArray(0);
        gl.disable(GL_DEPTH_TEST);
    };
    for (int i = 0; i < 10; ++i) w.frame(draw);
    std::vector<double> ms;
    for (auto _ : state) ms.push_back(w.frame(draw));
    report(state, ms, 1);
    state.counters["triangles"] = static_cast<double>(count / 3);
    state.counters["coverage"] = view.coverage;
    state.counters["view_ratio"] = view.medianMs / median(ms);
}
const bool kDrivingRegistered = [] {
    for (int mb : kDrivingMemoriesMb) {
        benchmark::RegisterBenchmark("BM_DesktopDrivingView", BM_DesktopDrivingView)
            ->Arg(mb)->Iterations(1)->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark("BM_DesktopFloorTriangles", BM_DesktopFloorTriangles)
            ->Arg(mb)->Iterations(400)->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
