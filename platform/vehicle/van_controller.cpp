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

// Share of the full thrust left at a fraction of the engine's top speed: a fall-off that keeps
// enough (30 %) to beat rolling resistance and drag, so full throttle reaches any authored top
// speed and the limiter holds it there.
float thrustShare(float speedFraction) {
    return std::clamp(1.0f - speedFraction * speedFraction, 0.3f, 1.0f);
}

// Pedal travel to effect: gentle at the top of the travel, so a trigger or an on-screen pedal
// can creep, and all of it at the floor.
float pedalCurve(float p) {
    return p * (0.4f + 0.6f * p);
}

// Moves from towards to by at most up (when moving away from 0) or down (towards 0).
float ramp(float from, float to, float up, float down) {
    const float rate = std::abs(to) > std::abs(from) && to * from >= 0 ? up : down;
    return from + std::clamp(to - from, -rate, rate);
}

Vec3 horizontal(Vec3 v) {
    return {v.x, 0, v.z};
}

// A van steered along a wall no longer pushes into it, so the wall's normal is kept this long.
constexpr float kWallMemorySeconds = 0.25f;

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

float VanController::steerShareAt(float kmh) const {
    if (steering <= 0 || steeringAtSpeed <= 0 || steeringAtSpeed >= steering || lockSpeed <= 0)
        return 1.0f;
    // 1 / (1 + k v²): flat at walking pace, steeringAtSpeed / steering at lockSpeed.
    const float k = (steering / steeringAtSpeed - 1.0f) / (lockSpeed * lockSpeed);
    return 1.0f / (1.0f + k * kmh * kmh);
}

float VanController::lockAt(float kmh) const {
    return std::max(0.0f, steering) * steerShareAt(kmh);
}

void VanController::onUpdate() {
    steeringWheel.update(static_cast<float>(engine().time().deltaTime()));
}

void VanController::noteContact(const Body& b, float dt) {
    wallMemory_ = std::max(0.0f, wallMemory_ - dt);
    const Vec3 n = b.contactNormal();
    if (n == Vec3{}) return;
    wallNormal_ = n;
    wallMemory_ = kWallMemorySeconds;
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
        throttlePedal_ = brakePedal_ = 0;
        wallMemory_ = 0;
        return;
    }
    noteContact(*b, dt);

    // A van whose engine is off takes no driving input at all: the keys and pad may be walking
    // the driver to it meanwhile.
    input_ = engineRunning
                 ? readDriverInput(engine().input(), ControlSettings::mobileControlMode(), steeringWheel)
                 : DriverInput{};
    // Keys are all or nothing: the pedals travel, so a tap is a touch, not a kick.
    throttlePedal_ = ramp(throttlePedal_, input_.throttle, pedalRate * dt, pedalReleaseRate * dt);
    brakePedal_ = ramp(brakePedal_, input_.brake, pedalRate * dt, pedalReleaseRate * dt);
    const float throttle = pedalCurve(throttlePedal_);
    const float brake = pedalCurve(brakePedal_);

    const Vec3 fwd = groundForward(object());
    const Vec3 right = groundRight(fwd);
    const Vec3 v = b->velocity;
    float before = dot(v, fwd);  // m/s
    float side = dot(v, right);  // m/s
    // Scraping a wall the van points into: what the wall left is the road speed, all of it
    // along the wall (projecting it on the heading again would lose some at every step).
    const bool scraping =
        wallMemory_ > 0 && dot(fwd * (before < 0 ? -1.0f : 1.0f), wallNormal_) < 0;
    if (scraping) {
        before = std::copysign(horizontal(v).length(), before);
        side = 0;
    }
    const float top = std::max(0.0f, maxSpeed) / kKmhPerMs;
    const float back = std::max(0.0f, reverseSpeed) / kKmhPerMs;
    const float pull = std::max(engineTopSpeed, maxSpeed) / kKmhPerMs;

    // Accelerations along the forward (drive) and against the motion (stopping), m/s².
    float drive = 0;
    float stopping = std::max(0.0f, rollingResistance);
    if (throttle > 0) {
        if (before < 0)
            stopping += braking * throttle;  // throttle while rolling back stops first
        else if (top > 0 && pull > 0)
            drive += acceleration * throttle * thrustShare(before / pull);
    }
    if (brake > 0) {
        if (before > 0 || !engineRunning || input_.throttle > 0)
            stopping += braking * brake;
        else
            drive -= reverseAcceleration * brake;  // standing or reversing: back up
    }
    if (input_.handbrake) stopping += braking;
    if (engineRunning && drive == 0 && input_.throttle == 0) stopping += engineBraking;

    float speed = towardZero(before + drive * dt, stopping * dt);
    // The limiter: never past the top speed under thrust; above it (the top speed was lowered)
    // the van slows at the braking rate until it is back under.
    if (speed > top) speed = std::max(top, std::min(speed, before - braking * dt));
    if (speed < -back) speed = std::min(-back, std::max(speed, before + braking * dt));

    side *= std::exp(-std::max(0.0f, lateralGrip) * dt);

    // The lock and the rates ease off with speed; the wheels come back to the centre faster
    // than they go out, as a van's steering does when the hands let go.
    const float share = steerShareAt(std::abs(before) * kKmhPerMs);
    const float target = input_.steer * std::max(0.0f, steering) * share;
    if (steerRate > 0) {
        const float out = steerRate * share * dt;
        const float in = std::max(centreRate, steerRate) * share * dt;
        steerAngle_ = ramp(steerAngle_, target, out, in);
    } else {
        steerAngle_ = target;
    }
    // Bicycle model: the rear axle follows, the van turns about a point on its line.
    float yawRate =
        wheelbase > 0 ? speed / wheelbase * std::tan(steerAngle_ * kDegToRad) : 0.0f;  // rad/s

    Vec3 next = fwd * speed + right * side;
    if (scraping) {
        // Along the wall at the road speed, the nose turning off it.
        const Vec3 along = next - wallNormal_ * dot(next, wallNormal_);
        const float length = along.length();
        if (length > 1e-4f) {
            // Glancing, the road speed carries on along the wall; nose in steeper than about
            // 40 degrees the van is held more and more, and stands at 60.
            const float glance = length / std::max(next.length(), 1e-4f);  // cos of the angle
            const float carry = std::clamp((glance - 0.5f) / (0.766f - 0.5f), 0.0f, 1.0f);
            next = along * (std::abs(speed) / length * carry);
            const Vec3 moving = (fwd * (speed < 0 ? -1.0f : 1.0f));
            const Vec3 goal = along * (1.0f / length);
            // Signed angle from the heading of travel to the wall, right positive.
            const float off = std::atan2(dot(goal, groundRight(moving)), dot(goal, moving));
            yawRate += std::max(0.0f, wallAlign) * off * std::min(1.0f, std::abs(speed));
        } else {
            next = {};  // head on: the wall holds it
        }
    }
    b->velocity = next + Vec3{0, v.y, 0};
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
