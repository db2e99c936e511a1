// Running the game: in the desktop window, or headless (the same frame loop without window or
// audio, at a fixed frame time, as fast as the machine allows).
#pragma once

#include <functional>

#include "app/options.hpp"

namespace vr {
class Engine;
}

namespace app {

/// For tests and tools that drive a whole run: called once the services are up and the start
/// scene is asked for, and before each frame (after the script and the pilot).
struct RunHooks {
    std::function<void(vr::Engine&)> onStart;
    std::function<void(vr::Engine&)> beforeFrame;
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
