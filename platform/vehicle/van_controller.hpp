// The van's arcade driving model. Sits on the van's root object next to a dynamic vr::Body and
// drives it by setting the body's velocity and yaw rate every physics step; the physics world
// moves the van and takes the velocity into solids away, and the controller turns a van that
// scrapes a wall along it. Speeds at the API are km/h, inside m/s.
#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "platform/vehicle/control_mode.hpp"

namespace vr {
class Body;
}

namespace vr::vehicle {

class VanController : public Component {
public:
    /// A visual wheel: spun by the road speed, and turned by the steering if `steers`.
    struct Wheel {
        Ref<SceneObject> object;
        bool steers = false;
    };

    // Authored settings -----------------------------------------------------------------------
    bool engineRunning = false;        // a parked van: no driving input until it is started
    float maxSpeed = 80.0f;            // km/h, forward; held, never exceeded under throttle
    float reverseSpeed = 15.0f;        // km/h, the most the van backs up at
    float engineTopSpeed = 150.0f;     // km/h the engine's pull fades towards (above maxSpeed)
    float acceleration = 3.2f;         // m/s², full throttle from rest
    float reverseAcceleration = 1.5f;  // m/s²
    float braking = 6.0f;              // m/s², full brake
    float engineBraking = 0.6f;        // m/s², engine running and throttle released
    float rollingResistance = 0.3f;    // m/s², always, engine or not
    float lateralGrip = 10.0f;         // 1/s: how fast sideways slip dies away
    float pedalRate = 4.0f;            // 1/s: how fast the pedals follow the input down
    float pedalReleaseRate = 8.0f;     // 1/s: and back up
    float steering = 35.0f;            // degrees, the front wheels' lock at walking pace
    float steeringAtSpeed = 12.0f;     // degrees, the lock left at lockSpeed
    float lockSpeed = 60.0f;           // km/h
    float steerRate = 70.0f;           // degrees per second at walking pace, eased like the lock
    float centreRate = 105.0f;         // degrees per second back to centre once let go, eased
    float wallAlign = 4.0f;            // 1/s: how fast a van scraping a wall turns along it
    float wheelbase = 3.3f;            // metres
    float wheelRadius = 0.38f;         // metres, for the wheels' spin
    std::vector<Wheel> wheels;

    /// While set the controller touches nothing, so a scripted sequence can place the van.
    bool handsOff = false;

    /// The on-screen wheel of the steering-wheel mode; the front end or a drag handler turns it.
    SteeringWheelInput steeringWheel;

    // State -----------------------------------------------------------------------------------
    /// The speedometer: road speed along the van's heading in km/h, whichever way it rolls
    /// (sideways slip does not count).
    float speedKmh() const;
    /// Speed along the van's forward in m/s, negative when reversing.
    float forwardSpeed() const;
    /// Current front-wheel angle in degrees, right positive.
    float steerAngle() const { return steerAngle_; }
    /// The lock in degrees at a road speed in km/h: `steering` at rest, easing off so that
    /// `steeringAtSpeed` is left at `lockSpeed`.
    float lockAt(float kmh) const;
    /// The share of the rest values the lock and the steer rates keep at a speed in km/h.
    float steerShareAt(float kmh) const;
    /// The pedals as the van applies them, after their ramp: [0, 1].
    float throttlePedal() const { return throttlePedal_; }
    float brakePedal() const { return brakePedal_; }
    /// What the driver asked for in the last physics step.
    const DriverInput& lastInput() const { return input_; }

protected:
    void onUpdate() override;
    void onFixedUpdate() override;

private:
    Body* body() const;
    void spinWheels(float forwardSpeed, float seconds);

    /// Where a solid took velocity away in the last step its normal is remembered for a moment,
    /// so a van glancing along it keeps sliding.
    void noteContact(const Body& b, float dt);

    DriverInput input_{};
    float steerAngle_ = 0;  // degrees
    float throttlePedal_ = 0, brakePedal_ = 0;
    Vec3 wallNormal_{};     // out of the wall last scraped
    float wallMemory_ = 0;  // seconds the normal is still trusted
    float wheelSpin_ = 0;   // degrees
    bool reportedNoBody_ = false;
};

}  // namespace vr::vehicle
