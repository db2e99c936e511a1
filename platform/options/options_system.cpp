#include "platform/options/options_system.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.hpp"
#include "engine/settings_store.hpp"

namespace vr::options {
namespace {

std::string& nameAt(Options& o, BindingKind kind, std::size_t slot) {
    return kind == BindingKind::Key ? o.keys[slot] : o.pad[slot];
}

}  // namespace

OptionsSystem::OptionsSystem(Engine& engine)
    : engine_(engine), options_(loadOptions(engine.settings(), engine.log())) {
    applyMix();
    vehicle::ControlSettings::setMobileControlMode(options_.controlMode);
}

void OptionsSystem::applyMix() {
    engine_.world<AudioSystem>().setMix(options_.mix());
}

void OptionsSystem::setVolume(float Options::*field, std::string_view key, float volume) {
    if (std::isnan(volume)) return;
    volume = std::round(std::clamp(volume, 0.0f, 1.0f) * 100.0f) / 100.0f;
    if (options_.*field == volume) return;
    options_.*field = volume;
    engine_.settings().setFloat(key, volume);
    applyMix();
    changed();
}

void OptionsSystem::setMasterVolume(float v) {
    setVolume(&Options::masterVolume, kMasterVolumeKey, v);
}
void OptionsSystem::setMusicVolume(float v) {
    setVolume(&Options::musicVolume, kMusicVolumeKey, v);
}
void OptionsSystem::setEffectsVolume(float v) {
    setVolume(&Options::effectsVolume, kEffectsVolumeKey, v);
}

void OptionsSystem::setFlag(bool Options::*field, std::string_view key, bool on) {
    if (options_.*field == on) return;
    options_.*field = on;
    engine_.settings().setInt(key, on ? 1 : 0);
    changed();
}

void OptionsSystem::setFullscreen(bool on) {
    setFlag(&Options::fullscreen, kFullscreenKey, on);
}
void OptionsSystem::setVsync(bool on) {
    setFlag(&Options::vsync, kVsyncKey, on);
}
void OptionsSystem::setPauseWhenUnfocused(bool on) {
    setFlag(&Options::pauseWhenUnfocused, kPauseUnfocusedKey, on);
}

void OptionsSystem::setControlMode(vehicle::ControlMode mode) {
    vehicle::ControlSettings::setMobileControlMode(mode);
    if (options_.controlMode == mode) return;
    options_.controlMode = mode;
    engine_.settings().setInt(kControlModeKey, static_cast<int>(mode));
    changed();
}

void OptionsSystem::lateFrame() {
    const vehicle::ControlMode mode = vehicle::ControlSettings::mobileControlMode();
    if (mode != options_.controlMode) setControlMode(mode);
}

bool OptionsSystem::bind(BindingKind kind, std::size_t slot, std::string_view name) {
    if (slot >= slotCount(kind)) {
        engine_.log().error("options: no binding slot " + std::to_string(slot));
        return false;
    }
    if (!validBindingName(name)) {
        engine_.log().error("options: '" + std::string(name.substr(0, kMaxBindingName)) +
                            "' is not a key name; " + bindingKey(kind, slot) + " kept");
        return false;
    }
    std::string& mine = nameAt(options_, kind, slot);
    if (mine == name) return true;
    for (std::size_t other = 0; other < slotCount(kind); ++other) {
        std::string& theirs = nameAt(options_, kind, other);
        if (other == slot || theirs != name) continue;
        theirs = mine;
        engine_.settings().setString(bindingKey(kind, other), theirs);
    }
    mine = std::string(name);
    engine_.settings().setString(bindingKey(kind, slot), mine);
    changed();
    return true;
}

void OptionsSystem::resetBindings() {
    bool any = false;
    for (BindingKind kind : {BindingKind::Key, BindingKind::Pad})
        for (std::size_t slot = 0; slot < slotCount(kind); ++slot) {
            std::string& name = nameAt(options_, kind, slot);
            const std::string_view def = defaultBinding(kind, slot);
            if (name == def) continue;
            name = std::string(def);
            engine_.settings().setString(bindingKey(kind, slot), name);
            any = true;
        }
    if (capture_) {
        capture_.reset();
        any = true;
    }
    if (any) changed();
}

void OptionsSystem::beginCapture(BindingKind kind, std::size_t slot) {
    if (slot >= slotCount(kind)) return;
    capture_ = Capture{kind, slot};
    changed();
}

void OptionsSystem::cancelCapture() {
    if (!capture_) return;
    capture_.reset();
    changed();
}

bool OptionsSystem::offer(BindingKind kind, std::string_view name) {
    if (!capture_ || capture_->kind != kind) return false;
    const std::size_t slot = capture_->slot;
    capture_.reset();
    bind(kind, slot, name);
    changed();
    return true;
}

}  // namespace vr::options
