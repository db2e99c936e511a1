// The approach to a checkpost: its barrier opens while the player's van is in the zone and
// closes behind it.
#pragma once

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"

namespace game {

class play_animation : public vr::Component {
public:
    /// The barrier; its animator holds "chekpstopn" and "chekpstclose".
    vr::Ref<vr::SceneObject> checkpost;

protected:
    void onTriggerEnter(vr::BoxVolume& other) override;
    void onTriggerLeave(vr::BoxVolume& other) override;
};

}  // namespace game
