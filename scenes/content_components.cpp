/*
 * Small components that switch objects, input or text from their enable and update hooks, skipping
 * references that have expired.
 */
#include "scenes/content_components.hpp"

#include <cmath>
#include <string>

#include "engine/engine.hpp"
#include "engine/ui_widgets.hpp"
#include "platform/motion/character_controller.hpp"
#include "platform/vehicle/van_controller.hpp"

namespace scenes {

void HideOnEnable::onEnable() {
    for (auto& t : targets)
        if (vr::SceneObject* o = t.get()) o->setActive(false);
}

void ShowOnFirstEnable::onEnable() {
    if (shown_) return;
    // Set before the targets wake, so a repeated enable cannot show them again.
    shown_ = true;
    for (auto& t : targets)
        if (vr::SceneObject* o = t.get()) o->setActive(true);
}

void InputWhileShown::onUpdate() {
    vr::motion::CharacterController* c = controller.get();
    if (!c) return;
    const vr::SceneObject* p = panel.get();
    // An expired panel reference also turns input off.
    c->inputEnabled = p && p->activeInHierarchy();
}

void Speedometer::onEnable() {
    read();  // shown fresh the moment the controls come up
}

void Speedometer::onUpdate() {
    sinceRead_ += engine().time().deltaTime();
    if (sinceRead_ >= kReadEvery) read();
}

void Speedometer::read() {
    // Also restarts the interval after a read from onEnable.
    sinceRead_ = 0;
    const vr::vehicle::VanController* v = van.get();
    vr::Text* t = readout.get();
    if (!v || !t) return;
    const int kmh = static_cast<int>(std::lround(v->speedKmh()));
    // 49.6 rounds to 50 and is written once; shown_ starts at -1, so a first reading of 0 is
    // written too.
    if (kmh == shown_) return;
    shown_ = kmh;
    t->setReadout(std::to_string(kmh));
}

}  // namespace scenes
