/*
 * Steps the van towards a per-level pose, frame by frame. Both components pass their own targets,
 * rates and reported flag to one glide(), which scales the rates by the frame time and leaves the
 * final landing to the two helpers.
 */
#include "game/gameplay/sliping.hpp"

#include <cstddef>

#include "engine/engine.hpp"
#include "game/gameplay/scene_refs.hpp"
#include "game/shell/menu_manager.hpp"

namespace game {

vr::Vec3 moveTowards(vr::Vec3 from, vr::Vec3 to, float maxDistance) {
    // The comparison is false for NaN, so NaN becomes 0 just as a negative value does.
    const float reach = maxDistance > 0 ? maxDistance : 0.0f;
    const vr::Vec3 offset = to - from;
    const float remaining = offset.length();
    // Catches from == to as well, so the division below never meets a zero length.
    if (remaining <= reach) return to;
    if (reach == 0) return from;
    return from + offset * (reach / remaining);
}

vr::Quat rotateTowards(vr::Quat from, vr::Quat to, float maxDegrees) {
    const float step = maxDegrees > 0 ? maxDegrees : 0.0f;
    const float remaining = vr::angleBetween(from, to);
    // At 45 degrees per second and a 0.02 s frame the step is 0.9, so the last 0.9 degrees are
    // taken in one go.
    if (remaining <= step) return to;
    if (step == 0) return from;
    // slerp takes the shorter way round whichever sign the quaternions carry.
    return vr::slerp(from, to, step / remaining);
}

namespace {

/// One frame of a glide of `van` towards the level's target; logs a missing target once.
void glide(vr::SceneObject& van, const std::vector<vr::Ref<vr::SceneObject>>& targets,
           const char* what, float turnRate, float moveRate, bool& reported) {
    const int L = Menu_manager::VanLevels(van.engine());
    vr::SceneObject* goal =
        L >= 0 && static_cast<std::size_t>(L) < targets.size() ? targets[L].get() : nullptr;
    if (!goal) {
        // Called only for its error line; the result is dropped.
        if (!reported) at(targets, L, what, van.engine().log());
        reported = true;
        return;
    }
    // A target that is found re-arms the log for a later miss.
    reported = false;
    const float dt = static_cast<float>(van.engine().time().deltaTime());
    van.setPosition(moveTowards(van.position(), goal->position(), moveRate * dt));
    van.setRotation(rotateTowards(van.rotation(), goal->rotation(), turnRate * dt));
}

}  // namespace

void sliping::onUpdate() { glide(object(), target, "sliping target", speed, moveSpeed, reported_); }

void ending_slip::onUpdate() {
    glide(object(), targetposi, "ending_slip targetposi", speed, movespeed, reported_);
}

}  // namespace game
