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

inline constexpr vr::UiColor kPanel{0.10f, 0.14f, 0.22f, 0.92f};
/// A panel that covers the screen: nothing of the panel below shows through.
inline constexpr vr::UiColor kPanelSolid{0.10f, 0.14f, 0.22f, 1.0f};
inline constexpr vr::UiColor kButton{0.95f, 0.62f, 0.10f, 1.0f};
inline constexpr vr::UiColor kButtonDark{0.22f, 0.30f, 0.45f, 1.0f};
inline constexpr vr::UiColor kWhite{1, 1, 1, 1};
inline constexpr vr::UiColor kClear{0, 0, 0, 0};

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
