// Where a camera that follows a target may sit: on its boom from a pivot on the target towards
// the place it wants, pulled in to just in front of the first solid the boom meets, then lifted
// over the target's own boxes, so the lens is never inside a wall, the van or the person it
// follows.
#pragma once

#include "engine/engine.hpp"
#include "engine/math.hpp"
#include "engine/scene_object.hpp"

namespace vr::vehicle {

inline constexpr float kLensRadius = 0.3f;  // metres kept between the lens and any solid

/// `pivot` should be a point clear of solids (above the target); the boom ignores the target
/// and everything below it, which the lift keeps the lens out of instead.
Vec3 clearBoom(Engine& engine, const SceneObject& target, Vec3 pivot, Vec3 wanted,
               float radius = kLensRadius);

/// `point` raised, where needed, to `radius` over the top of every box volume (solid or
/// trigger) on `target` itself that a sphere of `radius` there would touch.
Vec3 liftClearOf(const SceneObject& target, Vec3 point, float radius = kLensRadius);

}  // namespace vr::vehicle
