// The world pieces of a run of the game, registered in the one order they take part in the
// frame, whatever touches one first.
#pragma once

namespace vr {
class Engine;
}

namespace app {

/// Call on a new engine, before anything uses it.
void registerSystems(vr::Engine& engine);

}  // namespace app
