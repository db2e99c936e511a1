/*
 * Lays out the options card and connects its controls to one OptionsPanel component. Presses and
 * slider changes go from the widgets to that component's methods. In the other direction, the
 * builders leave it references to the sliders and texts, through which those widgets can be
 * changed later. The component therefore has to exist before any row is built. The left column
 * holds volumes and toggles, the right column the key and gamepad bindings.
 */
#include "scenes/options_panel.hpp"

#include <string>

#include "engine/pictures.hpp"
#include "engine/scene_object.hpp"
#include "game/options/options_panel.hpp"
#include "platform/options/options.hpp"
#include "platform/options/options_system.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {
namespace {

using game::OptionsPanel;

constexpr vr::UiColor kTrack{0.05f, 0.07f, 0.12f, 1};
constexpr float kRow = 38;  // canvas units between binding rows

/// The caption a button was made with, for code that changes it.
vr::Ref<vr::Text> captionOf(vr::Button& b) {
    // Relies on the caption being the button's first child; without that child, or without a Text
    // on it, the result is an empty reference rather than a failure.
    vr::SceneObject* label = b.object().child(0);
    vr::Text* text = label ? label->getComponent<vr::Text>() : nullptr;
    return text ? text->ref<vr::Text>() : vr::Ref<vr::Text>();
}

// Builds one volume line: title, minus button, slider, plus button and value text. `which` is
// passed to the panel's methods and also indexes its two arrays, so it must be a valid index in
// both.
void volumeRow(vr::Engine& e, vr::SceneObject& pnl, OptionsPanel& panel, int which,
               const std::string& id, const std::string& title, float y) {
    label(e, pnl, "opt_" + id + "_title", {60, y, 200, 50}, title, 26).alignment =
        vr::TextAlignment::Left;
    button(e, pnl, "opt_" + id + "_down", {270, y, 50, 50}, "-", "opt_" + id + "_down",
           call(panel, &OptionsPanel::quieter, which), kButtonDark);
    // The 22-unit track sits 14 units down, centring it on the 50-unit buttons: 14 + 22 / 2 = 25.
    vr::Image& track = image(e, pnl, "opt_" + id + "_slider", {335, y + 14, 190, 22}, kTrack);
    auto& slider = track.object().addComponent<vr::Slider>();
    vr::Ref<vr::Slider> sliderRef = slider.ref<vr::Slider>();
    // Passes the press position to the slider, so pressing the track sets a value without a drag.
    vr::EventTrigger::on(track.object())
        .addEntry(vr::EventKind::PointerDown, [sliderRef](const vr::PointerEventData& ev) {
            if (vr::Slider* s = sliderRef.get()) s->setFromPointer(ev.position);
        });
    // The callback holds a reference and tests it on each call, so a slider that outlives the
    // panel component does nothing.
    vr::Ref<OptionsPanel> self = panel.ref<OptionsPanel>();
    slider.onValueChanged.push_back([self, which](float v) {
        if (OptionsPanel* p = self.get()) p->setVolume(which, v);
    });
    button(e, pnl, "opt_" + id + "_up", {540, y, 50, 50}, "+", "opt_" + id + "_up",
           call(panel, &OptionsPanel::louder, which), kButtonDark);
    auto& value = label(e, pnl, "opt_" + id + "_value", {600, y, 90, 50}, "", 24);
    panel.volumeSliders[static_cast<std::size_t>(which)] = sliderRef;
    panel.volumeTexts[static_cast<std::size_t>(which)] = value.ref<vr::Text>();
}

// Returns the caption's reference for the caller to store, as the button starts with a blank text.
vr::Ref<vr::Text> toggle(vr::Engine& e, vr::SceneObject& pnl, OptionsPanel& panel,
                         const std::string& name, float y, void (OptionsPanel::*op)()) {
    return captionOf(
        button(e, pnl, name, {60, y, 530, 56}, " ", name, call(panel, op), kButtonDark));
}

// Rows must be added in slot order: the caption is appended, so its position in keyTexts or
// padTexts matches `slot` only if slot 0 comes first, then 1, and so on.
void bindingRow(vr::Engine& e, vr::SceneObject& pnl, OptionsPanel& panel, bool key, int slot,
                std::string_view id, std::string_view title, float y) {
    const std::string name = std::string(key ? "opt_key_" : "opt_pad_") + std::string(id);
    label(e, pnl, name + "_title", {720, y, 260, kRow - 4}, std::string(title), 22).alignment =
        vr::TextAlignment::Left;
    auto& b = button(e, pnl, name, {990, y, 230, kRow - 4}, " ", name,
                     call(panel, key ? &OptionsPanel::rebindKey : &OptionsPanel::rebindPad, slot),
                     kButtonDark);
    (key ? panel.keyTexts : panel.padTexts).push_back(captionOf(b));
}

}  // namespace

vr::SceneObject& buildOptionsPanel(vr::Engine& e, vr::SceneObject& parent) {
    // Loaded with the scene, so the control mode they keep is in place before play begins.
    e.world<vr::options::OptionsSystem>();
    // The keeper follows the options while its parent is up, the panel open or not.
    vr::SceneObject& keeper = filler(e, parent, "options");
    // Sits on the keeper, not on the card, which starts inactive and is switched on and off.
    auto& panel = keeper.addComponent<OptionsPanel>();
    vr::SceneObject& pnl = cardPanel(e, keeper, "optionspnl", false);
    panel.optionspnl = pnl.ref();

    title(e, pnl, "opt_title", "Options");
    panel.hintText = label(e, pnl, "opt_hint", {720, 56, 520, 32}, "", kSmallText).ref<vr::Text>();

    volumeRow(e, pnl, panel, OptionsPanel::kMaster, "master", "Volume", 110);
    volumeRow(e, pnl, panel, OptionsPanel::kMusic, "music", "Music", 180);
    volumeRow(e, pnl, panel, OptionsPanel::kEffects, "effects", "Effects", 250);
    panel.fullscreenText =
        toggle(e, pnl, panel, "opt_fullscreen", 330, &OptionsPanel::toggleFullscreen);
    panel.vsyncText = toggle(e, pnl, panel, "opt_vsync", 400, &OptionsPanel::toggleVsync);
    panel.controlModeText =
        toggle(e, pnl, panel, "opt_control_mode", 470, &OptionsPanel::nextControlMode);
    panel.pauseText =
        toggle(e, pnl, panel, "opt_pause_unfocused", 540, &OptionsPanel::togglePauseUnfocused);
    button(e, pnl, "opt_reset_bindings", {60, 625, 250, 64}, "Reset bindings", "opt_reset_bindings",
           call(panel, &OptionsPanel::resetBindings), kButtonDark);
    // The card is passed twice: as the button's parent and as the panel it closes.
    withIcon(e, panelButton(e, pnl, false, pnl, {340, 625, 250, 64}, "Close"), vr::makeBackIcon());

    label(e, pnl, "opt_keys_title", {720, 90, 500, 36}, "Keyboard", kBodyText).alignment =
        vr::TextAlignment::Left;
    // `y` runs on through both lists, so the gamepad block moves down as key slots are added: five
    // would end at 128 + 5 * 38 = 318, putting the heading at 322 and the first gamepad row at
    // 360.
    float y = 128;
    for (std::size_t i = 0; i < vr::options::kKeySlots.size(); ++i, y += kRow)
        bindingRow(e, pnl, panel, true, static_cast<int>(i), vr::options::kKeySlots[i].id,
                   vr::options::kKeySlots[i].label, y);
    label(e, pnl, "opt_pad_title", {720, y + 4, 500, 36}, "Gamepad", kBodyText).alignment =
        vr::TextAlignment::Left;
    y += 42;
    for (std::size_t i = 0; i < vr::options::kPadSlots.size(); ++i, y += kRow)
        bindingRow(e, pnl, panel, false, static_cast<int>(i), vr::options::kPadSlots[i].id,
                   vr::options::kPadSlots[i].label, y);
    // The card, not the keeper, so a button that opens or closes it leaves the component's object
    // active.
    return pnl;
}

}  // namespace scenes
