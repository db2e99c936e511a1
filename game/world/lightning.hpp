// Lightning: a flash at random intervals, each with a random thunder clip.
#pragma once

#include <vector>

#include "engine/audio.hpp"
#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "engine/sequence.hpp"

namespace game {

/// Runs its cycle `lighter` from each activation of its object until the object is deactivated.
/// The thunder plays through the vr::AudioSource on the component's own object.
class Lightning : public vr::Component {
public:
    float offMin = 5.0f;   // seconds, shortest dark pause
    float offMax = 30.0f;  // seconds, longest dark pause
    float onMin = 0.05f;   // seconds the flash stays on after the thunder starts, at least
    float onMax = 0.1f;    // seconds, at most
    vr::Ref<vr::SceneObject> lightning;   // the flash: light and bolt
    std::vector<vr::AudioClipRef> Thunder;

protected:
    void onEnable() override;

private:
    vr::Sequence lighter();
    void thunder();
};

}  // namespace game
