// The chase camera of the driving phase, and the follow camera of the driver on foot: sits
// behind and above its target on a boom at a yaw of its own, which follows the target's heading
// critically damped (or holds still), aims a little ahead of it, and stays out of solids and of
// the target (see camera_boom.hpp). It only moves its own object, after the frame's updates;
// which camera renders is decided elsewhere.
#pragma once

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "platform/vehicle/camera_boom.hpp"

namespace vr::vehicle {

class DrivingCamera : public Component {
public:
    Ref<SceneObject> target;
    float distance = 7.0f;            // metres behind the target, along the ground
    float height = 2.8f;              // metres above the target's origin; clear of its roof
    float lookHeight = 1.2f;          // metres above the target's origin the camera aims at
    float lookAhead = 4.0f;           // metres ahead of the target the camera aims at
    float positionSmoothing = 6.0f;   // 1/s the height follows bumps at; 0 follows rigidly
    float rotationSmoothing = 10.0f;  // 1/s; 0 aims rigidly
    /// 1/s: the natural rate of the critically damped yaw follow (a step turn is 9/10 made up
    /// after about 3.9 / yawFollow seconds). 0 holds the yaw while the target turns and aims
    /// along that yaw: walking keys then keep their directions on screen.
    float yawFollow = 8.0f;
    float maxYawLag = 25.0f;  // degrees the yaw may trail the target's heading by
    /// Metres the camera climbs when a solid pushes it all the way in, to look over the target.
    float riseWhenClose = 3.0f;

    /// Jumps straight to the resting place at the next late update (after a teleport).
    void snap() { snap_ = true; }
    /// The boom's yaw in degrees: where the camera looks from.
    float yaw() const { return yaw_; }

protected:
    void onEnable() override { snap_ = true; }
    void onLateUpdate() override;

private:
    CameraClearance clearance_;
    bool snap_ = true;
    float yaw_ = 0;      // degrees
    float yawRate_ = 0;  // degrees/s
    float baseY_ = 0;    // metres: the target's height as followed
    float boom_ = 0;     // metres from the pivot the camera is let out to
};

}  // namespace vr::vehicle
