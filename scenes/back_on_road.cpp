/*
 * Checks that the van is really being driven, projects its position onto the allowed stretch of
 * the route, then moves it there and stops it.
 */
#include "scenes/back_on_road.hpp"

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "game/gameplay/van_manager.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "scenes/level_data.hpp"
#include "scenes/route_guide.hpp"

namespace scenes {

void BackOnRoad::Back_on_road() {
    game::Van_manager* vm = manager.get();
    if (!vm || !vm->controlpnl || !vm->controlpnl->activeInHierarchy()) return;
    vr::SceneObject* van = vm->PlayerVan1.get();
    auto* body = van ? van->getComponent<vr::Body>() : nullptr;
    auto* controller = van ? van->getComponent<vr::vehicle::VanController>() : nullptr;
    if (!body || !controller || body->isKinematic || !controller->engineRunning) return;
    if (engine().world<vr::ads::AdsSandbox>().fullScreenAdUp()) return;

    // An out-of-range stored level still gives a valid index into the level data.
    const int L = std::clamp(game::Menu_manager::VanLevels(engine()), 0, kLevelCount - 1);
    const LevelData& d = level(L);
    const RouteGoal goal = routeGoal(*vm, L);
    // Keeps the stretch from turning inside out: with from 50 and at 55, 45 would lie before the
    // start, so `to` becomes 50.
    const float to = std::max(goal.from, goal.at - kBackOnRoadShort);
    const Pose pose = routePose(d.route, routeProgress(d.route, van->position(), goal.from, to));

    // Only x and z come from the route; the van keeps its height.
    van->setPosition({pose.position.x, van->position().y, pose.position.z});
    van->setRotation(pose.rotation());
    // Without this the old motion would carry on from the new spot.
    body->velocity = {};
    body->angularVelocity = {};
}

}  // namespace scenes
