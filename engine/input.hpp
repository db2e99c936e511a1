// One input state, filled by the desktop front end (keyboard, mouse, gamepad) or by a headless
// script, and read by the controllers. Pointer positions are in window pixels, origin top-left.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/math.hpp"

namespace vr {

enum class Key : std::uint8_t {
    Up, Down, Left, Right, W, A, S, D, Space, Enter, Escape, Shift, E, H, C, P, Count
};

enum class GamepadAxis : std::uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
enum class GamepadButton : std::uint8_t { South, East, West, North, Start, Back, Count };

class InputState {
public:
    // Keys --------------------------------------------------------------------------------------
    void setKey(Key key, bool down) { keys_[index(key)] = down; }
    bool key(Key key) const { return keys_[index(key)]; }

    // Gamepad: axes in [-1, 1] (triggers in [0, 1]) --------------------------------------------
    void setAxis(GamepadAxis axis, float value) { axes_[index(axis)] = value; }
    float axis(GamepadAxis axis) const { return axes_[index(axis)]; }
    void setButton(GamepadButton b, bool down) { buttons_[index(b)] = down; }
    bool button(GamepadButton b) const { return buttons_[index(b)]; }

    // Driving controls set directly (a headless script's "control" lines, on-screen pedals).
    // Each in [-1, 1]; they add to what keys and gamepad give.
    float throttle = 0, brake = 0, steer = 0;
    bool handbrake = false;

    // Pointer -----------------------------------------------------------------------------------
    Vec2 pointer{};
    bool pointerDown = false;

    /// Throttle in [0, 1] from every source.
    float throttleInput() const;
    /// Brake in [0, 1] from every source.
    float brakeInput() const;
    /// Steering in [-1, 1] (right positive) from every source.
    float steerInput() const;
    /// On-foot movement: x right, y forward, each in [-1, 1].
    Vec2 moveInput() const;

    void clear() { *this = InputState{}; }

private:
    template <class E>
    static constexpr std::size_t index(E e) {
        return static_cast<std::size_t>(e);
    }
    std::array<bool, static_cast<std::size_t>(Key::Count)> keys_{};
    std::array<float, static_cast<std::size_t>(GamepadAxis::Count)> axes_{};
    std::array<bool, static_cast<std::size_t>(GamepadButton::Count)> buttons_{};
};

inline float clampUnit(float v) { return v < -1 ? -1 : (v > 1 ? 1 : v); }

inline float InputState::throttleInput() const {
    float v = throttle + (key(Key::Up) || key(Key::W) ? 1.0f : 0.0f) + axis(GamepadAxis::RightTrigger);
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float InputState::brakeInput() const {
    float v = brake + (key(Key::Down) || key(Key::S) ? 1.0f : 0.0f) + axis(GamepadAxis::LeftTrigger);
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
inline float InputState::steerInput() const {
    float k = (key(Key::Right) || key(Key::D) ? 1.0f : 0.0f) - (key(Key::Left) || key(Key::A) ? 1.0f : 0.0f);
    return clampUnit(steer + k + axis(GamepadAxis::LeftX));
}
inline Vec2 InputState::moveInput() const {
    float x = (key(Key::Right) || key(Key::D) ? 1.0f : 0.0f) - (key(Key::Left) || key(Key::A) ? 1.0f : 0.0f);
    float y = (key(Key::Up) || key(Key::W) ? 1.0f : 0.0f) - (key(Key::Down) || key(Key::S) ? 1.0f : 0.0f);
    return {clampUnit(x + axis(GamepadAxis::LeftX)), clampUnit(y - axis(GamepadAxis::LeftY))};
}

}  // namespace vr
