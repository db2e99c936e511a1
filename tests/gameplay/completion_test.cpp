// Doors, the drop-off and the level's completion.
#include <string>

#include "tests/gameplay/gameplay_fixture.hpp"

namespace game::testing {
namespace {

// One row per door method: the method pressed, the door whose flags change, the one sound expected
// among Audio 1 to 3, and which flag ends true and which false.
struct DoorCase {
    // A plain function: g++ 12's UBSan misreports calls through member-function pointers.
    void (*press)(Van_manager&);
    const char* door;
    int sound;
    const char* trueFlag;
    const char* falseFlag;
    bool hidesWaver;
};

class Doors : public GameplayTest, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(Doors, SetTheirFlagsAfterTheirSound) {
    const DoorCase c = GetParam();
    start(0);
    c.press(*vm);
    for (int i : {1, 2, 3}) EXPECT_EQ(audio(i).isPlaying(), i == c.sound) << "Audio" << i;
    const vr::Animator& flags = animator(c.door);
    // Counting the entries pins the press to these two flags; a misspelt third one would fail
    // here.
    EXPECT_EQ(flags.bools().size(), 2u);
    EXPECT_TRUE(flags.getBool(c.trueFlag));
    // The count shows that the flag was really written as false, which a false reading alone would
    // not prove.
    EXPECT_EQ(flags.bools().count(c.falseFlag), 1u);
    EXPECT_FALSE(flags.getBool(c.falseFlag));

    // The waver must change on one exact frame: frames(2) is 120, so it is still on after 119
    // steps and settled after the 120th.
    step(frames(2) - 1);
    EXPECT_TRUE(active("waver"));
    step(1);
    EXPECT_EQ(active("waver"), !c.hidesWaver);
}

// Both side door rows expect sound 3, while the front and back doors use 1 to open and 2 to close.
// The last row is the one that hides the waver.
INSTANTIATE_TEST_SUITE_P(
    AllSix, Doors,
    ::testing::Values(DoorCase{[](Van_manager& m) { m.Front_dooropen(); }, "frontdoor", 1,
                               "frontdoropen", "frontdoorclos", false},
                      DoorCase{[](Van_manager& m) { m.Front_doorclose(); }, "frontdoor", 2,
                               "frontdoorclos", "frontdoropen", false},
                      DoorCase{[](Van_manager& m) { m.Side_dooropen(); }, "sidedoor", 3,
                               "sidedooropn", "sidedoorclose", false},
                      DoorCase{[](Van_manager& m) { m.Side_doorclose(); }, "sidedoor", 3,
                               "sidedoorclose", "sidedooropn", false},
                      DoorCase{[](Van_manager& m) { m.Back_dooropen(); }, "backdoor", 1,
                               "backdoropn", "backdorclos", false},
                      DoorCase{[](Van_manager& m) { m.Back_doorclos(); }, "backdoor", 2,
                               "backdorclos", "backdoropn", true}));

struct DropCase {
    int level;
    const char* door;
    const char* openFlag;
    int camera;
};

class DropOff : public GameplayTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropOff, OpensTheLevelsDoorUnderItsCameraThreeSecondsAfterCompletion) {
    const auto [L, door, openFlag, camera] = GetParam();
    start(L);
    // The fixture builds both of these switched off, so they are turned on here to give the later
    // checks a change to see.
    named("drivr_camra").setActive(true);
    named("controlpnl").setActive(true);
    // Body settings opposite to what Complete() must leave behind, since the fixture's van already
    // starts kinematic.
    body->isKinematic = false;
    body->interpolate = true;

    vm->Complete();
    EXPECT_FALSE(active("controlpnl"));
    EXPECT_EQ(body->drag, 5.5f);
    EXPECT_TRUE(endSlip->enabled());
    EXPECT_TRUE(body->isKinematic);
    EXPECT_FALSE(body->interpolate);

    step(frames(3) - 1);
    EXPECT_FALSE(animator(door).getBool(openFlag));
    EXPECT_TRUE(active("drivr_camra"));
    step(1);
    EXPECT_TRUE(animator(door).getBool(openFlag));
    // Picks the door the level does not use, whose animator must hold no flag at all: for level 2
    // the back door opens and the side door is checked.
    EXPECT_TRUE(animator(L == 2 || L == 3 ? "sidedoor" : "backdoor").bools().empty());
    EXPECT_FALSE(active("drivr_camra"));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(active("playercamera" + std::to_string(i)), i == camera) << i;

    // Counted from the door's opening, so the seated passenger is swapped for the leaving one 180
    // + 150 = 330 frames after Complete().
    step(frames(2.5) - 1);
    EXPECT_TRUE(active("sit_passangr" + std::to_string(L)));
    step(1);
    EXPECT_TRUE(active("drop_passangr" + std::to_string(L)));
    EXPECT_FALSE(active("sit_passangr" + std::to_string(L)));
}

INSTANTIATE_TEST_SUITE_P(Levels, DropOff,
                         ::testing::Values(DropCase{0, "sidedoor", "sidedooropn", 1},
                                           DropCase{1, "sidedoor", "sidedooropn", 0},
                                           DropCase{2, "backdoor", "backdoropn", 3},
                                           DropCase{3, "backdoor", "backdoropn", 3},
                                           DropCase{4, "sidedoor", "sidedooropn", 2}));

TEST_F(GameplayTest, CompletePanelShowsTwentyOneAndAHalfSecondsAfterTheFinishZone) {
    start(4);
    vr::SceneObject& finish = zone("finish", "Finish", startOf(4) + vr::Vec3{0, 0, 30});
    named("controlpnl").setActive(true);
    // Played now so that the victory step has running music to pause.
    audio(0).play();
    van->setPosition(finish.position());
    int entered = 0;  // frames until the zone has been met
    // How many frames pass before a physics step meets the zone is not fixed, so the loop stops on
    // the frame the control panel goes off. That frame is the zero for the waits below, and the
    // bound of three keeps a missed zone from looping forever.
    while (active("controlpnl") && entered < 3) {
        step(1);
        ++entered;
    }
    ASSERT_FALSE(active("controlpnl"));

    // The door's 3 s and the passenger's 2.5 s come first, then 6.5 s more: 12 s, or 720 frames.
    // With the 5.5 s and 4 s waited below this makes the 21.5 s of the test's name.
    step(frames(3 + 2.5 + 6.5) - 1);
    EXPECT_FALSE(active("victorypnl"));
    step(1);
    EXPECT_TRUE(active("victorypnl"));
    EXPECT_TRUE(active("firework"));
    EXPECT_TRUE(audio(0).isPaused());
    EXPECT_TRUE(audio(6).isPlaying());

    step(frames(5.5));
    EXPECT_FALSE(active("victorypnl"));
    EXPECT_FALSE(active("firework"));
    EXPECT_TRUE(active("loadingpnl"));
    EXPECT_EQ(engine.masterVolume(), 0.0f);

    step(frames(2.5 + 1.5) - 1);
    EXPECT_FALSE(active("completepnl"));
    step(1);
    EXPECT_TRUE(active("completepnl"));
    EXPECT_FALSE(active("loadingpnl"));
    EXPECT_TRUE(audio(6).isPaused());
    EXPECT_EQ(engine.masterVolume(), 0.0f);
    EXPECT_TRUE(endSlip->enabled());
}

}  // namespace
}  // namespace game::testing
