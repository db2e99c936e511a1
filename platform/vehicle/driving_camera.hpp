// The chase camera of the driving phase: sits behind and above its target along the target's
// heading, trails it with exponential smoothing and aims a little ahead of it. It only moves its
// own object, after the frame's updates; which camera renders is decided elsewhere.
#pragma once

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"

namespace vr::vehicle {

class DrivingCamera : public Component {
public:
    Ref<SceneObject> target;
    float distance = 7.0f;            // metres behind the target, along the ground
    float height = 2.8f;              // metres above the target's origin
    float lookHeight = 1.2f;          // metres above the target's origin the camera aims at
    float lookAhead = 4.0f;           // metres ahead of the target the camera aims at
    float positionSmoothing = 6.0f;   // 1/s; 0 keeps the camera rigidly in place
    float rotationSmoothing = 10.0f;  // 1/s; 0 aims rigidly

    /// Jumps straight to the resting place at the next late update (after a teleport).
    void snap() { snap_ = true; }

protected:
    void onEnable() override { snap_ = true; }
    void onLateUpdate() override;

private:
    bool snap_ = true;
};

}  // namespace vr::vehicle
