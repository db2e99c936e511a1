#include "platform/vehicle/driving_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"

namespace vr::vehicle {

namespace {

constexpr float kBoomReturn = 3.0f;      // 1/s the boom grows back at once a solid is gone
constexpr float kBoomSettled = 1e-3f;   // metres short of its reach that count as there
constexpr float kAheadWhenClose = 6.0f;  // metres further ahead it aims, pushed all the way in

// Share of the remaining way covered this frame by a follower at `rate` per second.
float follow(float rate, float seconds) {
    return rate > 0 ? 1.0f - std::exp(-rate * seconds) : 1.0f;
}

Vec3 along(float yawDegrees) {
    const float r = yawDegrees * kDegToRad;
    return {std::sin(r), 0, std::cos(r)};
}

}  // namespace

void DrivingCamera::onLateUpdate() {
    SceneObject* t = target.get();
    if (!t) return;
    // A hidden target (the driver once seated) is not followed; back, it is found at once.
    if (!t->activeInHierarchy()) {
        snap_ = true;
        return;
    }
    const Vec3 base = t->position();
    Vec3 fwd = t->rotation().forward();
    fwd.y = 0;
    const float heading =
        fwd.lengthSquared() > 0 ? std::atan2(fwd.x, fwd.z) * kRadToDeg : yaw_;
    const float dt = static_cast<float>(engine().time().deltaTime());
    const bool follows = yawFollow > 0;

    if (snap_) {
        yaw_ = heading;
        yawRate_ = 0;
        baseY_ = base.y;
    } else {
        if (follows) {
            // The exact step of e'' = -2w e' - w^2 e with the heading held over the frame, so
            // the follow is the same at any frame rate. The lag is held before the step (a
            // sharp turn starts the catching up at once, from rest) and after it.
            const float w = yawFollow;
            const float lag = std::max(maxYawLag, 0.0f);
            auto hold = [&](float e) {
                if (std::abs(e) <= lag) return e;
                if (yawRate_ * e > 0) yawRate_ = 0;
                return std::copysign(lag, e);
            };
            const float e0 = hold(std::remainder(yaw_ - heading, 360.0f));
            const float k = yawRate_ + w * e0;
            const float decay = std::exp(-w * dt);
            const float e = (e0 + k * dt) * decay;
            yawRate_ = (yawRate_ - w * k * dt) * decay;
            yaw_ = std::remainder(heading + hold(e), 360.0f);
        }
        baseY_ += (base.y - baseY_) * follow(positionSmoothing, dt);
    }

    const Vec3 back = along(yaw_) * -distance;
    const Vec3 pivot = base + Vec3{0, height, 0};
    const Vec3 wanted = Vec3{base.x + back.x, baseY_ + height, base.z + back.z};
    clearance_.begin(engine(), *t);
    const float full = vr::distance(pivot, wanted);
    const float reach = clearance_.reach(pivot, wanted);
    // In at once before a solid, out again smoothly once it is gone.
    boom_ = snap_ ? reach : std::min(reach, boom_ + (reach - boom_) * follow(kBoomReturn, dt));
    if (reach - boom_ < kBoomSettled) boom_ = reach;
    const float in = full > 0 ? 1 - boom_ / full : 0;  // share of the boom a solid took
    Vec3 position = full > 0 ? lerp(pivot, wanted, boom_ / full) : wanted;
    // Pushed in, it climbs and looks further ahead, over the target rather than at its roof.
    position = in > 0 && riseWhenClose > 0
                   ? clearance_.clear(position, position + Vec3{0, riseWhenClose * in, 0})
                   : clearance_.lift(position);
    const Vec3 ahead = follows ? (fwd.lengthSquared() > 0 ? fwd.normalized() : along(yaw_))
                               : along(yaw_);
    const Vec3 aim =
        base + ahead * (lookAhead + in * kAheadWhenClose) + Vec3{0, lookHeight, 0};

    SceneObject& self = object();
    const Quat wantedRotation = Quat::lookRotation(aim - position);
    const Quat rotation =
        snap_ ? wantedRotation
              : slerp(self.rotation(), wantedRotation, follow(rotationSmoothing, dt));
    self.setPose(position, rotation);
    snap_ = false;
}

}  // namespace vr::vehicle
