#include "platform/vehicle/van_controller.hpp"

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/physics.hpp"

namespace vr::vehicle {

namespace {

constexpr float kKmhPerMs = 3.6f;

// The van's forward flattened onto the ground; the model drives in the ground plane.
Vec3 groundForward(const SceneObject& o) {
    Vec3 f = o.rotation().forward();
    f.y = 0;
    Vec3 n = f.normalized();
    return n.lengthSquared() > 0 ? n : Vec3{0, 0, 1};
}

// Right of a ground forward (x right, z forward: forward +z has right +x).
Vec3 groundRight(Vec3 forward) {
    return {forward.z, 0, -forward.x};
}

// Moves v towards 0 by at most amount, never through it.
float towardZero(float v, float amount) {
    return std::abs(v) <= amount ? 0.0f : v - std::copysign(amount, v);
}

// Share of the full thrust left at a fraction of the top speed: a gentle fall-off that keeps
// enough (35 %) to beat rolling resistance, so full throttle reaches the top speed and the
// limiter holds it there, while part throttle settles lower.
float thrustShare(float speedFraction) {
    return std::clamp(1.0f - speedFraction * speedFraction, 0.35f, 1.0f);
}

}  // namespace

Body* VanController::body() const {
    return object().getComponent<Body>();
}

float VanController::speedKmh() const {
    return std::abs(forwardSpeed()) * kKmhPerMs;
}

float VanController::forwardSpeed() const {
    const Body* b = body();
    return b ? dot(b->velocity, groundForward(object())) : 0.0f;
}

void VanController::onUpdate() {
    steeringWheel.update(static_cast<float>(engine().time().deltaTime()));
}

void VanController::onFixedUpdate() {
    if (handsOff) return;
    Body* b = body();
    if (!b) {
        if (!reportedNoBody_)
            engine().log().error("VanController on " + object().path() + ": no Body to drive");
        reportedNoBody_ = true;
        return;
    }
    reportedNoBody_ = false;
    const float dt = static_cast<float>(Engine::kFixedStep);
    if (b->isKinematic) {
        // Whoever holds a kinematic van places it by its pose; let go, it starts from rest.
        b->velocity = {};
        b->angularVelocity = {};
        return;
    }

    // A van whose engine is off takes no driving input at all: the keys and pad may be walking
    // the driver to it meanwhile.
    input_ = engineRunning
                 ? readDriverInput(engine().input(), ControlSettings::mobileControlMode(), steeringWheel)
                 : DriverInput{};
    const float throttle = input_.throttle;
    const float brake = input_.brake;

    const Vec3 fwd = groundForward(object());
    const Vec3 right = groundRight(fwd);
    const Vec3 v = b->velocity;
    const float before = dot(v, fwd);  // m/s
    float side = dot(v, right);        // m/s
    const float top = std::max(0.0f, maxSpeed) / kKmhPerMs;
    const float back = std::max(0.0f, reverseSpeed) / kKmhPerMs;

    // Accelerations along the forward (drive) and against the motion (stopping), m/s².
    float drive = 0;
    float stopping = std::max(0.0f, rollingResistance);
    if (throttle > 0) {
        if (before < 0)
            stopping += braking * throttle;  // throttle while rolling back stops first
        else if (top > 0)
            drive += acceleration * throttle * thrustShare(before / top);
    }
    if (brake > 0) {
        if (before > 0 || !engineRunning || throttle > 0)
            stopping += braking * brake;
        else
            drive -= reverseAcceleration * brake;  // standing or reversing: back up
    }
    if (input_.handbrake) stopping += braking;
    if (engineRunning && drive == 0 && throttle == 0) stopping += engineBraking;

    float speed = towardZero(before + drive * dt, stopping * dt);
    // The limiter: never past the top speed under thrust; above it (the top speed was lowered)
    // the van slows at the braking rate until it is back under.
    if (speed > top) speed = std::max(top, std::min(speed, before - braking * dt));
    if (speed < -back) speed = std::min(-back, std::max(speed, before + braking * dt));

    side *= std::exp(-std::max(0.0f, lateralGrip) * dt);

    const float target = input_.steer * steering;
    if (steerRate > 0) {
        const float most = steerRate * dt;
        steerAngle_ += std::clamp(target - steerAngle_, -most, most);
    } else {
        steerAngle_ = target;
    }
    // Bicycle model: the rear axle follows, the van turns about a point on its line.
    const float yawRate =
        wheelbase > 0 ? speed / wheelbase * std::tan(steerAngle_ * kDegToRad) : 0.0f;  // rad/s

    b->velocity = fwd * speed + right * side + Vec3{0, v.y, 0};
    b->angularVelocity = {0, yawRate, 0};
    spinWheels(speed, dt);
}

void VanController::spinWheels(float forwardSpeed, float seconds) {
    if (wheels.empty()) return;
    if (wheelRadius > 0)
        wheelSpin_ =
            std::fmod(wheelSpin_ + forwardSpeed / wheelRadius * seconds * kRadToDeg, 360.0f);
    const Quat spin = Quat::angleAxis(wheelSpin_, {1, 0, 0});
    const Quat steered = Quat::yaw(steerAngle_) * spin;
    for (auto& w : wheels)
        if (SceneObject* o = w.object.get()) o->setLocalRotation(w.steers ? steered : spin);
}

}  // namespace vr::vehicle
