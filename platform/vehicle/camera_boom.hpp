// Where a camera that follows a target may sit: on its boom from a pivot on the target towards
// the place it wants, pulled in to just in front of the first solid the boom meets, then lifted
// over the target's own boxes, so the lens is never inside a wall, the van or the person it
// follows.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/component.hpp"
#include "engine/engine.hpp"
#include "engine/math.hpp"
#include "engine/physics.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"

namespace vr::vehicle {

inline constexpr float kLensRadius = 0.3f;  // metres kept between the lens and any solid

/// A camera's clearance from solids and from its target. `begin` once a frame, then any of the
/// others. A pivot should be clear of solids (above the target); booms ignore the target and
/// everything below it, which the lift keeps the lens out of instead.
class CameraClearance {
public:
    float radius = kLensRadius;

    void begin(Engine& engine, SceneObject& target);
    /// Metres from `pivot` towards `wanted` the lens gets before the first solid; the whole
    /// way when nothing is in it.
    float reach(Vec3 pivot, Vec3 wanted) const;
    /// The lens on that boom as far out as it gets, then lifted.
    Vec3 clear(Vec3 pivot, Vec3 wanted) const;
    /// `point` raised, where needed, to `radius` over the top of every box volume (solid or
    /// trigger) on the target itself that the lens there would touch.
    Vec3 lift(Vec3 point) const;

private:
    PhysicsWorld* physics_ = nullptr;
    SceneObject* target_ = nullptr;
    // The target's own boxes, looked for again only when its components change.
    Ref<SceneObject> scanned_;
    std::size_t scannedCount_ = 0;
    std::vector<Ref<BoxVolume>> boxes_;
};

/// A fixed shot riding with its parent (the van's pick and drop cameras): sits at `place`
/// looking at `aim`, both in the parent's frame, pulled in towards `aim` in front of any solid
/// between them, wherever the parent stands. Moves its own object, after the frame's updates.
class ClearShot : public Component {
public:
    Vec3 place{};  // metres, parent's frame
    Vec3 aim{};    // metres, parent's frame; should be clear of solids or on the parent

protected:
    void onEnable() override { placed_ = false; }
    void onLateUpdate() override;

private:
    CameraClearance clearance_;
    bool placed_ = false;
    Vec3 parentAt_{};  // the parent's pose it was placed for
    Quat parentTurn_{};
};

}  // namespace vr::vehicle
