// The click every button makes, in one place for every scene: a one-shot on a source that
// outlives scene loads, so a button that leaves the scene is still heard.
#pragma once

namespace vr {
class Engine;
}

namespace scenes {

/// The name of the kept-alive object the clicks sound on.
inline constexpr const char* kUiSoundObject = "ui_sound";

/// Gives the engine's UI the game's click (registerAll does).
void registerClickSound(vr::Engine& engine);

}  // namespace scenes
