// A cut-scene object: plays from its start whenever it becomes active (or enabled), moving its
// camera through keyframes, and stops at its length holding its final pose. Deactivating it
// stops it; activating it again plays it from the start. Positions between keyframes are
// interpolated linearly and rotations by slerp; before the first keyframe the camera holds it.
#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "engine/time.hpp"

namespace vr::motion {

struct CameraKey {
    double time = 0;  // seconds from the start of the cut-scene
    Vec3 position{};  // world
    Quat rotation{};  // world
};

class CutScene : public Component {
public:
    /// In time order (out-of-order keys are reported and sorted when playback starts).
    std::vector<CameraKey> keys;
    /// The camera moved; this object's child 0 when unset.
    Ref<SceneObject> cameraObject;
    /// Seconds; 0 means the time of the last keyframe.
    double duration = 0;

    double length() const;
    /// Seconds since playback started, held at length() once it ends.
    double time() const { return time_; }
    bool isPlaying() const { return playing_; }
    /// The camera pose at time t (s), clamped to the keyframes; identity when there are none.
    CameraKey sample(double t) const;

protected:
    void onEnable() override;
    void onDisable() override;
    void onUpdate() override;

private:
    SceneObject* camera() const;
    void applyPose();

    Ticks startTicks_ = 0;
    double time_ = 0;
    bool playing_ = false;
};

}  // namespace vr::motion
