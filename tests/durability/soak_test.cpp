// A long session in one process: many whole five-level runs of the autoplay pilot through
// app::runGame, one after another, with thousands of scene loads. Memory must level off: the
// peak after the last run stays within 5% of the peak after the tenth. Under the asan preset
// the process's exit runs LeakSanitizer over everything the runs left behind.
#include <gtest/gtest.h>
#include <malloc.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "app/headless.hpp"
#include "engine/engine.hpp"
#include "tests/durability/run_support.hpp"

#ifdef __SANITIZE_ADDRESS__
// The sanitizer runtime's own count (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#ifndef VANRIDE_SOAK_RUNS
#define VANRIDE_SOAK_RUNS 200
#endif

namespace {

constexpr int kRuns = VANRIDE_SOAK_RUNS;
constexpr int kBaselineRun = 10;     // the peak after this run is the reference
constexpr double kMaxGrowth = 0.05;  // of that peak
constexpr int kLoadsPerRun = 9;      // start, splash, menu, five levels, the menu again
// Between runs nothing of a run is left but the caches of generated content, filled by the
// first; what is still allocated may creep by a few container regrowths, never by a run's worth.
constexpr std::size_t kMaxHeapCreep = 16 * 1024;  // bytes, from the baseline run to the last

/// Bytes the program has allocated and not freed.
std::size_t heapInUse() {
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

/// A field of /proc/self/status in kB ("VmHWM", "VmRSS"), or -1.
long statusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    long kb = -1;
    while (status >> name) {
        if (name == field + ":") {
            status >> kb;
            return kb;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

TEST(Soak, ManyWholeRunsInOneProcessLevelOffInMemory) {
    static_assert(kRuns > kBaselineRun);
    durability::TempDir dir("vanride-soak");
    // One data folder for the whole session, as one player's device keeps it: after the first
    // run every level is unlocked and the store holds its full set of keys, so later runs are
    // alike and any growth is the game's, not new content.
    app::Options options;
    options.headless = options.autoplay = options.autoplayRewards = true;
    options.dataDir = dir.path() / "data";
    // Twenty frames a second: the same runs with a third of the frame work (physics keeps its
    // own fixed step), so a long session fits the test budget.
    options.dt = vr::kTicksPerSecond / 20;

    long loads = 0;
    long loadsThisRun = 0;
    app::RunHooks hooks;
    // A load asked for in a frame (or before the first) is applied at the next frame's start.
    hooks.beforeFrame = [&](vr::Engine& engine) {
        if (engine.sceneLoadPending()) ++loadsThisRun;
    };

    long baselineKb = -1;
    std::size_t baselineHeap = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int run = 1; run <= kRuns; ++run) {
        // A day apart, so the calendar offers its next day while it has one.
        options.clock = vr::LocalDateTime::fromFields(2026, 1, 1, 12, 0, 0)
                            ->plusMinutes(std::int64_t{run} * 25 * 60);
        options.seed = static_cast<std::uint64_t>(run);
        loadsThisRun = 0;
        ASSERT_EQ(app::runGame(options, hooks), 0) << "run " << run;
        ASSERT_EQ(loadsThisRun, kLoadsPerRun) << "run " << run;
        loads += loadsThisRun;
        if (run == kBaselineRun) {
            baselineKb = statusKb("VmHWM");
            baselineHeap = heapInUse();
        }
    }
    const std::size_t heap = heapInUse();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long peakKb = statusKb("VmHWM");
    std::printf(
        "soak: %d runs, %ld scene loads, %.1f s; peak memory %ld kB after run %d, "
        "%ld kB after run %d (now %ld kB resident); heap in use between runs %zu bytes "
        "after run %d, %zu after run %d\n",
        kRuns, loads, seconds, baselineKb, kBaselineRun, peakKb, kRuns, statusKb("VmRSS"),
        baselineHeap, kBaselineRun, heap, kRuns);
    ASSERT_GT(baselineKb, 0);
    EXPECT_LE(static_cast<double>(peakKb), static_cast<double>(baselineKb) * (1 + kMaxGrowth));
    EXPECT_LE(heap, baselineHeap + kMaxHeapCreep);
}

}  // namespace
