/*
 * Turns pointer presses on drawn pedals, arrows or a wheel into vehicle input, and SDL key and
 * button codes into engine ones. Each frame update() settles visibility, mode and layout; the
 * pointer methods and draw() then work from that stored layout, so what is drawn is also what is
 * hit. One control at most is held at a time, and release() undoes what its press wrote. The key
 * bindings are a separate table that starts from defaults and is replaced slot by slot in
 * configure().
 */
#include "desktop/controls.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "engine/log.hpp"
#include "engine/pictures.hpp"
#include "engine/scene_object.hpp"

namespace vr::desktop {
namespace {

constexpr UiColor kGas{0.20f, 0.68f, 0.32f, 0.85f};
constexpr UiColor kBrake{0.80f, 0.22f, 0.20f, 0.85f};
constexpr UiColor kArrow{0.10f, 0.12f, 0.16f, 0.55f};
constexpr UiColor kEdge{1, 1, 1, 0.85f};
constexpr UiColor kLabel{1, 1, 1, 1};
constexpr float kHeldTint = 1.25f;

// Held colours are scaled and capped at 1: the gas pedal's green goes from 0.68 to 0.85 and its
// alpha from 0.85 to 0.95.
UiColor brighter(UiColor c, bool held) {
    if (!held) return c;
    return {std::min(c.r * kHeldTint, 1.0f), std::min(c.g * kHeldTint, 1.0f),
            std::min(c.b * kHeldTint, 1.0f), std::min(c.a + 0.1f, 1.0f)};
}

/// A wheel rim with three spokes and a marker at the top, so its turn shows.
PictureRef makeWheelPicture() {
    constexpr int n = 128;
    auto pic = std::make_shared<Picture>();
    pic->name = "steering_wheel";
    pic->width = pic->height = n;
    pic->pixels.resize(static_cast<std::size_t>(n * n));
    const Color rim{0.13f, 0.13f, 0.15f, 1}, marker{0.98f, 0.80f, 0.18f, 1};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Pixel centres map to -1..1 across the picture: x = 0 gives about -0.992 and x = 127
            // about 0.992. Row 0 is the top, so a negative dy lies above the hub.
            const float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1;
            const float dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float px = 2.0f / n;  // one pixel in these units
            // Coverage of a ring between two radii, with edges one pixel wide: 0.5 exactly on an
            // edge, 0 or 1 half a pixel to either side. This smooths the rim without
            // multisampling.
            auto band = [&](float lo, float hi) {
                return std::clamp((d - lo) / px + 0.5f, 0.0f, 1.0f) * std::clamp((hi - d) / px + 0.5f, 0.0f, 1.0f);
            };
            float cover = band(0.74f, 0.98f);
            // Reaches a little past the rim's inner edge at 0.74, so no gap shows where spokes
            // meet the rim.
            const bool spokeArea = d < 0.76f;
            const bool horizontal = std::abs(dy) < 0.09f && spokeArea;
            const bool down = dy > 0 && std::abs(dx) < 0.09f && spokeArea;
            const bool hub = d < 0.22f;
            if (horizontal || down || hub) cover = 1;
            Color c = rim;
            // Needs some cover, so the marker colours the rim and does not spill into the clear
            // corners around it.
            if (dy < -0.72f && std::abs(dx) < 0.10f && cover > 0) c = marker;
            c.a = cover;
            pic->pixels[static_cast<std::size_t>(y * n + x)] = cover > 0 ? packPixel(c) : 0u;
        }
    return pic;
}

int scancodeNamed(std::string_view name) {
    // The copy supplies the terminating zero that SDL's C function needs and a string_view does
    // not promise.
    return static_cast<int>(SDL_GetScancodeFromName(std::string(name).c_str()));
}

int padButtonNamed(std::string_view name) {
    return static_cast<int>(SDL_GameControllerGetButtonFromString(std::string(name).c_str()));
}

}  // namespace

// Key bindings -------------------------------------------------------------------------------

KeyMap::KeyMap() {
    // Default bindings hold until configure() runs, so translate() works straight away.
    for (std::size_t i = 0; i < keys_.size(); ++i)
        keys_[i] = scancodeNamed(options::kKeySlots[i].defaultName);
    for (std::size_t i = 0; i < pads_.size(); ++i)
        pads_[i] = padButtonNamed(options::kPadSlots[i].defaultName);
}

void KeyMap::configure(const options::Options& o, Log& log) {
    using options::BindingKind;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        int code = scancodeNamed(o.keys[i]);
        // One bad name costs just its own slot: the default is used there and the other slots keep
        // the player's choice.
        if (code == SDL_SCANCODE_UNKNOWN) {
            log.error("options: no key is named '" + o.keys[i] + "' (" +
                      options::bindingKey(BindingKind::Key, i) + "); using '" +
                      std::string(options::kKeySlots[i].defaultName) + "'");
            code = scancodeNamed(options::kKeySlots[i].defaultName);
        }
        keys_[i] = code;
    }
    for (std::size_t i = 0; i < pads_.size(); ++i) {
        int button = padButtonNamed(o.pad[i]);
        if (button == SDL_CONTROLLER_BUTTON_INVALID) {
            log.error("options: no gamepad button is named '" + o.pad[i] + "' (" +
                      options::bindingKey(BindingKind::Pad, i) + "); using '" +
                      std::string(options::kPadSlots[i].defaultName) + "'");
            button = padButtonNamed(options::kPadSlots[i].defaultName);
        }
        pads_[i] = button;
    }
}

// Bound slots are searched first, and the lowest slot wins if two share a scancode. A bindable key
// whose slot has moved elsewhere yields nullopt here; otherwise its old physical key would still
// trigger it beside the new one.
std::optional<Key> KeyMap::translate(int scancode, std::optional<Key> fixed) const {
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == scancode) return options::kKeySlots[i].key;
    if (fixed)
        for (const auto& slot : options::kKeySlots)
            if (slot.key == *fixed) return std::nullopt;
    return fixed;
}

// As with keys, the first slot wins when a button is bound twice.
std::optional<GamepadButton> KeyMap::translatePad(int button) const {
    for (std::size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i] == button) return options::kPadSlots[i].button;
    return std::nullopt;
}

// On-screen controls -------------------------------------------------------------------------

ControlLayout layoutControls(const UiRect& region, float scale, vehicle::ControlMode mode) {
    // Laid out from the region's bottom corners. In a 1280x720 region at scale 1 the margin is 24,
    // the gas pedal starts at (1280 - 24 - 110, 720 - 24 - 160) = (1146, 536), and the brake one
    // margin further left at x = 1012.
    const float s = scale, m = 24 * s;
    const float right = region.x + region.width, bottom = region.y + region.height;
    ControlLayout l;
    const float pw = 110 * s, ph = 160 * s;
    l.gas = {right - m - pw, bottom - m - ph, pw, ph};
    l.brake = {l.gas.x - m - pw, bottom - m - ph, pw, ph};
    if (mode == vehicle::ControlMode::TouchButtons) {
        const float a = 120 * s;
        l.arrows = true;
        l.left = {region.x + m, bottom - m - a, a, a};
        l.right = {l.left.x + a + m, bottom - m - a, a, a};
    } else if (mode == vehicle::ControlMode::SteeringWheel) {
        l.wheel = true;
        l.wheelRadius = 110 * s;
        // The margin is kept to the wheel's edge, not its centre: at scale 1 in that region the
        // centre is (134, 586).
        l.wheelCentre = {region.x + m + l.wheelRadius, bottom - m - l.wheelRadius};
    }
    return l;
}

OnScreenControls::OnScreenControls(Engine& engine) : engine_(engine), wheelPicture_(makeWheelPicture()) {}

void OnScreenControls::update(Vec2 screen) {
    UiRect region{0, 0, screen.x, screen.y};
    bool show = false;
    if (SceneObject* panel = engine_.findAny(kControlPanelName); panel && !panel->destroyed()) {
        show = panel->activeInHierarchy();
        // A panel without a RectTransform leaves the whole window as the region.
        if (auto* rt = panel->getComponent<RectTransform>()) region = rt->screenRect();
    } else {
        auto* van = engine_.findComponent<vehicle::VanController>();
        show = van && van->engineRunning;
    }
    // Controls that vanish during a press let go first, or the throttle, brake or steering would
    // stay applied.
    if (!show && held_ != Held::None) release();
    visible_ = show;
    mode_ = vehicle::ControlSettings::mobileControlMode();
    // The tighter axis decides: 1920x1080 gives 1.5, while 2560x720 stays at 1. The floor of 0.25
    // keeps controls from shrinking away in tiny windows.
    scale_ = std::max(0.25f, std::min(screen.x / 1280.0f, screen.y / 720.0f));
    layout_ = layoutControls(region, scale_, mode_);
}

bool OnScreenControls::pointerDown(Vec2 p) {
    if (!visible_) return false;
    InputState& in = engine_.input();
    if (layout_.gas.contains(p)) {
        held_ = Held::Gas;
        in.throttle = 1;
    } else if (layout_.brake.contains(p)) {
        held_ = Held::Brake;
        in.brake = 1;
    } else if (layout_.arrows && layout_.left.contains(p)) {
        held_ = Held::Left;
        in.steer = -1;
    } else if (layout_.arrows && layout_.right.contains(p)) {
        held_ = Held::Right;
        in.steer = 1;
    } else if (layout_.wheel && (p - layout_.wheelCentre).length() <= layout_.wheelRadius) {
        auto* van = engine_.findComponent<vehicle::VanController>();
        // With no van there is no wheel to turn, so the press is left for others to take.
        if (!van) return false;
        // Kept as a Ref and looked up again on each move and on release, where a null van is
        // skipped.
        van_ = van->ref<vehicle::VanController>();
        van->steeringWheel.beginDrag(p, layout_.wheelCentre);
        held_ = Held::Wheel;
    } else {
        return false;
    }
    return true;
}

// Pedals and arrows stay held when the pointer slides off them; the wheel alone follows it. Moves
// are claimed until release, wherever they go.
bool OnScreenControls::pointerMove(Vec2 p) {
    if (held_ == Held::None) return false;
    if (held_ == Held::Wheel)
        if (auto* van = van_.get()) van->steeringWheel.dragTo(p);
    return true;
}

bool OnScreenControls::pointerUp(Vec2 /*p*/) {
    if (held_ == Held::None) return false;
    release();
    return true;
}

// Resets just the input that the held control wrote, then forgets the control. Calling it with
// nothing held changes no input.
void OnScreenControls::release() {
    InputState& in = engine_.input();
    switch (held_) {
        case Held::Gas: in.throttle = 0; break;
        case Held::Brake: in.brake = 0; break;
        case Held::Left:
        case Held::Right: in.steer = 0; break;
        case Held::Wheel:
            if (auto* van = van_.get()) van->steeringWheel.endDrag();
            van_.reset();
            break;
        case Held::None: break;
    }
    held_ = Held::None;
}

void OnScreenControls::draw(Painter& painter) {
    if (!visible_) return;
    // Outlines never get thinner than one pixel, even at small scales.
    const float s = scale_, edge = std::max(1.0f, 2 * s);
    painter.rect(layout_.gas, brighter(kGas, held_ == Held::Gas));
    painter.outline(layout_.gas, edge, kEdge);
    painter.text("GAS", layout_.gas, 26 * s, TextAlignment::Center, kLabel, false);
    painter.rect(layout_.brake, brighter(kBrake, held_ == Held::Brake));
    painter.outline(layout_.brake, edge, kEdge);
    painter.text("BRAKE", layout_.brake, 22 * s, TextAlignment::Center, kLabel, false);
    if (layout_.arrows) {
        painter.rect(layout_.left, brighter(kArrow, held_ == Held::Left));
        painter.outline(layout_.left, edge, kEdge);
        painter.text("\xE2\x97\x80", layout_.left, 54 * s, TextAlignment::Center, kLabel, false);
        painter.rect(layout_.right, brighter(kArrow, held_ == Held::Right));
        painter.outline(layout_.right, edge, kEdge);
        painter.text("\xE2\x96\xB6", layout_.right, 54 * s, TextAlignment::Center, kLabel, false);
    }
    if (layout_.wheel) {
        // Without a van the wheel is drawn upright.
        float angle = 0;
        if (auto* van = engine_.findComponent<vehicle::VanController>()) angle = van->steeringWheel.angle();
        const float r = layout_.wheelRadius;
        painter.rotated({layout_.wheelCentre.x - r, layout_.wheelCentre.y - r, 2 * r, 2 * r}, wheelPicture_,
                        {1, 1, 1, held_ == Held::Wheel ? 1.0f : 0.9f}, angle);
    }
}

}  // namespace vr::desktop
