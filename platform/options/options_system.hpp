// The options as the running app holds them: engine.world<OptionsSystem>(). Created, it loads
// the options and applies what the engine can (the audio mix, the control mode the game starts
// with); the front end follows revision() for the rest (window, vsync, bindings). Every change
// is written to the settings store at once, under its own key only.
//
// Rebinding: beginCapture() marks a slot as waiting; the front end offers the next key or
// gamepad button pressed (offer()), which binds it. A name already bound to another slot of the
// same kind moves there the slot's old name, so no key ends up driving two things.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/engine.hpp"
#include "platform/options/options.hpp"

namespace vr::options {

struct Capture {
    BindingKind kind;
    std::size_t slot;
    friend bool operator==(const Capture&, const Capture&) = default;
};

class OptionsSystem final : public EngineSystem {
public:
    explicit OptionsSystem(Engine& engine);

    const Options& options() const { return options_; }
    /// Grows with every change (a capture beginning or ending too).
    std::uint64_t revision() const { return revision_; }

    // Each clamps to 0..1 (NaN is ignored) and rounds to hundredths, so steps add up exactly.
    void setMasterVolume(float volume);
    void setMusicVolume(float volume);
    void setEffectsVolume(float volume);
    void setFullscreen(bool on);
    void setVsync(bool on);
    /// Sets the vehicle package's mode now and the one the next start begins with. The mode is
    /// one stored choice: a change made straight on the package (a level's control button) is
    /// taken up and stored at the frame's end.
    void setControlMode(vehicle::ControlMode mode);
    void setPauseWhenUnfocused(bool on);

    /// False (logged) for a slot out of range or a malformed name.
    bool bind(BindingKind kind, std::size_t slot, std::string_view name);
    /// Every binding back to its default; only keys that differed are written.
    void resetBindings();

    void beginCapture(BindingKind kind, std::size_t slot);
    void cancelCapture();
    const std::optional<Capture>& capture() const { return capture_; }
    /// A key (or button) the player pressed: bound when a slot of that kind is waiting.
    bool offer(BindingKind kind, std::string_view name);

    void lateFrame() override;

private:
    void changed() { ++revision_; }
    void setVolume(float Options::*field, std::string_view key, float volume);
    void setFlag(bool Options::*field, std::string_view key, bool on);
    void applyMix();

    Engine& engine_;
    Options options_;
    std::uint64_t revision_ = 1;
    std::optional<Capture> capture_;
};

}  // namespace vr::options
