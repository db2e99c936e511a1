// Where objects are shown between two physics steps. An interpolating body is drawn between its
// previous and its current step by the fraction of a step accumulated since; everything below it
// moves with it, and so does a chase or orbit camera that follows it (else the van would jitter
// against the camera that was placed from its simulated pose).
#pragma once

#include "engine/math.hpp"

namespace vr {
class SceneObject;
class Camera;
}  // namespace vr

namespace vr::desktop {

/// The rigid move from a body's simulated pose to its shown one.
struct PoseShift {
    Vec3 from{};    // simulated position, metres
    Vec3 to{};      // shown position, metres
    Quat turn{};    // shown rotation times the simulated one's inverse
    bool any = false;

    Vec3 apply(Vec3 p) const { return any ? to + turn.rotate(p - from) : p; }
    Quat apply(Quat q) const { return any ? (turn * q).normalized() : q; }
};

/// The shift of the nearest active interpolating body at or above `object`; none without one.
/// `fraction` is the engine's fixedStepFraction(), 0..1.
PoseShift interpolationShift(const SceneObject& object, float fraction);

/// The shift for a camera: its own body's if it has one, else that of the body its driving or
/// orbit camera follows.
PoseShift cameraShift(const Camera& camera, float fraction);

}  // namespace vr::desktop
