/*
 * Matches the entering object by tag and sets that pose's flags in one call: idle and walk go off
 * as bend or infront comes on.
 */
#include "game/gameplay/bend_anim_true.hpp"

#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "game/gameplay/scene_refs.hpp"

namespace game {

void Bend_animTrue::onTriggerEnter(vr::BoxVolume& other) {
    vr::SceneObject& body = other.object();
    vr::Log& log = engine().log();
    if (body.compareTag("enter")) {
        log.info("BBB");
        setFlags(body, {{"idle", false}, {"walk", false}, {"bend", true}}, log);
    }
    if (body.compareTag("enter1")) {
        log.info("BBB");
        setFlags(body, {{"idle", false}, {"walk", false}, {"infront", true}}, log);
    }
}

}  // namespace game
