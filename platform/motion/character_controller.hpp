// A character on foot: walks it from the move input (x right, y forward), relative
// to a camera's heading as the input began (held until the input is let go, so a key walks a
// straight line) or to the world axes, turning to face the way it walks. An autopilot
// target, when set, takes over from the input and walks the character to that point. The
// character stays at its height: only x and z change. A kinematic Body on the character
// follows the pose, so zones fire.
#pragma once

#include <functional>
#include <optional>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"

namespace vr::motion {

class CharacterController : public Component {
public:
    /// The object moved; this component's own object when unset.
    Ref<SceneObject> character;
    /// Input is read relative to this object's yaw as the input began; the world's +z is
    /// forward when unset.
    Ref<SceneObject> camera;
    float walkSpeed = 2.5f;    // m/s at full input
    float turnSpeed = 720.0f;  // degrees/s of yaw toward the way it walks; 0 never turns
    bool inputEnabled = true;
    /// When set, walks toward this point at walkSpeed (its height ignored), ignoring input,
    /// and stands there once reached.
    std::optional<Vec3> autopilotTarget;
    /// Told when the character starts or stops moving.
    std::function<void(bool walking)> onWalkingChanged;

    bool walking() const { return walking_; }
    /// The autopilot target is set and the character stands on it.
    bool atAutopilotTarget() const;

protected:
    void onDisable() override;
    void onUpdate() override;

private:
    SceneObject& subject() const;
    void setWalking(bool value);

    bool walking_ = false;
    std::optional<float> basisYaw_;  // degrees, while the move input is held
};

}  // namespace vr::motion
