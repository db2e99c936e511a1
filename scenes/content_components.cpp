#include "scenes/content_components.hpp"

#include "platform/motion/character_controller.hpp"

namespace scenes {

void HideOnEnable::onEnable() {
    for (auto& t : targets)
        if (vr::SceneObject* o = t.get()) o->setActive(false);
}

void ShowOnFirstEnable::onEnable() {
    if (shown_) return;
    shown_ = true;
    for (auto& t : targets)
        if (vr::SceneObject* o = t.get()) o->setActive(true);
}

void InputWhileShown::onUpdate() {
    vr::motion::CharacterController* c = controller.get();
    if (!c) return;
    const vr::SceneObject* p = panel.get();
    c->inputEnabled = p && p->activeInHierarchy();
}

}  // namespace scenes
