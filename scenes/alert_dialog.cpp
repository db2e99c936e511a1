// Layout: a dimmed backdrop over the whole canvas (alertPanel) holding the message box
// (dialogueBoxRect) in its centre; the title box sits on the box's top edge and the buttons
// hang below its bottom edge, so all of them follow the box as it is resized to the message.
#include "scenes/alert_dialog.hpp"

#include "engine/engine.hpp"
#include "engine/ui.hpp"
#include "game/services/alert_message.hpp"
#include "scenes/ui_kit.hpp"

namespace scenes {
namespace {

constexpr int kAlertSortOrder = 1000;  // over every scene's canvas
constexpr vr::UiColor kBackdrop{0, 0, 0, 0.55f};

/// An element anchored to a point of its parent's rectangle (fractions from the top-left),
/// with its own pivot there; units are canvas units.
vr::RectTransform& placed(vr::SceneObject& o, vr::Vec2 anchor, vr::Vec2 pivot, vr::Vec2 offset,
                          vr::Vec2 size) {
    auto& rt = *o.getComponent<vr::RectTransform>();
    rt.anchorMin = rt.anchorMax = anchor;
    rt.pivot = pivot;
    rt.anchoredPosition = offset;
    rt.sizeDelta = size;
    return rt;
}

vr::RichTextLabel& richLabel(vr::Engine& e, vr::SceneObject& parent, const char* name,
                             float fontSize) {
    auto& t = filler(e, parent, name).addComponent<vr::RichTextLabel>();
    t.fontSize = fontSize;
    t.alignment = vr::TextAlignment::Center;
    return t;
}

vr::Button& alertButton(vr::Engine& e, vr::SceneObject& box, const char* name, const char* text,
                        float x, vr::UiColor color) {
    // Unbound here: AlertMessage binds its buttons when it starts.
    vr::Button& b = button(e, box, name, {}, text, {}, nullptr, color);
    placed(b.object(), {0.5f, 1}, {0.5f, 0}, {x, 16}, {180, 64});
    return b;
}

}  // namespace

void buildAlertDialog(vr::Engine& e) {
    // Built inactive and switched on at the end, so AlertMessage wakes with its fields set even
    // when built outside a scene load.
    vr::SceneObject& root = e.createObject("AlertMessage");
    root.setActive(false);

    vr::SceneObject& canvas = e.createObject("canvasRect", &root);
    canvas.addComponent<vr::Canvas>().sortOrder = kAlertSortOrder;
    auto& canvasRect = canvas.addComponent<vr::RectTransform>();
    canvasRect.stretch();

    vr::SceneObject& alertPanel = panel(e, canvas, "alertPanel", false, kBackdrop);

    vr::SceneObject& box = e.createObject("dialogueBoxRect", &alertPanel);
    box.addComponent<vr::RectTransform>();
    auto& dialogueBoxRect = placed(box, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {800, 120});
    auto& face = box.addComponent<vr::Image>();
    face.color = kCard;
    face.cornerRadius = kCardRadius;
    face.shadow = kCardShadow;
    auto& messageText = richLabel(e, box, "messageText", 28);

    vr::SceneObject& titleBox = e.createObject("titleBoxRect", &box);
    titleBox.addComponent<vr::RectTransform>();
    // Spans the box's width and stands on its top edge.
    auto& titleBoxRect = placed(titleBox, {0, 0}, {0.5f, 1}, {0, -8}, {0, 56});
    titleBoxRect.anchorMax = {1, 0};
    auto& titleFace = titleBox.addComponent<vr::Image>();
    titleFace.color = kButtonDark;
    titleFace.cornerRadius = kButtonRadius;
    auto& titleText = richLabel(e, titleBox, "titleText", 32);

    vr::Button& yesButton = alertButton(e, box, "yesButton", "Yes", -110, kButton);
    vr::Button& noButton = alertButton(e, box, "noButton", "No", 110, kButtonDark);
    vr::Button& okayButton = alertButton(e, box, "okayButton", "OK", 0, kButton);

    auto& alert = root.addComponent<game::AlertMessage>();
    alert.alertPanel = alertPanel.ref();
    alert.titleBoxRect = titleBoxRect.ref<vr::RectTransform>();
    alert.titleText = titleText.ref<vr::RichTextLabel>();
    alert.dialogueBoxRect = dialogueBoxRect.ref<vr::RectTransform>();
    alert.messageText = messageText.ref<vr::RichTextLabel>();
    alert.yesButton = yesButton.ref<vr::Button>();
    alert.noButton = noButton.ref<vr::Button>();
    alert.okayButton = okayButton.ref<vr::Button>();
    alert.canvasRect = canvasRect.ref<vr::RectTransform>();

    e.keepAlive(root);
    root.setActive(true);
}

}  // namespace scenes
