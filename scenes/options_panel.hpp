// The options panel "optionspnl", built into the main menu and the gameplay's pause panel.
// Every control is a button a script can press by name:
//   opt_<master|music|effects>_<up|down>   a volume one step (0.1) louder or quieter
//   opt_fullscreen, opt_vsync, opt_control_mode, opt_pause_unfocused   toggles (mode cycles)
//   opt_key_<slot>, opt_pad_<slot>         wait for the next key / gamepad button
//   opt_reset_bindings, close_optionspnl
// and the volume sliders "opt_<group>_slider" take a drag.
#pragma once

#include "engine/engine.hpp"

namespace scenes {

/// Adds the panel (inactive) under `parent`, with the object that keeps it up to date; returns
/// the panel, for an `open_optionspnl` button.
vr::SceneObject& buildOptionsPanel(vr::Engine& e, vr::SceneObject& parent);

}  // namespace scenes
