// The player's options: volumes, window mode, vsync, the driving control mode the game starts
// with, key and gamepad bindings, and pausing while the window is away. Kept in the settings
// store under keys of their own, all beginning "opt." so they never meet the game's keys.
//
//   key                      type    default  range
//   opt.volume.master        float   1        0..1
//   opt.volume.music         float   1        0..1
//   opt.volume.effects       float   1        0..1
//   opt.display.fullscreen   int     0        0, 1
//   opt.display.vsync        int     1        0, 1
//   opt.controls.mode        int     0        0 touch buttons, 1 tilt, 2 steering wheel
//   opt.pause_unfocused      int     1        0, 1
//   opt.key.<slot>           string  (table)  a key's name as the front end spells it ("W")
//   opt.pad.<slot>           string  (table)  a gamepad button's name ("a", "start")
//
// Binding names are only checked for shape here (printable, short); the front end that knows
// the keys decides whether it has one of that name.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/audio.hpp"
#include "engine/input.hpp"
#include "platform/vehicle/control_mode.hpp"

namespace vr {
class Log;
class SettingsStore;
}  // namespace vr

namespace vr::options {

inline constexpr std::string_view kMasterVolumeKey = "opt.volume.master";
inline constexpr std::string_view kMusicVolumeKey = "opt.volume.music";
inline constexpr std::string_view kEffectsVolumeKey = "opt.volume.effects";
inline constexpr std::string_view kFullscreenKey = "opt.display.fullscreen";
inline constexpr std::string_view kVsyncKey = "opt.display.vsync";
inline constexpr std::string_view kControlModeKey = "opt.controls.mode";
inline constexpr std::string_view kPauseUnfocusedKey = "opt.pause_unfocused";

inline constexpr float kVolumeStep = 0.1f;
inline constexpr std::size_t kMaxBindingName = 32;  // bytes

/// A rebindable key: the engine key it drives and the physical key it is on by default.
struct KeySlot {
    std::string_view id;  // "forward": stored as "opt.key.forward"
    std::string_view label;
    Key key;
    std::string_view defaultName;
};

/// Arrows and WASD are two slots of each driving direction, so either can move.
inline constexpr std::array<KeySlot, 8> kKeySlots{{
    {"forward", "Forward", Key::Up, "Up"},
    {"forward2", "Forward (2nd)", Key::W, "W"},
    {"back", "Back / brake", Key::Down, "Down"},
    {"back2", "Back (2nd)", Key::S, "S"},
    {"left", "Left", Key::Left, "Left"},
    {"left2", "Left (2nd)", Key::A, "A"},
    {"right", "Right", Key::Right, "Right"},
    {"right2", "Right (2nd)", Key::D, "D"},
}};

struct PadSlot {
    std::string_view id;  // "south": stored as "opt.pad.south"
    std::string_view label;
    GamepadButton button;
    std::string_view defaultName;
};

inline constexpr std::array<PadSlot, 6> kPadSlots{{
    {"south", "South button", GamepadButton::South, "a"},
    {"east", "East button", GamepadButton::East, "b"},
    {"west", "West button", GamepadButton::West, "x"},
    {"north", "North button", GamepadButton::North, "y"},
    {"start", "Pause (Start)", GamepadButton::Start, "start"},
    {"back", "Back", GamepadButton::Back, "back"},
}};

enum class BindingKind { Key, Pad };

using KeyNames = std::array<std::string, kKeySlots.size()>;
using PadNames = std::array<std::string, kPadSlots.size()>;

KeyNames defaultKeyNames();
PadNames defaultPadNames();

struct Options {
    float masterVolume = 1.0f;  // each 0..1
    float musicVolume = 1.0f;
    float effectsVolume = 1.0f;
    bool fullscreen = false;
    bool vsync = true;
    vehicle::ControlMode controlMode = vehicle::ControlMode::TouchButtons;
    bool pauseWhenUnfocused = true;
    KeyNames keys = defaultKeyNames();
    PadNames pad = defaultPadNames();

    AudioMix mix() const { return {masterVolume, musicVolume, effectsVolume}; }
    friend bool operator==(const Options&, const Options&) = default;
};

/// "opt.key.forward", "opt.pad.start"; empty for a slot out of range.
std::string bindingKey(BindingKind kind, std::size_t slot);
std::size_t slotCount(BindingKind kind);
std::string_view defaultBinding(BindingKind kind, std::size_t slot);
/// 1 to kMaxBindingName printable ASCII characters.
bool validBindingName(std::string_view name);

/// Every option from the store. A missing key gives its default quietly; a bad one (another
/// type, out of range, a malformed name) gives its default and one log line naming the key.
/// Nothing is written: a bad value stays as it is until the player sets that option.
Options loadOptions(const SettingsStore& store, Log& log);

}  // namespace vr::options
