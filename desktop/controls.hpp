// The vehicle package's control modes on screen. Touch buttons: pedals at the bottom right and
// steering arrows at the bottom left, each writing InputState::throttle / brake / steer while
// held. Steering wheel: the arrows give way to a wheel dragged round with the pointer (the van's
// SteeringWheelInput). Tilt: pedals only; keys and the gamepad steer.
//
// They show while the gameplay's control panel ("controlpnl") is active, inside its rectangle;
// in a scene without that panel, while a van's engine is running, in the whole window.
#pragma once

#include <array>
#include <optional>

#include "desktop/painter.hpp"
#include "engine/engine.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"
#include "platform/options/options.hpp"
#include "platform/vehicle/control_mode.hpp"
#include "platform/vehicle/van_controller.hpp"

namespace vr::desktop {

inline constexpr const char* kControlPanelName = "controlpnl";

/// Window pixels of each control within the region they are drawn in.
struct ControlLayout {
    UiRect gas, brake, left, right;
    Vec2 wheelCentre{};
    float wheelRadius = 0;  // pixels
    bool arrows = false, wheel = false;
};

/// `region` in window pixels; sizes follow `scale` (window pixels per reference pixel).
ControlLayout layoutControls(const UiRect& region, float scale, vehicle::ControlMode mode);

/// The player's key and gamepad bindings (platform/options) as SDL scancodes and controller
/// buttons. Keys that are not bindable (Escape, Space, Enter ...) keep the fixed meaning the
/// input router gives them.
class KeyMap {
public:
    KeyMap();
    /// A name SDL does not know falls back to the slot's default, with one log line.
    void configure(const options::Options& options, Log& log);
    /// The engine key for an SDL scancode: a bound slot's key; else `fixed` (the router's own
    /// mapping) unless that is a bindable key, which then lives on another physical key.
    std::optional<Key> translate(int scancode, std::optional<Key> fixed) const;
    /// The engine button an SDL controller button is bound to, or nullopt.
    std::optional<GamepadButton> translatePad(int button) const;
    int scancode(std::size_t slot) const { return keys_[slot]; }
    int padButton(std::size_t slot) const { return pads_[slot]; }

private:
    std::array<int, options::kKeySlots.size()> keys_{};
    std::array<int, options::kPadSlots.size()> pads_{};
};

class OnScreenControls {
public:
    explicit OnScreenControls(Engine& engine);

    /// Decides whether the controls show this frame, and where; once a frame before input.
    void update(Vec2 screen);
    bool visible() const { return visible_; }
    const ControlLayout& layout() const { return layout_; }

    // Pointer in window pixels; each returns whether the controls took it.
    bool pointerDown(Vec2 p);
    bool pointerMove(Vec2 p);
    bool pointerUp(Vec2 p);

    void draw(Painter& painter);

    /// The bindings the input router reads keys and gamepad buttons through.
    KeyMap& keys() { return keys_; }

private:
    enum class Held { None, Gas, Brake, Left, Right, Wheel };
    void release();

    Engine& engine_;
    bool visible_ = false;
    vehicle::ControlMode mode_ = vehicle::ControlMode::TouchButtons;
    ControlLayout layout_;
    float scale_ = 1;
    Held held_ = Held::None;
    Ref<vehicle::VanController> van_;  // whose wheel is being turned
    PictureRef wheelPicture_;
    KeyMap keys_;
};

}  // namespace vr::desktop
