/*
 * Builds UI objects in layers: element() and filler() create a child with its rectangle, and the
 * other helpers add images, text or click bindings on top. Each helper returns a reference to the
 * object or component it made, so callers can adjust it or use it as the next parent. Names link
 * the steps: caption() names its child after the parent plus "_label", and withIcon() finds the
 * caption by that name. A button therefore needs its caption before its icon is added.
 */
#include "scenes/ui_kit.hpp"

#include <algorithm>
#include <cmath>

namespace scenes {

// Canvases with a lower order lie beneath: the drag area at -100 leaves the pointer to controls on
// canvases at the default 0.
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
    // With both anchors and the pivot at the parent's top-left corner, the position is the box's
    // own corner and sizeDelta is its full size, whatever the parent measures.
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

vr::SceneObject& cardPanel(vr::Engine& e, vr::SceneObject& parent, const std::string& name,
                           bool active, Box cardBox) {
    vr::SceneObject& o = panel(e, parent, name, active, kScrim);
    o.getComponent<vr::Image>()->hidesBelow = true;
    vr::Image& card = image(e, o, name + "_card", cardBox, kCard);
    card.cornerRadius = kCardRadius;
    card.shadow = kCardShadow;
    return o;
}

vr::Image& well(vr::Engine& e, vr::SceneObject& parent, const std::string& name, Box box,
                vr::UiColor color) {
    vr::Image& w = image(e, parent, name, box, color);
    // The radius stops at half the height, so a bar 18 units high gets 9 and round ends instead of
    // 14.
    w.cornerRadius = std::min(kButtonRadius, box.h / 2);
    return w;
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
    auto& face = o.addComponent<vr::Image>();
    face.color = color;
    face.cornerRadius = std::min(kButtonRadius, box.h / 2);
    face.shadow = kButtonShadow;
    auto& b = o.addComponent<vr::Button>();
    // An empty call binds nothing here; operations can still be bound to the returned button
    // later.
    if (call) b.bindClick(operation, std::move(call));
    // Empty text creates no caption object, which is what makes withIcon() centre its icon. A
    // height of exactly 60 still takes the small text.
    if (!text.empty()) caption(e, o, text, box.h > 60 ? kButtonText : kSmallButtonText);
    return b;
}

vr::Image& withIcon(vr::Engine& e, vr::Button& b, vr::PictureRef icon, vr::UiColor color) {
    vr::SceneObject& o = b.object();
    // sizeDelta is the button's real size only because element() gave it coinciding anchors; on a
    // stretched rectangle it would be the difference from the parent.
    const vr::Vec2 size = o.getComponent<vr::RectTransform>()->sizeDelta;
    const float side = std::round(std::min(size.y * 0.6f, 48.0f));
    const float pad = std::round((size.y - side) / 2);
    vr::SceneObject* label = o.findDescendant(o.name() + "_label");
    // The 20% limit keeps the icon near the left edge of narrow buttons: at 40 by 40, pad is 8 and
    // x is 8, not 12.
    const float x = label ? std::min(pad + 4, size.x * 0.2f) : (size.x - side) / 2;
    vr::Image& picture = image(e, o, o.name() + "_icon", {x, pad, side, side}, color, std::move(icon));
    // Lets a press on the icon reach the button under it.
    picture.raycastTarget = false;
    if (label) {
        // The caption keeps the room right of the icon, with the same margin at its far end.
        const float inset = x + side + 4;
        // The caption fills its parent, so it is narrowed by both margins and its centre shifted
        // by half their difference. On a 96 by 40 button the icon is 24 wide at x 12 and inset is
        // 40: the caption shrinks by 48, moves right by 16, and spans 40 to 88.
        auto* rt = label->getComponent<vr::RectTransform>();
        rt->anchoredPosition = {(inset - 8) / 2, 0};
        rt->sizeDelta = {-(inset + 8), 0};
    }
    return picture;
}

vr::Text& title(vr::Engine& e, vr::SceneObject& panel, const std::string& name,
                const std::string& text) {
    // Ends left of the top banner's place at the top centre, in the smallest window too.
    vr::Text& t = label(e, panel, name, {48, 24, 370, 60}, text, kTitleText);
    t.alignment = vr::TextAlignment::Left;
    t.shadowColor = kTextShadow;
    return t;
}

vr::Text& caption(vr::Engine& e, vr::SceneObject& parent, const std::string& text, float fontSize) {
    auto& t = filler(e, parent, parent.name() + "_label").addComponent<vr::Text>(text);
    t.fontSize = fontSize;
    t.shadowColor = kTextShadow;
    return t;
}

vr::Button& panelButton(vr::Engine& e, vr::SceneObject& parent, bool open, vr::SceneObject& target,
                        Box box, const std::string& caption) {
    // One string serves as both object name and operation, so it follows the target's name at the
    // time of this call.
    std::string op = (open ? "open_" : "close_") + target.name();
    vr::Ref<vr::SceneObject> ref = target.ref();
    return button(e, parent, op, box, caption, op, [ref, open] { ref->setActive(open); },
                  open ? kButton : kButtonDark);
}

}  // namespace scenes
