/*
 * Shows the player's options on labels and sliders and passes button presses on to the
 * OptionsSystem, which holds the values; the panel itself keeps only the revision it last drew and
 * whether the banners were put aside. A press calls a setter there, and refresh then redraws
 * everything, either directly or from onUpdate once the revision has moved. onUpdate also drops a
 * pending key capture when the panel closes and switches the ad banners when it opens or closes.
 */
#include "game/options/options_panel.hpp"

#include <cmath>
#include <string>

#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/scene_object.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/ads/ads_controller.hpp"

namespace game {
namespace {

using vr::options::BindingKind;
using vr::options::kKeySlots;
using vr::options::kPadSlots;

const char* onOff(bool on) {
    return on ? "on" : "off";
}

std::string percent(float v) {
    // Rounds to the nearest whole percent: 0.256 gives 25.6 and reads "26%", where the cast alone
    // would cut it to 25.
    return std::to_string(static_cast<int>(std::lround(v * 100))) + "%";
}

void show(const vr::Ref<vr::Text>& text, std::string value) {
    // An unset label is skipped, so refresh can run on a panel that has only some of them.
    if (vr::Text* t = text.get()) t->setText(std::move(value));
}

}  // namespace

vr::options::OptionsSystem& OptionsPanel::system() {
    return engine().world<vr::options::OptionsSystem>();
}

void OptionsPanel::onCreate() {
    // Draws once whatever the revision is: shown_ starts at 0, so a revision of 0 would look
    // already drawn to onUpdate.
    refresh();
}

void OptionsPanel::onUpdate() {
    auto& opts = system();
    // An unset panel counts as closed, and so does one hidden through an inactive parent.
    const bool open = optionspnl && optionspnl->activeInHierarchy();
    // A binding left waiting when the panel closes would swallow the next key in play.
    if (opts.capture() && !open) opts.cancelCapture();
    // The panel fills the screen with controls: the banners step aside while it is open.
    if (open != bannersAside_) {
        // Recorded at once, so the banner request goes out once per opening or closing and not
        // every frame.
        bannersAside_ = open;
        withAds([open](AdsController& ads) {
            if (AdmobManager* manager = ads._admobManager.get())
                open ? manager->HideActiveBanners() : manager->ShowActiveBanners();
        });
    }
    if (opts.revision() != shown_) refresh();
}

float OptionsPanel::volume(int which) {
    const auto& o = system().options();
    switch (which) {
        case kMaster:
            return o.masterVolume;
        case kMusic:
            return o.musicVolume;
        case kEffects:
            return o.effectsVolume;
        default:
            return 0;
    }
}

void OptionsPanel::setVolume(int which, float value) {
    auto& opts = system();
    switch (which) {
        case kMaster:
            opts.setMasterVolume(value);
            break;
        case kMusic:
            opts.setMusicVolume(value);
            break;
        case kEffects:
            opts.setEffectsVolume(value);
            break;
        default:
            // An unknown index changes nothing: louder(5) reads 0 from volume, arrives here with
            // one step, logs the error and returns before the redraw.
            engine().log().error("options: no volume " + std::to_string(which));
            return;
    }
    refresh();
}

void OptionsPanel::louder(int which) {
    setVolume(which, volume(which) + vr::options::kVolumeStep);
}
void OptionsPanel::quieter(int which) {
    setVolume(which, volume(which) - vr::options::kVolumeStep);
}

void OptionsPanel::toggleFullscreen() {
    // No refresh here: the label is left to the revision check in onUpdate, as with the other
    // toggles and nextControlMode.
    system().setFullscreen(!system().options().fullscreen);
}
void OptionsPanel::toggleVsync() {
    system().setVsync(!system().options().vsync);
}
void OptionsPanel::togglePauseUnfocused() {
    system().setPauseWhenUnfocused(!system().options().pauseWhenUnfocused);
}

void OptionsPanel::nextControlMode() {
    using vr::vehicle::ControlMode;
    const ControlMode mode = system().options().controlMode;
    system().setControlMode(mode == ControlMode::TouchButtons ? ControlMode::Tilt
                            : mode == ControlMode::Tilt       ? ControlMode::SteeringWheel
                                                              : ControlMode::TouchButtons);
}

void OptionsPanel::rebind(BindingKind kind, int slot) {
    auto& opts = system();
    const vr::options::Capture wanted{kind, static_cast<std::size_t>(slot)};
    // With no capture pending the comparison is false, so a first press begins one. Pressing the
    // same slot again cancels it, while pressing another slot begins a capture for that one
    // without cancelling first.
    if (opts.capture() == wanted)
        opts.cancelCapture();
    else
        opts.beginCapture(kind, wanted.slot);
    refresh();
}

void OptionsPanel::rebindKey(int slot) {
    rebind(BindingKind::Key, slot);
}
void OptionsPanel::rebindPad(int slot) {
    rebind(BindingKind::Pad, slot);
}
void OptionsPanel::resetBindings() {
    system().resetBindings();
    refresh();
}

void OptionsPanel::refresh() {
    auto& opts = system();
    const auto& o = opts.options();
    // Marks this revision as drawn; otherwise onUpdate would redraw on every frame after a change.
    shown_ = opts.revision();
    // The index serves as Volume value and as position in both arrays, so the enum must stay 0 to
    // kVolumes - 1 without gaps.
    for (int i = 0; i < kVolumes; ++i) {
        const float v = volume(i);
        if (vr::Slider* s = volumeSliders[static_cast<std::size_t>(i)].get()) s->showValue(v);
        show(volumeTexts[static_cast<std::size_t>(i)], percent(v));
    }
    show(fullscreenText, std::string("Fullscreen: ") + onOff(o.fullscreen));
    show(vsyncText, std::string("Vsync: ") + onOff(o.vsync));
    show(controlModeText, "Controls: " + std::string(vr::vehicle::controlModeName(o.controlMode)));
    show(pauseText, std::string("Pause when away: ") + onOff(o.pauseWhenUnfocused));

    const auto& capture = opts.capture();
    auto waiting = [&](BindingKind kind, std::size_t i) {
        return capture && capture->kind == kind && capture->slot == i;
    };
    // Bounded by both lists: labels beyond the stored bindings keep their text, and bindings
    // beyond the labels are not shown.
    for (std::size_t i = 0; i < keyTexts.size() && i < o.keys.size(); ++i)
        show(keyTexts[i], waiting(BindingKind::Key, i) ? "press a key" : o.keys[i]);
    for (std::size_t i = 0; i < padTexts.size() && i < o.pad.size(); ++i)
        show(padTexts[i], waiting(BindingKind::Pad, i) ? "press a button" : o.pad[i]);
    // Stays empty when nothing is being captured, which clears the hint left by the last capture.
    std::string hint;
    if (capture)
        hint = "New " + std::string(capture->kind == BindingKind::Key ? "key" : "button") +
               " for " +
               std::string(capture->kind == BindingKind::Key ? kKeySlots[capture->slot].label
                                                             : kPadSlots[capture->slot].label) +
               " (Esc cancels)";
    show(hintText, std::move(hint));
}

}  // namespace game
