#include "platform/vehicle/control_mode.hpp"

#include <algorithm>
#include <cmath>

namespace vr::vehicle {

namespace {

ControlMode gMobileControlMode = ControlMode::TouchButtons;

float keySteer(const InputState& in) {
    float right = in.key(Key::Right) || in.key(Key::D) ? 1.0f : 0.0f;
    float left = in.key(Key::Left) || in.key(Key::A) ? 1.0f : 0.0f;
    return right - left;
}

// Pointer direction around the centre in degrees; screen y grows downwards, so the angle grows
// clockwise as seen on screen.
float pointerAngle(Vec2 pointer, Vec2 centre) {
    Vec2 d = pointer - centre;
    return std::atan2(d.y, d.x) * kRadToDeg;
}

// Front ends and scripts write the direct controls; a non-finite one counts as released.
float finiteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

bool finite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

std::optional<ControlMode> controlModeFromIndex(int index) {
    switch (index) {
        case 0:
            return ControlMode::TouchButtons;
        case 1:
            return ControlMode::Tilt;
        case 2:
            return ControlMode::SteeringWheel;
        default:
            return std::nullopt;
    }
}

std::string_view controlModeName(ControlMode mode) {
    switch (mode) {
        case ControlMode::TouchButtons:
            return "touch buttons";
        case ControlMode::Tilt:
            return "tilt";
        case ControlMode::SteeringWheel:
            return "steering wheel";
    }
    return "unknown";
}

void ControlSettings::setMobileControlMode(ControlMode mode) {
    gMobileControlMode = mode;
}
ControlMode ControlSettings::mobileControlMode() {
    return gMobileControlMode;
}

void SteeringWheelInput::beginDrag(Vec2 pointer, Vec2 centre) {
    if (!finite(pointer) || !finite(centre)) return;
    centre_ = centre;
    lastPointer_ = pointerAngle(pointer, centre);
    held_ = dragging_ = true;
}

void SteeringWheelInput::dragTo(Vec2 pointer) {
    if (!dragging_ || !finite(pointer)) return;
    float now = pointerAngle(pointer, centre_);
    // The shortest way round, so a drag across the 180 degree seam keeps turning the same way.
    float delta = std::remainder(now - lastPointer_, 360.0f);
    lastPointer_ = now;
    angle_ = std::clamp(angle_ + delta, -kMaxAngle, kMaxAngle);
}

void SteeringWheelInput::setAngle(float degrees) {
    if (!std::isfinite(degrees)) return;
    angle_ = std::clamp(degrees, -kMaxAngle, kMaxAngle);
    held_ = true;
    dragging_ = false;
}

void SteeringWheelInput::update(float seconds) {
    if (held_ || seconds <= 0) return;
    float step = kReturnRate * seconds;
    angle_ = std::abs(angle_) <= step ? 0.0f : angle_ - std::copysign(step, angle_);
}

DriverInput readDriverInput(const InputState& input, ControlMode mode,
                            const SteeringWheelInput& wheel) {
    DriverInput out;
    out.throttle = finiteOrZero(input.throttleInput());
    out.brake = finiteOrZero(input.brakeInput());
    out.handbrake = input.handbrake;
    switch (mode) {
        case ControlMode::TouchButtons:
            out.steer = finiteOrZero(clampUnit(input.steer + keySteer(input)));
            break;
        case ControlMode::Tilt:
            out.steer = finiteOrZero(input.steerInput());
            break;
        case ControlMode::SteeringWheel:
            out.steer = clampUnit(wheel.steer());
            break;
    }
    return out;
}

}  // namespace vr::vehicle
