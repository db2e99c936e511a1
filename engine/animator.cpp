/*
 * Turns named flags into object motion. Setters store flags and floats by name, and a flag that
 * really changes raises a version number. Each late update picks a rule from those flags, starts a
 * transition when the pick differs from the current target, then blends the local pose towards it.
 * Once settled, the driver writes no pose until the pick changes.
 */
#include "engine/animator.hpp"

#include "engine/engine.hpp"
#include "engine/scene_object.hpp"

namespace vr {

void Animator::setBool(std::string_view name, bool value) {
    if (auto it = bools_.find(name); it != bools_.end()) {
        if (it->second == value) return;
        it->second = value;
    } else {
        bools_.emplace(std::string(name), value);
    }
    ++flagsVersion_;
}

bool Animator::getBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::setFloat(std::string_view name, float value) {
    if (auto it = floats_.find(name); it != floats_.end())
        it->second = value;
    else
        floats_.emplace(std::string(name), value);
}

float Animator::getFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it != floats_.end() ? it->second : 0.0f;
}

void PoseDriver::onCreate() {
    defaultPosition_ = object().localPosition();
    defaultRotation_ = object().localRotation();
}

int PoseDriver::pickRule() {
    const std::uint64_t hierarchy = engine().hierarchyVersion();
    // The hierarchy is compared first because animator_ may point at a destroyed component once it
    // has changed; only an unchanged hierarchy lets flagsVersion() be read through the old
    // pointer.
    if (!picked_ || hierarchy != seenHierarchy_) {
        animator_ = object().getComponentInParent<Animator>();
        seenHierarchy_ = hierarchy;
    } else if (!animator_ || animator_->flagsVersion() == seenFlags_) {
        return pick_;
    }
    picked_ = true;
    pick_ = -1;
    if (!animator_) return pick_;
    seenFlags_ = animator_->flagsVersion();
    // Searched from the back so that the last match wins: with rules 0 and 1 both matching, 1 is
    // picked. A rule whose value is false also matches a flag never set.
    for (int i = static_cast<int>(rules.size()) - 1; i >= 0; --i) {
        const PoseRule& r = rules[static_cast<std::size_t>(i)];
        if (animator_->getBool(r.flag) == r.value) return pick_ = i;
    }
    return pick_;
}

void PoseDriver::onLateUpdate() {
    SceneObject& o = object();
    const Ticks now = engine().time().scaledTicks();
    if (int wanted = pickRule(); wanted != target_) {
        target_ = wanted;
        fromPosition_ = o.localPosition();
        fromRotation_ = o.localRotation();
        fromTicks_ = now;
        settled_ = false;
    }
    if (settled_) return;

    const bool isDefault = target_ < 0;
    const Vec3 toPosition =
        isDefault ? defaultPosition_ : rules[static_cast<std::size_t>(target_)].position;
    const Quat toRotation =
        isDefault ? defaultRotation_ : rules[static_cast<std::size_t>(target_)].rotation;
    // A span of 0 makes elapsed >= span true at once, which snaps and keeps the division below
    // from dividing by 0.
    const Ticks span = transitionSeconds > 0 ? secondsToTicks(transitionSeconds) : 0;
    const Ticks elapsed = now - fromTicks_;
    if (elapsed >= span) {
        o.setLocalPosition(toPosition);
        o.setLocalRotation(toRotation);
        settled_ = true;
        return;
    }
    const float t = static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(span));
    o.setLocalPosition(lerp(fromPosition_, toPosition, t));
    o.setLocalRotation(slerp(fromRotation_, toRotation, t));
}

}  // namespace vr
