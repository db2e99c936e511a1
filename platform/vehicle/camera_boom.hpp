// Where a camera that follows a target may sit: on its boom from a pivot on the target towards
// the place it wants, pulled in to just in front of the first solid the boom meets, then lifted
// over the target's own boxes, so the lens is never inside a wall, the van or the person it
// follows.
#pragma once

#include "engine/component.hpp"
#include "engine/engine.hpp"
#include "engine/math.hpp"
#include "engine/scene_object.hpp"

namespace vr::vehicle {

inline constexpr float kLensRadius = 0.3f;  // metres kept between the lens and any solid

/// `pivot` should be a point clear of solids (above the target); the boom ignores the target
/// and everything below it, which the lift keeps the lens out of instead.
Vec3 clearBoom(Engine& engine, const SceneObject& target, Vec3 pivot, Vec3 wanted,
               float radius = kLensRadius);

/// How far from `pivot` towards `wanted` a lens of `radius` gets before the first solid, the
/// target and everything below it ignored: metres, the whole way when nothing is in it.
float boomReach(Engine& engine, const SceneObject& target, Vec3 pivot, Vec3 wanted,
                float radius = kLensRadius);

/// `point` raised, where needed, to `radius` over the top of every box volume (solid or
/// trigger) on `target` itself that a sphere of `radius` there would touch.
Vec3 liftClearOf(const SceneObject& target, Vec3 point, float radius = kLensRadius);

/// A fixed shot riding with its parent (the van's pick and drop cameras): sits at `place`
/// looking at `aim`, both in the parent's frame, pulled in towards `aim` in front of any solid
/// between them, wherever the parent stands. Moves its own object, after the frame's updates.
class ClearShot : public Component {
public:
    Vec3 place{};  // metres, parent's frame
    Vec3 aim{};    // metres, parent's frame; should be clear of solids or on the parent

protected:
    void onLateUpdate() override;
};

}  // namespace vr::vehicle
