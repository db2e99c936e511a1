/*
 * Lays the run's overrides over the player's stored options and carries the result to the window
 * mode, the swap interval and the key bindings. The constructor applies everything once; from then
 * on update() watches the options revision and applies again when it moves. takeEvent() feeds a
 * waiting binding and tells the caller whether the event was consumed.
 */
#include "desktop/display_options.hpp"

#include <SDL.h>

#include <string>

#include "desktop/desktop.hpp"
#include "engine/audio.hpp"
#include "engine/log.hpp"

namespace vr::desktop {

// Unset overrides leave the stored option in charge. If both window flags are given, fullscreen
// wins; vsync can be forced off here but not on.
DisplayOverrides overridesFrom(const DesktopOptions& options) {
    DisplayOverrides o;
    if (options.fullscreen)
        o.fullscreen = true;
    else if (options.windowed)
        o.fullscreen = false;
    if (!options.vsync) o.vsync = false;
    return o;
}

DisplayOptions::DisplayOptions(Engine& engine, SDL_Window* window, KeyMap& keys,
                               DisplayOverrides overrides)
    : engine_(engine),
      options_(engine.world<options::OptionsSystem>()),
      window_(window),
      keys_(keys),
      overrides_(overrides) {
    // fullscreen_ and vsync_ are still empty, which differs from either bool, so both window calls
    // are made this first time. The GL context must already be current for the swap interval.
    apply();
}

void DisplayOptions::apply() {
    applied_ = options_.revision();
    const options::Options& o = options_.options();
    keys_.configure(o, engine_.log());
    if (!window_) return;

    const bool full = overrides_.fullscreen.value_or(o.fullscreen);
    if (fullscreen_ != full) {
        if (SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            engine_.log().error(std::string("desktop: cannot switch to ") +
                                (full ? "fullscreen" : "a window") + ": " + SDL_GetError());
        // Remembered even after a failure, so the same error is not logged again at each later
        // option change.
        fullscreen_ = full;
    }
    const bool sync = overrides_.vsync.value_or(o.vsync);
    if (vsync_ != sync) {
        // A failure to turn vsync off passes without a log line.
        if (SDL_GL_SetSwapInterval(sync ? 1 : 0) != 0 && sync)
            engine_.log().error(std::string("desktop: no vsync here: ") + SDL_GetError());
        vsync_ = sync;
    }
}

void DisplayOptions::update(bool focused) {
    if (options_.revision() != applied_) apply();
    held_ = !focused && options_.options().pauseWhenUnfocused;
    engine_.world<AudioSystem>().setMuted(held_);
    if (held_) SDL_Delay(kHeldFrameDelayMs);
}

bool DisplayOptions::takeEvent(const SDL_Event& e) {
    const auto& capture = options_.capture();
    if (!capture) return false;
    if (capture->kind == options::BindingKind::Key && e.type == SDL_KEYDOWN) {
        // Swallows the auto-repeat of a key already held when the capture began, so that key is
        // not bound by accident.
        if (e.key.repeat) return true;
        if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
            options_.cancelCapture();
            return true;
        }
        const char* name = SDL_GetScancodeName(e.key.keysym.scancode);
        // A key without a name is used up too, but the capture goes on waiting.
        if (name && *name) options_.offer(options::BindingKind::Key, name);
        return true;
    }
    if (capture->kind == options::BindingKind::Pad && e.type == SDL_CONTROLLERBUTTONDOWN) {
        const char* name = SDL_GameControllerGetStringForButton(
            static_cast<SDL_GameControllerButton>(e.cbutton.button));
        if (name && *name) options_.offer(options::BindingKind::Pad, name);
        return true;
    }
    // Escape cancels a gamepad capture too: the player may have no pad at hand.
    if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
        options_.cancelCapture();
        return true;
    }
    return false;
}

}  // namespace vr::desktop
