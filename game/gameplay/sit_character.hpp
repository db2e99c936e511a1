// A seat in the van. When the walking passenger of the same name ("Charactr1" .. "Charactr7")
// reaches it, the walker disappears, the seated model (the seat's child 0) appears and the
// seat's zone closes for good. Seat and passenger are matched by name only.
#pragma once

#include "engine/component.hpp"

namespace game {

class SitCharacter : public vr::Component {
protected:
    void onTriggerEnter(vr::BoxVolume& other) override;
};

}  // namespace game
