// Small helpers for building UI in scene code. Rectangles are given in canvas units of the
// 1280x720 reference resolution, from the parent's top-left corner.
#pragma once

#include <functional>
#include <string>

#include "engine/engine.hpp"
#include "engine/picture.hpp"
#include "engine/ui.hpp"

namespace scenes {

struct Box {
    float x = 0, y = 0, w = 100, h = 100;
};

// The theme ---------------------------------------------------------------------------------

inline constexpr vr::UiColor kPanel{0.10f, 0.14f, 0.22f, 0.92f};
/// A panel that covers the screen: nothing of the panel below shows through.
inline constexpr vr::UiColor kPanelSolid{0.10f, 0.14f, 0.22f, 1.0f};
/// A card's face, and the dim over the world around it.
inline constexpr vr::UiColor kCard{0.12f, 0.16f, 0.26f, 1.0f};
inline constexpr vr::UiColor kScrim{0.02f, 0.03f, 0.06f, 0.55f};
/// A well on a card: tiles, bars, fields.
inline constexpr vr::UiColor kWell{0.19f, 0.24f, 0.36f, 1.0f};
inline constexpr vr::UiColor kButton{0.95f, 0.62f, 0.10f, 1.0f};
inline constexpr vr::UiColor kButtonDark{0.22f, 0.30f, 0.45f, 1.0f};
inline constexpr vr::UiColor kWhite{1, 1, 1, 1};
inline constexpr vr::UiColor kClear{0, 0, 0, 0};
inline constexpr vr::UiColor kTextShadow{0, 0, 0, 0.35f};

// Type sizes, canvas units.
inline constexpr float kDisplayText = 52; // the headline of a result or a pause
inline constexpr float kTitleText = 40;   // a panel's title
inline constexpr float kHeadingText = 30; // a heading on a panel, big figures
inline constexpr float kBodyText = 26;    // running text, labels
inline constexpr float kButtonText = 28;  // captions of tall buttons
inline constexpr float kSmallButtonText = 22;  // captions of buttons up to 60 units high
inline constexpr float kSmallText = 20;

// Corners and shadows, canvas units.
inline constexpr float kCardRadius = 26, kCardShadow = 22;
inline constexpr float kButtonRadius = 14, kButtonShadow = 6;
/// Where a full-screen panel's card lies: all of the layout but a margin of the world.
inline constexpr Box kCardBox{12, 8, 1256, 704};

/// The top of the home panel's bottom row of buttons, clear of the bottom banner.
inline constexpr float kHomeRowY = 560;

/// A root canvas object covering the window.
vr::SceneObject& makeCanvas(vr::Engine& e, const std::string& name, int sortOrder = 0);

/// A UI element placed at box within parent.
vr::SceneObject& element(vr::Engine& e, vr::SceneObject& parent, const std::string& name, Box box);
/// A UI element that fills its parent.
vr::SceneObject& filler(vr::Engine& e, vr::SceneObject& parent, const std::string& name);

/// A coloured (or pictured) rectangle.
vr::Image& image(vr::Engine& e, vr::SceneObject& parent, const std::string& name, Box box,
                 vr::UiColor color, vr::PictureRef picture = nullptr);
/// A panel filling its parent, optionally inactive at first.
vr::SceneObject& panel(vr::Engine& e, vr::SceneObject& parent, const std::string& name,
                       bool active = true, vr::UiColor color = kPanel);
/// A full-screen panel as the theme shows one: an opaque rounded card with a drop shadow
/// ("<name>_card", its first child) on a dim that hides the UI under it; the panel's own
/// rectangle is still the whole screen, for laying out its content.
vr::SceneObject& cardPanel(vr::Engine& e, vr::SceneObject& parent, const std::string& name,
                           bool active = true, Box card = kCardBox);
/// A rounded well or badge on a card.
vr::Image& well(vr::Engine& e, vr::SceneObject& parent, const std::string& name, Box box,
                vr::UiColor color = kWell);
vr::Text& label(vr::Engine& e, vr::SceneObject& parent, const std::string& name, Box box,
                const std::string& text, float fontSize = 28, vr::UiColor color = kWhite);
/// A panel's title, top left: the top banner sits at the top centre of the menu.
vr::Text& title(vr::Engine& e, vr::SceneObject& panel, const std::string& name,
                const std::string& text);
/// A centred caption filling its parent (a button's label).
vr::Text& caption(vr::Engine& e, vr::SceneObject& parent, const std::string& text, float fontSize);
/// A button with a caption, bound to one operation.
vr::Button& button(vr::Engine& e, vr::SceneObject& parent, const std::string& name, Box box,
                   const std::string& caption, const std::string& operation,
                   std::function<void()> call, vr::UiColor color = kButton);
/// Puts an icon ("<name>_icon", white glyphs tinted `color`) at the button's left, its caption
/// moved right of it, or in the middle of a button without a caption.
vr::Image& withIcon(vr::Engine& e, vr::Button& button, vr::PictureRef icon,
                    vr::UiColor color = kWhite);
/// A button that only opens or closes a panel: named and bound "open_<panel>" or
/// "close_<panel>".
vr::Button& panelButton(vr::Engine& e, vr::SceneObject& parent, bool open, vr::SceneObject& target,
                        Box box, const std::string& caption);

/// Binds another operation to a button, after the ones it has.
template <class C>
void also(vr::Button& b, const std::string& operation, C* component, void (C::*method)()) {
    vr::Ref<C> ref = component->template ref<C>();
    b.bindClick(operation, [ref, method] { (ref.operator->()->*method)(); });
}

/// A listener that calls component->method() through a weak reference.
template <class C>
std::function<void()> call(C& component, void (C::*method)()) {
    vr::Ref<C> ref = component.template ref<C>();
    return [ref, method] { (ref.operator->()->*method)(); };
}
template <class C>
std::function<void()> call(C& component, void (C::*method)(int), int arg) {
    vr::Ref<C> ref = component.template ref<C>();
    return [ref, method, arg] { (ref.operator->()->*method)(arg); };
}

}  // namespace scenes
