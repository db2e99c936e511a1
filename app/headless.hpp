// Running the game: in the desktop window, or headless (the same frame loop without window or
// audio, at a fixed frame time, as fast as the machine allows).
#pragma once

#include <functional>
#include <vector>

#include "app/explorer_checks.hpp"
#include "app/options.hpp"
#include "app/script.hpp"

namespace vr {
class Engine;
}

namespace app {

/// For tests and tools that drive a whole run: called once the services are up and the start
/// scene is asked for, and before each frame (after the script and the pilot).
struct RunHooks {
    std::function<void(vr::Engine&)> onStart{};
    std::function<void(vr::Engine&)> beforeFrame{};
    /// Steps made up as the run goes (the explorer's player), asked for before each frame:
    /// they run as a script's due steps do, before the pilot looks.
    std::function<void(vr::Engine&, std::vector<ScriptStep>&)> moreSteps{};
    /// With --check-invariants: hears the broken invariant instead of its line on stderr.
    std::function<void(const Violation&)> onViolation{};
    /// No log lines on stderr, no pilot lines on stdout.
    bool quiet = false;
};

/// Exit statuses of their own (besides 1 for a failed run, 2 for bad options or a bad script,
/// and desktop::kExitNoWindow).
inline constexpr int kExitDataDirInUse = 4;     // another game holds the data folder
inline constexpr int kExitTraceIncomplete = 5;  // --trace: a line could not be written

/// Returns the process exit status (desktop::kExitNoWindow when no window could be opened).
int runGame(const Options& options, const RunHooks& hooks = {});
/// `vanride settings`: prints every stored key, sorted.
int printSettings(const Options& options);

}  // namespace app
