#include "platform/vehicle/driving_camera.hpp"

#include <cmath>

#include "engine/engine.hpp"

namespace vr::vehicle {

namespace {

// Share of the remaining way covered this frame by a follower at `rate` per second.
float follow(float rate, float seconds) {
    return rate > 0 ? 1.0f - std::exp(-rate * seconds) : 1.0f;
}

}  // namespace

void DrivingCamera::onLateUpdate() {
    SceneObject* t = target.get();
    if (!t) return;
    Vec3 fwd = t->rotation().forward();
    fwd.y = 0;
    fwd = fwd.lengthSquared() > 0 ? fwd.normalized() : Vec3{0, 0, 1};

    const Vec3 base = t->position();
    const Vec3 wantedPosition = base - fwd * distance + Vec3{0, height, 0};
    const Vec3 aim = base + fwd * lookAhead + Vec3{0, lookHeight, 0};

    SceneObject& self = object();
    const float dt = static_cast<float>(engine().time().deltaTime());
    const Vec3 position =
        snap_ ? wantedPosition
              : lerp(self.position(), wantedPosition, follow(positionSmoothing, dt));
    const Quat wantedRotation = Quat::lookRotation(aim - position);
    const Quat rotation =
        snap_ ? wantedRotation
              : slerp(self.rotation(), wantedRotation, follow(rotationSmoothing, dt));
    self.setPose(position, rotation);
    snap_ = false;
}

}  // namespace vr::vehicle
