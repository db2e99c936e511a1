// The van's scripted glides: `sliping` into its boarding pose at a pick point, `ending_slip` into
// its drop pose at the finish. Both sit on the van disabled; while enabled they move and turn the
// van a bounded step each frame from wherever it is, landing exactly on the level's target pose
// and holding it there. The van is kinematic meanwhile, so nothing else moves it.
#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"

namespace game {

/// The point at most maxDistance from `from` on the straight line to `to`; exactly `to` when it
/// is within reach. A negative or NaN reach stays put.
vr::Vec3 moveTowards(vr::Vec3 from, vr::Vec3 to, float maxDistance);

/// `from` turned towards `to` along the shortest arc by at most maxDegrees; exactly `to` when the
/// remaining angle is within that step (or zero). A negative or NaN step keeps `from`.
vr::Quat rotateTowards(vr::Quat from, vr::Quat to, float maxDegrees);

/// The boarding-pose glide, enabled by the pick-point zone and disabled when boarding ends.
class sliping : public vr::Component {
public:
    std::vector<vr::Ref<vr::SceneObject>> target;  // per level: its world pose is the goal
    float speed = 45.0f;                           // degrees per second
    float moveSpeed = 3.0f;                        // metres per second

protected:
    void onUpdate() override;

private:
    bool reported_ = false;  // a missing target is logged once, not every frame
};

/// The drop-pose glide, enabled by the level's completion and left on for the rest of the scene.
class ending_slip : public vr::Component {
public:
    std::vector<vr::Ref<vr::SceneObject>> targetposi;  // per level: its world pose is the goal
    float speed = 45.0f;                               // degrees per second
    float movespeed = 3.0f;                            // metres per second

protected:
    void onUpdate() override;

private:
    bool reported_ = false;
};

}  // namespace game
