// The van's reading of the zones along a level's road, by the zone's tag: the pick point stops
// the van and sets up boarding, the finish completes the level and pays for it, and two speed
// zones change the van's top speed. Sits on the van (Van_manager::PlayerVan1).
#pragma once

#include "engine/component.hpp"
#include "engine/sequence.hpp"

namespace game {

namespace internal {
struct PickStopRow;
}

class Player_van : public vr::Component {
protected:
    void onTriggerEnter(vr::BoxVolume& zone) override;

private:
    void pickPoint(vr::BoxVolume& zone);
    void finish(vr::BoxVolume& zone);
    // Started under the names Dely_picktime (levels 0, 1, 2, 4) and Dely_picktimeNew (level 3).
    vr::Sequence Dely_picktime(internal::PickStopRow row);
};

}  // namespace game
