// The game's scenes, built in code: registered with the engine by build index and name.
#pragma once

namespace vr {
class Engine;
}

namespace scenes {

inline constexpr int kStartScene = 0;
inline constexpr int kSplashScene = 1;
inline constexpr int kMenuScene = 2;
inline constexpr int kGameplayScene = 3;

/// Registers every scene of the game, and its "back" (scenes/back.hpp), with the engine.
void registerAll(vr::Engine& engine);

// The builders, one file each.
void buildStart(vr::Engine& engine);
void buildSplash(vr::Engine& engine);
void buildMenu(vr::Engine& engine);
void buildGameplay(vr::Engine& engine);

}  // namespace scenes
