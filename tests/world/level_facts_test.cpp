// The gameplay scene as built for each level agrees with the game's table of level facts: the
// passengers waiting and seated, the doors they use, the introduction's length and who starts
// at the wheel.
#include <stdexcept>
#include <string>

#include "engine/animator.hpp"
#include "engine/settings_store.hpp"
#include "game/gameplay/level_facts.hpp"
#include "game/gameplay/pick_passanger.hpp"
#include "game/gameplay/van_manager.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/motion/cut_scene.hpp"
#include "scenes/level_data.hpp"
#include "scenes/scenes.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace game {
namespace {

constexpr vr::Ticks kFrame = vr::kTicksPerSecond / 20;
constexpr double kFrameSeconds = 1.0 / 20;

class BuiltLevel : public vr::testing::EngineTest, public ::testing::WithParamInterface<int> {
protected:
    BuiltLevel() { scenes::registerAll(engine); }

    vr::SceneObject& named(const std::string& name) {
        vr::SceneObject* o = engine.findAny(name);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    /// Steps whole frames until `seconds` of play have passed.
    void play(double seconds) {
        for (double t = 0; t + kFrameSeconds / 2 < seconds; t += kFrameSeconds) engine.frame(kFrame);
    }
};

TEST_P(BuiltLevel, AgreesWithTheLevelFacts) {
    const int L = GetParam();
    const LevelFacts& facts = levelFacts(L);
    const std::string n = std::to_string(L);
    Menu_manager::VanLevels(engine) = L;
    engine.loadScene(scenes::kGameplayScene);
    engine.frame(kFrame);
    Van_manager* vm = Van_manager::Instance.get();
    ASSERT_NE(vm, nullptr);

    // Passengers: every level's in one list, this level's waiting where the game looks for
    // them, and as many seats.
    const auto& waiting = Pick_passanger::instance->Passanger;
    ASSERT_EQ(static_cast<int>(waiting.size()), kAllPassengers);
    vr::SceneObject& group = named("move_passangrs" + n);
    ASSERT_EQ(static_cast<int>(group.childCount()), facts.passengers);
    EXPECT_EQ(waiting[static_cast<std::size_t>(firstPassenger(L))].get(), group.child(0));
    vr::SceneObject& seats = named("sit_passangr" + n);
    ASSERT_EQ(static_cast<int>(seats.childCount()), facts.passengers);

    // Doors: the seats are laid out from the boarding door, a station hand waits at a back
    // door, and the drop-off opens the door they leave by.
    for (int i = 0; i < facts.passengers; ++i) {
        const vr::Vec3 seat = seats.child(static_cast<std::size_t>(i))->localPosition();
        EXPECT_LT(distance(seat, scenes::seatPosition(facts.pickDoor, i)), 1e-5f) << i;
    }
    vr::SceneObject* waver = engine.findAny("waver");
    EXPECT_EQ(waver && waver->parent() == &named("levels" + n), facts.pickDoor == Door::Back);

    // The introduction: as long as the table says, and the driver at the wheel from the start
    // where it says so.
    auto* cut = named("timeline" + n).getComponent<vr::motion::CutScene>();
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->duration, facts.introSeconds);
    EXPECT_EQ(vm->driver1->activeSelf(), facts.driverAtWheel);
    EXPECT_EQ(named("pickpoint" + n).activeSelf(), facts.driverAtWheel);
    EXPECT_TRUE(vm->isSequenceRunning(facts.introSequence));
    play(facts.introSeconds - kFrameSeconds);
    EXPECT_TRUE(named("timeline" + n).activeSelf());
    play(2 * kFrameSeconds);
    EXPECT_FALSE(named("timeline" + n).activeSelf());
    EXPECT_EQ(vm->drivr_camra->activeSelf(), facts.driverAtWheel);

    vm->Complete();
    play(3 + kFrameSeconds);
    const bool back = facts.dropDoor == Door::Back;
    EXPECT_EQ(vm->backdoor->getComponent<vr::Animator>()->getBool("backdoropn"), back);
    EXPECT_EQ(vm->sidedoor->getComponent<vr::Animator>()->getBool("sidedooropn"), !back);
}

INSTANTIATE_TEST_SUITE_P(Levels, BuiltLevel, ::testing::Range(0, kLevelCount));

}  // namespace
}  // namespace game
