// The vehicle package's control modes on screen. Touch buttons: pedals at the bottom right and
// steering arrows at the bottom left, each writing InputState::throttle / brake / steer while
// held. Steering wheel: the arrows give way to a wheel dragged round with the pointer (the van's
// SteeringWheelInput). Tilt: pedals only; keys and the gamepad steer.
//
// They show while the gameplay's control panel ("controlpnl") is active, inside its rectangle;
// in a scene without that panel, while a van's engine is running, in the whole window.
#pragma once

#include "desktop/painter.hpp"
#include "engine/engine.hpp"
#include "engine/ref.hpp"
#include "engine/ui.hpp"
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
};

}  // namespace vr::desktop
