// Small pose steps shared by the movers: a bounded move toward a point and a bounded yaw turn.
#pragma once

#include "engine/math.hpp"

namespace vr::motion {

/// Wraps an angle in degrees to (-180, 180].
float wrapDegrees(float degrees);

/// A rotation that turns `current` about the vertical toward facing `direction` (its horizontal
/// part), by at most maxDegrees. Pitch and roll are dropped. A direction without horizontal
/// part, or a non-positive maxDegrees, keeps `current`.
Quat turnYawToward(Quat current, Vec3 direction, float maxDegrees);

}  // namespace vr::motion
