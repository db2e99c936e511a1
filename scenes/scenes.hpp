// The game's scenes, built in code: registered with the engine by build index and name.
#pragma once

namespace vr {
class Engine;
}

namespace scenes {

inline constexpr int kStartScene = 0;
inline constexpr int kSplashScene = 1;

/// Registers every scene of the game with the engine.
void registerAll(vr::Engine& engine);

}  // namespace scenes
