// The vehicle package's mobile control mode and the driver's input it yields. The mode is one
// setting for the whole app (the menu chooses it, a level may cycle it); each van reads it when
// it is driven.
//
// What each mode means on the desktop:
//   TouchButtons   on-screen pedals and arrows write InputState::throttle/brake/steer; the arrow
//                  and WASD keys work too. The gamepad stick does not steer.
//   Tilt           the phone's tilt becomes the keyboard or the gamepad's left stick: steering
//                  from every source of InputState (keys, stick, the direct steer value).
//   SteeringWheel  an on-screen wheel dragged with the pointer (SteeringWheelInput); steering is
//                  the wheel's angle over its maximum and nothing else.
// Pedals (throttle, brake, handbrake) are read from every source in every mode. Whatever the
// source, the van puts what is read through the same pedal travel, lock and steer rate
// (VanController), so a key, a stick, a trigger and an on-screen control drive alike.
#pragma once

#include <optional>
#include <string_view>

#include "engine/input.hpp"
#include "engine/math.hpp"

namespace vr::vehicle {

enum class ControlMode { TouchButtons = 0, Tilt = 1, SteeringWheel = 2 };

/// The mode for a stored or scripted index 0..2; nullopt for anything else.
std::optional<ControlMode> controlModeFromIndex(int index);
std::string_view controlModeName(ControlMode mode);

/// The package-wide mobile control mode. Static because the game sets it for the package as a
/// whole, from scenes that hold no van; touch buttons until something sets it.
class ControlSettings {
public:
    static void setMobileControlMode(ControlMode mode);
    static ControlMode mobileControlMode();
};

/// The on-screen steering wheel: an angle in degrees (right positive) that a pointer drag turns
/// and that returns to the centre at a fixed rate once let go.
class SteeringWheelInput {
public:
    static constexpr float kMaxAngle = 450.0f;    // degrees, one and a quarter turns each way
    static constexpr float kReturnRate = 540.0f;  // degrees per second while released

    /// Takes hold of the wheel with the pointer at `pointer` around the wheel's centre, both in
    /// window pixels (origin top-left, so a clockwise drag on screen steers right).
    void beginDrag(Vec2 pointer, Vec2 centre);
    /// Turns the wheel by the pointer's angle around the centre since the last call.
    void dragTo(Vec2 pointer);
    void endDrag() { held_ = dragging_ = false; }

    /// Sets the angle directly (a UI handler that measures its own), clamped, and holds the
    /// wheel there until release(); a pointer drag in progress is dropped.
    void setAngle(float degrees);
    void release() { held_ = dragging_ = false; }

    /// Lets a released wheel spring back towards 0 by kReturnRate * seconds.
    void update(float seconds);

    float angle() const { return angle_; }
    bool held() const { return held_; }
    /// Steering in [-1, 1].
    float steer() const { return angle_ / kMaxAngle; }

private:
    float angle_ = 0;        // degrees
    float lastPointer_ = 0;  // degrees, pointer direction seen from the centre
    Vec2 centre_{};
    bool held_ = false;
    bool dragging_ = false;
};

/// What the driver asks for this step.
struct DriverInput {
    float throttle = 0;  // [0, 1]
    float brake = 0;     // [0, 1]
    float steer = 0;     // [-1, 1], right positive
    bool handbrake = false;
    friend bool operator==(const DriverInput&, const DriverInput&) = default;
};

DriverInput readDriverInput(const InputState& input, ControlMode mode,
                            const SteeringWheelInput& wheel);

}  // namespace vr::vehicle
