// The van's arcade driving model. Sits on the van's root object next to a dynamic vr::Body and
// drives it by setting the body's velocity and yaw rate every physics step; the physics world
// moves the van and stops it at solids. Speeds at the API are km/h, inside m/s.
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
    float acceleration = 4.5f;         // m/s², full throttle from rest
    float reverseAcceleration = 1.5f;  // m/s²
    float braking = 8.0f;              // m/s², full brake
    float engineBraking = 0.6f;        // m/s², engine running and throttle released
    float rollingResistance = 0.3f;    // m/s², always, engine or not
    float lateralGrip = 10.0f;         // 1/s: how fast sideways slip dies away
    float steering = 35.0f;            // degrees, the front wheels' largest angle
    float steerRate = 150.0f;          // degrees per second the front wheels turn at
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
    /// What the driver asked for in the last physics step.
    const DriverInput& lastInput() const { return input_; }

protected:
    void onUpdate() override;
    void onFixedUpdate() override;

private:
    Body* body() const;
    void spinWheels(float forwardSpeed, float seconds);

    DriverInput input_{};
    float steerAngle_ = 0;  // degrees
    float wheelSpin_ = 0;   // degrees
    bool reportedNoBody_ = false;
};

}  // namespace vr::vehicle
