/*
 * Swaps a walking passenger for the seated model when walker and seat carry the same listed name,
 * and ignores whatever else enters the seat's zone.
 */
#include "game/gameplay/sit_character.hpp"

#include <cstddef>
#include <iterator>

#include "engine/engine.hpp"
#include "engine/physics.hpp"

namespace game {

namespace {
constexpr const char* kSeatNames[] = {"Charactr1", "Charactr2", "Charactr3", "Charactr4",
                                      "Charactr5", "Charactr6", "Charactr7"};
}

void SitCharacter::onTriggerEnter(vr::BoxVolume& other) {
    vr::SceneObject& walker = other.object();
    vr::SceneObject& seat = object();
    for (std::size_t i = 0; i < std::size(kSeatNames); ++i) {
        // Both names must equal the same entry: Charactr2 reaching the seat Charactr3 matches at
        // no i, so nothing changes.
        if (walker.name() != kSeatNames[i] || seat.name() != kSeatNames[i]) continue;
        if (i == 0) engine().log().info("cc");
        if (auto* zone = seat.getComponent<vr::BoxVolume>()) zone->setEnabled(false);
        if (vr::SceneObject* seated = seat.child(0))
            seated->setActive(true);
        else
            engine().log().error("seat " + seat.path() + " has no seated passenger child");
        // Runs whether or not a seated model was found.
        walker.setActive(false);
    }
}

}  // namespace game
