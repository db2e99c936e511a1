// "Back" (Escape, a gamepad's Start) over the game's panels: resume from the pause panel, unless
// a panel opened over it (options) has a close button, which closes first; with neither, pause,
// or else the topmost "close_*" button. The front end asks the UiSystem, never the game.
#pragma once

#include <span>

namespace vr {
class Button;
class Engine;
}  // namespace vr

namespace scenes {

/// What "back" presses among the buttons a pointer could press, topmost first; nullptr for none.
vr::Button* backButton(std::span<vr::Button* const> reachable);

/// Gives the engine's UI the game's "back" (registerAll does).
void registerBack(vr::Engine& engine);

}  // namespace scenes
