#include "game/gameplay/player_van.hpp"

#include <string>

#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/settings_store.hpp"
#include "game/gameplay/level_facts.hpp"
#include "game/gameplay/scene_refs.hpp"
#include "game/gameplay/sliping.hpp"
#include "game/gameplay/van_manager.hpp"
#include "game/rewards/coins.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/vehicle/van_controller.hpp"

namespace game {

namespace internal {

/// How the van settles at a level's pick point: the fixed camera that takes over and the door
/// button shown after it.
struct PickStopRow {
    const char* sequence;
    double cameraAfter;  // seconds after the zone until the camera change
    int camera;          // playercamera element
    double buttonAfter;  // seconds after the camera change until the door button
    vr::Ref<vr::SceneObject> Van_manager::*button;
};

}  // namespace internal

namespace {

using internal::PickStopRow;

constexpr PickStopRow kSideStop{"Dely_picktime", 3.0, 0, 2.5, &Van_manager::sidedoorbtn};
// Level 3 boards through the back door.
constexpr PickStopRow kBackStop{"Dely_picktimeNew", 4.5, 3, 2.5, &Van_manager::backdoor_forpick};

constexpr const PickStopRow& pickStop(int level) {
    return levelFacts(level).pickDoor == Door::Back ? kBackStop : kSideStop;
}

constexpr float kTopSpeedUp = 60.0f;    // km/h
constexpr float kTopSpeedDown = 45.0f;  // km/h
constexpr int kFinishPay = 500;         // coins

/// Hides a zone's marker (its child 0), logging a zone authored without one.
void hideMarker(vr::SceneObject& zone) {
    if (vr::SceneObject* marker = zone.child(0))
        marker->setActive(false);
    else
        zone.engine().log().error("zone " + zone.path() + " has no marker child");
}

}  // namespace

void Player_van::onTriggerEnter(vr::BoxVolume& zone) {
    vr::SceneObject& z = zone.object();
    if (z.compareTag("Pick_point1")) pickPoint(zone);
    if (z.compareTag("Finish")) finish(zone);
    if (z.compareTag("increas_speed"))
        partOf<vr::vehicle::VanController>(Van_manager::Instance->PlayerVan1)->maxSpeed =
            kTopSpeedUp;
    if (z.compareTag("decreas_speed"))
        partOf<vr::vehicle::VanController>(Van_manager::Instance->PlayerVan1)->maxSpeed =
            kTopSpeedDown;
}

void Player_van::pickPoint(vr::BoxVolume& zone) {
    const int L = Menu_manager::VanLevels(engine());
    if (!hasLevel(L)) return;
    Van_manager& vm = *Van_manager::Instance;
    at(vm.Audio, 0, "Audio", engine().log())->pause();
    // Once per level load: this zone goes silent.
    zone.setEnabled(false);
    auto body = partOf<vr::Body>(vm.PlayerVan1);
    body->drag = 5.5f;
    hideMarker(zone.object());
    vm.controlpnl->setActive(false);
    partOf<sliping>(vm.PlayerVan1)->setEnabled(true);
    body->interpolate = false;
    body->isKinematic = true;
    startSequence(Dely_picktime(pickStop(L)), pickStop(L).sequence);
}

vr::Sequence Player_van::Dely_picktime(PickStopRow row) {
    co_await vr::waitSeconds(row.cameraAfter);
    {
        Van_manager& vm = *Van_manager::Instance;
        setActiveAt(vm.playercamera, row.camera, true, "playercamera", engine().log());
        vm.drivr_camra->setActive(false);
    }
    co_await vr::waitSeconds(row.buttonAfter);
    ((*Van_manager::Instance).*row.button)->setActive(true);
}

void Player_van::finish(vr::BoxVolume& zone) {
    hideMarker(zone.object());
    zone.setEnabled(false);
    Van_manager::Instance->Complete();
    auto& store = engine().settings();
    // The pay and the unlock are one fact: a kill between them must not keep one alone.
    vr::SettingsStore::Together together(store);
    addCoins(store, kFinishPay);
    store.setInt("Quorlix" + std::to_string(Menu_manager::VanLevels(engine())), 1);
}

}  // namespace game
