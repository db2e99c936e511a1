/*
 * Opens the checkpoint when a volume tagged "Player" enters and closes it on leaving; each event
 * writes both flags, so one goes off as the other comes on.
 */
#include "game/gameplay/play_animation.hpp"

#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "game/gameplay/scene_refs.hpp"

namespace game {

void play_animation::onTriggerEnter(vr::BoxVolume& other) {
    if (!other.object().compareTag("Player")) return;
    setFlags(*checkpost, {{"chekpstopn", true}, {"chekpstclose", false}}, engine().log());
}

void play_animation::onTriggerLeave(vr::BoxVolume& other) {
    if (!other.object().compareTag("Player")) return;
    setFlags(*checkpost, {{"chekpstopn", false}, {"chekpstclose", true}}, engine().log());
}

}  // namespace game
