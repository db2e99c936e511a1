// Walks its object along authored waypoints at a steady speed, turning to face the way it goes.
// Usually placed disabled; enabling it starts the walk from where the object stands
// toward the first waypoint, then on through the rest. It stops exactly on the last waypoint
// and stays there, finished. A kinematic Body on the object follows the pose, so zones fire.
//
// Enabling and disabling: disabling mid-walk pauses it and enabling resumes from where it
// stopped. Enabling after it finished does nothing unless restartOnEnable is set, in which case
// the walk starts over from the object's current position toward the first waypoint.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"

namespace vr::motion {

class PathFollower : public Component {
public:
    /// World positions, used when `path` is unset.
    std::vector<Vec3> waypoints;
    /// When set, its children in order are the waypoints (their world positions, read when the
    /// walk starts); it takes precedence over `waypoints`.
    Ref<SceneObject> path;
    float speed = 1.5f;            // m/s along the path
    float rotationSpeed = 360.0f;  // degrees/s of yaw toward the way it goes; 0 never turns
    /// After the last waypoint go on to the first again, never finishing.
    bool loop = false;
    bool restartOnEnable = false;
    /// When not empty, this flag of the Animator on the object (or above it) is set true while
    /// it walks and false when it stops.
    std::string walkFlag;
    /// Told when the object starts or stops moving.
    std::function<void(bool walking)> onWalkingChanged;

    bool finished() const { return finished_; }
    /// Moving along the path: begun, not finished, and enabled.
    bool walking() const { return walking_; }
    /// Index into route() of the waypoint it is heading for.
    std::size_t targetIndex() const { return target_; }
    /// The waypoints of the current walk, as read when it started.
    const std::vector<Vec3>& route() const { return route_; }

protected:
    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

private:
    void begin();
    void finish();
    void setWalking(bool value);

    std::vector<Vec3> route_;
    std::size_t target_ = 0;
    bool begun_ = false;
    bool finished_ = false;
    bool walking_ = false;
};

}  // namespace vr::motion
