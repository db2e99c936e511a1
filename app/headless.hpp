// The headless runner: the game's frame loop without window or audio, at a fixed frame time.
#pragma once

#include "app/options.hpp"

namespace app {

/// Returns the process exit status.
int runHeadless(const Options& options);
/// `vanride settings`: prints every stored key, sorted.
int printSettings(const Options& options);

}  // namespace app
