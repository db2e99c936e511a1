/*
 * Drags and direct sets both go through setAngles, which bounds the stored yaw and pitch; each
 * late update turns them into a place around the pivot and aims the object back at it.
 */
#include "platform/vehicle/orbit_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"

namespace vr::vehicle {

void OrbitCamera::setAngles(float yawDegrees, float pitchDegrees) {
    // A NaN would pass through the clamps and stay, since addDrag builds on the stored angles.
    if (!std::isfinite(yawDegrees) || !std::isfinite(pitchDegrees)) return;
    if (limitYaw) {
        // std::clamp needs low <= high, so limits given in reverse order are sorted first.
        yaw_ = std::clamp(yawDegrees, std::min(minYaw, maxYaw), std::max(minYaw, maxYaw));
    } else {
        yaw_ = std::remainder(yawDegrees, 360.0f);  // [-180, 180]
    }
    pitch_ = std::clamp(pitchDegrees, std::min(minPitch, maxPitch), std::max(minPitch, maxPitch));
}

void OrbitCamera::addDrag(Vec2 pixels) {
    if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y)) return;
    // At 120 frames per second this is 0.5: 10 pixels across turn 1.25 degrees at the default
    // sensitivity.
    const float frames = static_cast<float>(engine().time().deltaTime()) / kReferenceFrame;
    setAngles(yaw_ + pixels.x * yawSensitivity * frames,
              pitch_ + pixels.y * pitchSensitivity * frames);
}

void OrbitCamera::onLateUpdate() {
    SceneObject* t = target.get();
    if (!t) return;
    // Limits authored or changed after the last drag still hold.
    setAngles(yaw_, pitch_);
    const float heading = followTargetHeading ? t->rotation().yawDegrees() : 0.0f;
    const float yawRad = (heading + yaw_) * kDegToRad;
    const float pitchRad = pitch_ * kDegToRad;
    const Vec3 pivot = t->position() + Vec3{0, pivotHeight, 0};
    // Unit length: yaw 0, pitch 0 gives (0, 0, -1).
    const Vec3 back{-std::sin(yawRad) * std::cos(pitchRad), std::sin(pitchRad),
                    -std::cos(yawRad) * std::cos(pitchRad)};
    clearance_.begin(engine(), *t);
    const Vec3 position = clearance_.clear(pivot, pivot + back * distance);
    object().setPose(position, Quat::lookRotation(pivot - position));
}

}  // namespace vr::vehicle
