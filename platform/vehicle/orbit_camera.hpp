// The camera that orbits the van at a fixed distance, turned by pointer drags: horizontal drag
// turns it around the van, vertical drag tilts it. Angles in degrees; yaw 0 sits behind the
// target (along its heading when followTargetHeading), pitch is the height angle above the
// ground. It stays out of solids and of the target (see camera_boom.hpp). It only moves its own
// object, after the frame's updates.
#pragma once

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "platform/vehicle/camera_boom.hpp"

namespace vr::vehicle {

class OrbitCamera : public Component {
public:
    /// Frame time at which a sensitivity means exactly degrees per pixel.
    static constexpr float kReferenceFrame = 1.0f / 60.0f;  // seconds

    Ref<SceneObject> target;
    float distance = 8.0f;           // metres from the pivot
    float pivotHeight = 1.5f;        // metres above the target's origin
    float yawSensitivity = 0.25f;    // degrees per pixel at kReferenceFrame
    float pitchSensitivity = 0.15f;  // degrees per pixel at kReferenceFrame
    float minPitch = 5.0f, maxPitch = 60.0f;
    bool limitYaw = false;
    float minYaw = -120.0f, maxYaw = 120.0f;
    bool followTargetHeading = true;

    /// A drag of the pointer in window pixels (x right, y down): a drag to the right turns the
    /// view to the right, a drag down raises the camera. Scaled by the frame time (a short frame
    /// turns it less) and held within the limits.
    void addDrag(Vec2 pixels);
    /// Sets both angles, held within the limits.
    void setAngles(float yawDegrees, float pitchDegrees);

    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }

protected:
    void onLateUpdate() override;

private:
    CameraClearance clearance_;
    float yaw_ = 0;     // degrees
    float pitch_ = 20;  // degrees
};

}  // namespace vr::vehicle
