/*
 * Lets callers reach authored objects without checking for missing ones: a failed lookup ends in
 * an error line and a plain return.
 */
#include "game/gameplay/scene_refs.hpp"

namespace game {

void setActiveAt(const std::vector<vr::Ref<vr::SceneObject>>& items, int index, bool value,
                 std::string_view what, vr::Log& log) {
    if (auto object = at(items, index, what, log)) object->setActive(value);
}

vr::Animator* animatorOf(vr::SceneObject& object) {
    if (auto* animator = object.getComponentInParent<vr::Animator>()) return animator;
    return object.getComponentInChildren<vr::Animator>();
}

void setFlags(vr::SceneObject& object, std::initializer_list<FlagValue> flags, vr::Log& log) {
    vr::Animator* animator = animatorOf(object);
    if (!animator) {
        // An empty flag list has no first element to read, so the size is tested before begin() is
        // dereferenced.
        log.error("no animator on " + object.path() + " for flag " +
                  (flags.size() ? flags.begin()->name : "(none)"));
        return;
    }
    for (const FlagValue& f : flags) animator->setBool(f.name, f.value);
}

}  // namespace game
