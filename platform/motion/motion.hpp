// Scripted motion for scene content: a waypoint path follower (passengers), an on-foot
// character controller (the driver) and a cut-scene player with its own camera.
#pragma once

#include "platform/motion/character_controller.hpp"
#include "platform/motion/cut_scene.hpp"
#include "platform/motion/path_follower.hpp"

