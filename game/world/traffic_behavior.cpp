/*
 * Switches the blinker as the player enters and leaves the trigger zone, and sounds the horn on
 * entry unless hornPlayed still blocks it. Leaving starts the delayed sequence that clears that
 * flag.
 */
#include "game/world/traffic_behavior.hpp"

namespace game {

namespace {
constexpr double kHornRearm = 5.0;  // seconds after leaving before the horn is ready again
}  // namespace

void TrafficBehavior::onTriggerEnter(vr::BoxVolume& other) {
    if (!other.object().compareTag("Player")) return;
    Blinker->setActive(true);
    if (!hornPlayed) {
        horn->play();
        hornPlayed = true;
    }
}

void TrafficBehavior::onTriggerLeave(vr::BoxVolume& other) {
    if (!other.object().compareTag("Player")) return;
    Blinker->setActive(false);
    startSequence(Hornoff(), "Hornoff");
}

vr::Sequence TrafficBehavior::Hornoff() {
    co_await vr::waitSeconds(kHornRearm);
    // Clearing the flag makes no sound; the horn waits for the next entry.
    hornPlayed = false;
}

}  // namespace game
