/*
 * Arrival switches the cut-scene on and the on-foot control off; Time1 later switches the
 * cut-scene off and the seated driver's objects on.
 */
#include "game/gameplay/char_player.hpp"

#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "game/gameplay/scene_refs.hpp"
#include "game/gameplay/van_manager.hpp"
#include "game/shell/menu_manager.hpp"

namespace game {

void char_player::onTriggerEnter(vr::BoxVolume& other) {
    if (!other.object().compareTag("Player")) return;
    timeline->setActive(true);
    drivercam->setActive(true);
    if (vr::SceneObject* marker = object().child(0))
        marker->setActive(false);
    else
        engine().log().error("driver entry zone " + object().path() + " has no marker child");
    Van_manager::Instance->char_control->setActive(false);
    startSequence(Time1(), "Time1");
}

vr::Sequence char_player::Time1() {
    // Must cover the whole cut-scene, since timeline goes off right after it. Everything below
    // runs without another wait, so both cameras change over in one step.
    co_await vr::waitSeconds(6.5);
    vr::Log& log = engine().log();
    drivercam->setActive(false);
    setActiveAt(door, 0, false, "door", log);
    setActiveAt(door, 1, true, "door", log);
    timeline->setActive(false);
    Van_manager& vm = *Van_manager::Instance;
    vm.driver->setActive(true);
    vm.drivr_camra->setActive(true);
    vm.startbtn->setActive(true);
    // Levels count from 0 and index pickpoint directly: level 2 shows element 2.
    setActiveAt(vm.pickpoint, Menu_manager::VanLevels(engine()), true, "pickpoint", log);
}

}  // namespace game
