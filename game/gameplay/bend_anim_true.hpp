// A zone at the van's door: a passenger tagged "enter" bends to climb in, one tagged "enter1"
// steps in front. The flags go to the animator of the object carrying the entering volume (its
// own, else the nearest above it, else the first in its children).
#pragma once

#include "engine/component.hpp"

namespace game {

class Bend_animTrue : public vr::Component {
protected:
    void onTriggerEnter(vr::BoxVolume& other) override;
};

}  // namespace game
