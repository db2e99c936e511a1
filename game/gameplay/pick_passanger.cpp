#include "game/gameplay/pick_passanger.hpp"

#include <array>
#include <iterator>

#include "engine/engine.hpp"
#include "game/gameplay/scene_refs.hpp"
#include "game/gameplay/van_manager.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/motion/path_follower.hpp"

namespace game {

namespace internal {

/// One level's boarding: its passengers, what happens before the first walks, the gap after
/// each one sets off and the close button shown at the end.
struct PickRow {
    const char* sequence;
    int first;  // index into Passanger
    int count;
    bool opensFrontDoor;         // before the first passenger walks
    double opening;              // seconds before the first passenger walks
    std::array<double, 7> gaps;  // seconds after each passenger sets off
    vr::Ref<vr::SceneObject> Van_manager::*closeButton;
};

}  // namespace internal

namespace {

using internal::PickRow;

constexpr auto kSideClose = &Van_manager::sidedoor_closbtn;
constexpr auto kBackClose = &Van_manager::backdoor_close;  // level 3 boards through the back

constexpr PickRow kPick[] = {
    {"Pickpoint_lvl1", 0, 5, false, 2.0, {1, 1.2, 1, 1, 3.5}, kSideClose},
    {"Pickpoint_lvl2", 5, 7, false, 2.0, {1, 1.5, 1, 1, 1, 1, 5.5}, kSideClose},
    {"Pickpoint_lvl3", 12, 7, true, 1.5, {1, 1.5, 1, 1, 1, 1, 5.5}, kSideClose},
    {"Pickpoint_lvl4", 19, 7, true, 1.5, {1, 1.5, 1, 1, 1, 1, 5.5}, kBackClose},
    {"Pickpoint_lvl5", 26, 7, false, 2.0, {1, 1.5, 1, 1, 1, 1, 5.5}, kSideClose},
};

}  // namespace

void Pick_passanger::onStart() { instance = ref<Pick_passanger>(); }

void Pick_passanger::Pickpasangr() {
    Van_manager& vm = *Van_manager::Instance;
    vr::Log& log = engine().log();
    setActiveAt(vm.btnz, 0, false, "btnz", log);
    setActiveAt(vm.btnz, 1, true, "btnz", log);
    at(vm.Audio, 4, "Audio", log)->play();
    const int L = Menu_manager::VanLevels;
    if (L < 0 || L >= static_cast<int>(std::size(kPick))) return;
    startSequence(Pickpoint_lvl(kPick[L]), kPick[L].sequence);
}

vr::Sequence Pick_passanger::Pickpoint_lvl(PickRow row) {
    if (row.opensFrontDoor) Van_manager::Instance->Front_dooropen();
    co_await vr::waitSeconds(row.opening);
    for (int i = 0; i < row.count; ++i) {
        startWalking(row.first + i);
        co_await vr::waitSeconds(row.gaps[static_cast<std::size_t>(i)]);
    }
    ((*Van_manager::Instance).*row.closeButton)->setActive(true);
}

void Pick_passanger::startWalking(int index) {
    vr::Log& log = engine().log();
    auto passenger = at(Passanger, index, "Passanger", log);
    if (!passenger) return;
    setFlags(*passenger, {{"idle", false}, {"walk", true}}, log);
    if (auto* walk = passenger->getComponent<vr::motion::PathFollower>())
        walk->setEnabled(true);
    else
        log.error("passenger " + passenger->path() + " has no PathFollower");
}

}  // namespace game
