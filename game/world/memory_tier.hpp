// The device-memory line below which a level's world is drawn plain: no shadows, no fog, a short
// view. The level manager applies it at start-up; the weather keeps to it whatever preset it
// applies later.
#pragma once

#include "engine/engine.hpp"
#include "engine/platform_services.hpp"

namespace game {

inline constexpr int kLowMemoryMb = 2048;  // at most this much system memory, in megabytes

inline bool lowMemoryDevice(vr::Engine& e) {
    return e.platform().systemMemoryMb() <= kLowMemoryMb;
}

}  // namespace game
