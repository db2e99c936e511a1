#include "platform/motion/steering.hpp"

#include <cmath>

namespace vr::motion {

namespace {
constexpr float kMinHorizontal = 1e-6f;  // m: below this there is no heading to face
constexpr float kFacingTolerance = 1e-3f;  // degrees
}  // namespace

float wrapDegrees(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d <= -180.0f) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

Quat turnYawToward(Quat current, Vec3 direction, float maxDegrees) {
    if (!(maxDegrees > 0)) return current;
    if (direction.x * direction.x + direction.z * direction.z < kMinHorizontal * kMinHorizontal)
        return current;
    float from = current.yawDegrees();
    float to = std::atan2(direction.x, direction.z) * kRadToDeg;
    float delta = wrapDegrees(to - from);
    if (std::abs(delta) < kFacingTolerance) return current;
    float yaw = std::abs(delta) <= maxDegrees ? to : from + std::copysign(maxDegrees, delta);
    return Quat::yaw(yaw);
}

}  // namespace vr::motion
