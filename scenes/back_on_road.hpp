// "Back on road": puts a van that has left the road back on the level's route, at the nearest
// route point before its next goal, facing along the route and at rest. A player who drove
// through a gap behind the buildings has no other way back; placing the van short of the goal
// means it can never carry the van past a zone it has not reached.
#pragma once

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"

namespace game {
class Van_manager;
}

namespace scenes {

class BackOnRoad : public vr::Component {
public:
    vr::Ref<game::Van_manager> manager;

    /// Does nothing unless the van is being driven: engine running, not held by a glide or
    /// boarding, not paused, no full-screen advert up.
    void Back_on_road();
};

/// Metres short of a goal zone's centre where the van may be put back at most.
inline constexpr float kBackOnRoadShort = 10.0f;

}  // namespace scenes
