// The player's options in the window: fullscreen or windowed, vsync, key and gamepad bindings,
// and holding the game (stepping stopped, sound muted) while the window is away. Follows the
// OptionsSystem (platform/options), so a change in the options panel shows at the next frame;
// the volumes the engine's AudioSystem carries to the mixer itself.
//
// Command-line choices (--fullscreen, --window, --no-vsync) override the stored ones for the
// run and are never written back.
#pragma once

#include <cstdint>
#include <optional>

#include "desktop/controls.hpp"
#include "engine/engine.hpp"
#include "platform/options/options_system.hpp"

union SDL_Event;
struct SDL_Window;

namespace vr::desktop {

struct DesktopOptions;

struct DisplayOverrides {
    std::optional<bool> fullscreen;  // true: --fullscreen; false: --window
    std::optional<bool> vsync;       // false: --no-vsync
};

/// What a run's window options force: fullscreen when asked for, vsync off when turned off.
DisplayOverrides overridesFrom(const DesktopOptions& options);

/// While held, each frame waits this long so an idle window does not spin (milliseconds).
inline constexpr std::uint32_t kHeldFrameDelayMs = 16;

class DisplayOptions {
public:
    /// Applies the stored options to the window (after the overrides) at once.
    DisplayOptions(Engine& engine, SDL_Window* window, KeyMap& keys, DisplayOverrides overrides);

    /// Once a frame before the engine's: follows option changes, and holds the game while the
    /// window is away (`focused` false) if the options say so.
    void update(bool focused);
    /// Takes the next key (or gamepad button) while a binding waits for one; Escape cancels.
    /// True when the event was used up.
    bool takeEvent(const SDL_Event& event);

    bool holdsGame() const { return held_; }
    /// As applied to the window.
    bool fullscreen() const { return fullscreen_.value_or(false); }
    bool vsync() const { return vsync_.value_or(true); }

private:
    void apply();

    Engine& engine_;
    options::OptionsSystem& options_;
    SDL_Window* window_;
    KeyMap& keys_;
    DisplayOverrides overrides_;
    std::uint64_t applied_ = 0;  // the options revision last applied
    std::optional<bool> fullscreen_, vsync_;
    bool held_ = false;
};

}  // namespace vr::desktop
