/*
 * Works out how far a drawn object or camera must move from its simulated pose to look smooth
 * between physics steps. Both public functions end in the same search for a body up the parent
 * chain, so a camera and the van it follows get an identical shift.
 */
#include "desktop/draw_pose.hpp"

#include <algorithm>

#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/scene_object.hpp"
#include "platform/vehicle/driving_camera.hpp"
#include "platform/vehicle/orbit_camera.hpp"

namespace vr::desktop {
namespace {

// The nearest active body decides: if it does not interpolate, the search stops there instead of
// trying bodies further up.
const Body* interpolatingBody(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (const Body* b = o->getComponent<Body>(); b && b->isActiveAndEnabled())
            return b->interpolate ? b : nullptr;
    return nullptr;
}

}  // namespace

PoseShift interpolationShift(const SceneObject& object, float fraction) {
    const Body* body = interpolatingBody(object);
    if (!body) return {};
    float t = std::clamp(fraction, 0.0f, 1.0f);
    const SceneObject& o = body->object();
    PoseShift s;
    s.from = o.position();
    // With x going from 2 to 4 and t = 0.25, the body is shown at 2.5, and a part at 5 moves to
    // 3.5 if nothing turns.
    s.to = lerp(body->previousPosition(), s.from, t);
    Quat shown = slerp(body->previousRotation(), o.rotation(), t);
    // Chosen so that turn times the simulated rotation gives the shown one.
    s.turn = (shown * o.rotation().inverse()).normalized();
    s.any = true;
    return s;
}

PoseShift cameraShift(const Camera& camera, float fraction) {
    const SceneObject& o = camera.object();
    if (PoseShift own = interpolationShift(o, fraction); own.any) return own;
    SceneObject* target = nullptr;
    // An active driving camera takes precedence, even when it has no target.
    if (auto* d = o.getComponent<vehicle::DrivingCamera>(); d && d->isActiveAndEnabled())
        target = d->target.get();
    else if (auto* orbit = o.getComponent<vehicle::OrbitCamera>(); orbit && orbit->isActiveAndEnabled())
        target = orbit->target.get();
    if (!target || target->destroyed()) return {};
    return interpolationShift(*target, fraction);
}

}  // namespace vr::desktop
