// Running the game: in the desktop window, or headless (the same frame loop without window or
// audio, at a fixed frame time, as fast as the machine allows).
#pragma once

#include "app/options.hpp"

namespace app {

/// Returns the process exit status (desktop::kExitNoWindow when no window could be opened).
int runGame(const Options& options);
/// `vanride settings`: prints every stored key, sorted.
int printSettings(const Options& options);

}  // namespace app
