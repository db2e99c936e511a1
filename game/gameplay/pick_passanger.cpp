/*
 * Boarding runs from the level's LevelFacts row: Pickpasangr swaps the buttons, plays the sound
 * and starts one sequence, which takes its pace, passenger range and close button from that row
 * and calls startWalking once per passenger.
 */
#include "game/gameplay/pick_passanger.hpp"

#include "engine/engine.hpp"
#include "game/gameplay/level_facts.hpp"
#include "game/gameplay/scene_refs.hpp"
#include "game/gameplay/van_manager.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/motion/path_follower.hpp"

namespace game {

namespace {

// Level 3 boards through the back.
auto closeButton(const LevelFacts& facts) {
    // Yields a pointer to member, which the sequence applies to the Van_manager instance. Only the
    // row at index 3 picks Door::Back.
    return facts.pickDoor == Door::Back ? &Van_manager::backdoor_close
                                        : &Van_manager::sidedoor_closbtn;
}

}  // namespace

void Pick_passanger::onStart() { instance = ref<Pick_passanger>(); }

void Pick_passanger::Pickpasangr() {
    Van_manager& vm = *Van_manager::Instance;
    vr::Log& log = engine().log();
    setActiveAt(vm.btnz, 0, false, "btnz", log);
    setActiveAt(vm.btnz, 1, true, "btnz", log);
    at(vm.Audio, 4, "Audio", log)->play();
    const int L = Menu_manager::VanLevels(engine());
    // levelFacts indexes the table without a check, so a level outside 0 to 4 must stop here.
    if (!hasLevel(L)) return;
    startSequence(Pickpoint_lvl(L), levelFacts(L).pickSequence);
}

vr::Sequence Pick_passanger::Pickpoint_lvl(int L) {
    const LevelFacts& facts = levelFacts(L);
    if (facts.opensFrontDoor) Van_manager::Instance->Front_dooropen();
    co_await vr::waitSeconds(facts.opening);
    for (int i = 0; i < facts.passengers; ++i) {
        // For L = 2 the earlier levels hold 5 + 7 passengers, so this walks elements 12 to 18.
        startWalking(firstPassenger(L) + i);
        // The last gap delays the close button: for level 0 it appears 2.0 + 1 + 1.2 + 1 + 1 + 3.5
        // = 9.7 seconds after the start.
        co_await vr::waitSeconds(facts.gaps[static_cast<std::size_t>(i)]);
    }
    ((*Van_manager::Instance).*closeButton(facts))->setActive(true);
}

void Pick_passanger::startWalking(int index) {
    vr::Log& log = engine().log();
    auto passenger = at(Passanger, index, "Passanger", log);
    // A missing passenger is skipped, yet the caller still waits its gap, so the others keep their
    // timing.
    if (!passenger) return;
    setFlags(*passenger, {{"idle", false}, {"walk", true}}, log);
    if (auto* walk = passenger->getComponent<vr::motion::PathFollower>())
        walk->setEnabled(true);
    else
        log.error("passenger " + passenger->path() + " has no PathFollower");
}

}  // namespace game
