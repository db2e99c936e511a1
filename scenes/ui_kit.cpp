#include "scenes/ui_kit.hpp"

namespace scenes {

vr::SceneObject& makeCanvas(vr::Engine& e, const std::string& name, int sortOrder) {
    vr::SceneObject& o = e.createObject(name);
    auto& canvas = o.addComponent<vr::Canvas>();
    canvas.sortOrder = sortOrder;
    o.addComponent<vr::RectTransform>().stretch();
    return o;
}

vr::SceneObject& element(vr::Engine& e, vr::SceneObject& parent, const std::string& name, Box box) {
    vr::SceneObject& o = e.createObject(name, &parent);
    auto& rt = o.addComponent<vr::RectTransform>();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0, 0};
    rt.anchoredPosition = {box.x, box.y};
    rt.sizeDelta = {box.w, box.h};
    return o;
}

vr::SceneObject& filler(vr::Engine& e, vr::SceneObject& parent, const std::string& name) {
    vr::SceneObject& o = e.createObject(name, &parent);
    o.addComponent<vr::RectTransform>().stretch();
    return o;
}

vr::Image& image(vr::Engine& e, vr::SceneObject& parent, const std::string& name, Box box,
                 vr::UiColor color, vr::PictureRef picture) {
    auto& img = element(e, parent, name, box).addComponent<vr::Image>(std::move(picture));
    img.color = color;
    return img;
}

vr::SceneObject& panel(vr::Engine& e, vr::SceneObject& parent, const std::string& name, bool active,
                       vr::UiColor color) {
    vr::SceneObject& o = filler(e, parent, name);
    o.addComponent<vr::Image>().color = color;
    o.setActive(active);
    return o;
}

vr::Text& label(vr::Engine& e, vr::SceneObject& parent, const std::string& name, Box box,
                const std::string& text, float fontSize, vr::UiColor color) {
    auto& t = element(e, parent, name, box).addComponent<vr::Text>(text);
    t.fontSize = fontSize;
    t.color = color;
    return t;
}

vr::Button& button(vr::Engine& e, vr::SceneObject& parent, const std::string& name, Box box,
                   const std::string& text, const std::string& operation,
                   std::function<void()> call, vr::UiColor color) {
    vr::SceneObject& o = element(e, parent, name, box);
    o.addComponent<vr::Image>().color = color;
    auto& b = o.addComponent<vr::Button>();
    if (call) b.bindClick(operation, std::move(call));
    if (!text.empty()) caption(e, o, text, box.h > 60 ? 30 : 22);
    return b;
}

vr::Text& title(vr::Engine& e, vr::SceneObject& panel, const std::string& name,
                const std::string& text) {
    vr::Text& t = label(e, panel, name, {40, 24, 380, 60}, text, 32);
    t.alignment = vr::TextAlignment::Left;
    return t;
}

vr::Text& caption(vr::Engine& e, vr::SceneObject& parent, const std::string& text, float fontSize) {
    auto& t = filler(e, parent, parent.name() + "_label").addComponent<vr::Text>(text);
    t.fontSize = fontSize;
    return t;
}

vr::Button& panelButton(vr::Engine& e, vr::SceneObject& parent, bool open, vr::SceneObject& target,
                        Box box, const std::string& caption) {
    std::string op = (open ? "open_" : "close_") + target.name();
    vr::Ref<vr::SceneObject> ref = target.ref();
    return button(e, parent, op, box, caption, op, [ref, open] { ref->setActive(open); },
                  open ? kButton : kButtonDark);
}

}  // namespace scenes
