// The van's trigger zones: pick point, finish and the two speed zones.
#include <string>

#include "game/shell/menu_manager.hpp"
#include "tests/gameplay/gameplay_fixture.hpp"

namespace game::testing {
namespace {

/// The van driving: introduction skipped, driving camera and controls up, music on.
class ZoneTest : public GameplayTest {
protected:
    // Puts the scene in the state a zone is expected to change. Interpolation, the driving camera,
    // the controls and the music are all switched on here, so a later check that one is off or
    // paused shows the zone's own doing.
    void drive(int level) {
        start(level);
        vm->Skip();
        body->interpolate = true;
        named("drivr_camra").setActive(true);
        named("controlpnl").setActive(true);
        audio(0).play();
    }
    /// Moves the van into a zone that closes on entry and steps to the frame it reports the van.
    void enter(vr::SceneObject& z) {
        // Sets the position directly and stops stepping on the frame the zone closes, so delays
        // measured afterwards count from that frame. The limit of three steps ends the loop for a
        // zone that stays open; callers check for the closing themselves.
        van->setPosition(z.position());
        for (int i = 0; i < 3 && z.getComponent<vr::BoxVolume>()->enabled(); ++i) step(1);
    }
};

// What one level expects: cameraAfter is in seconds from entry to the camera switch, and button is
// the door button that follows 2.5 s later.
struct PickCase {
    int level;
    double cameraAfter;
    const char* camera;
    const char* button;
};

class PickPoint : public ZoneTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickPoint, StopsTheVanAndShowsTheLevelsCameraThenDoorButton) {
    const auto [L, cameraAfter, camera, button] = GetParam();
    drive(L);
    vr::SceneObject& pick = zone("pick", "Pick_point1", startOf(L) + vr::Vec3{0, 0, 40});
    enter(pick);
    EXPECT_TRUE(audio(0).isPaused());
    EXPECT_FALSE(pick.getComponent<vr::BoxVolume>()->enabled());
    EXPECT_FALSE(pick.child(0)->activeSelf());
    EXPECT_EQ(body->drag, 5.5f);
    EXPECT_FALSE(active("controlpnl"));
    EXPECT_TRUE(slip->enabled());
    EXPECT_FALSE(body->interpolate);
    EXPECT_TRUE(body->isKinematic);

    // Both delays are pinned to the frame: nothing one frame early, the change on the next. Level
    // 0 switches camera at 3.0 s and shows its button at 5.5 s; level 3 does so at 4.5 s and 7.0
    // s.
    step(frames(cameraAfter) - 1);
    EXPECT_FALSE(active(camera));
    EXPECT_TRUE(active("drivr_camra"));
    step(1);
    EXPECT_TRUE(active(camera));
    EXPECT_FALSE(active("drivr_camra"));
    step(frames(2.5) - 1);
    EXPECT_FALSE(active(button));
    step(1);
    EXPECT_TRUE(active(button));
    // Compared as std::string because == on two const char* would compare addresses, not text.
    const char* other = std::string(button) == "sidedoorbtn" ? "backdoor_forpick" : "sidedoorbtn";
    EXPECT_FALSE(active(other));
    for (const char* c : {"playercamera0", "playercamera1", "playercamera2", "playercamera3"})
        EXPECT_EQ(active(c), std::string(c) == camera) << c;
}

INSTANTIATE_TEST_SUITE_P(Levels, PickPoint,
                         ::testing::Values(PickCase{0, 3.0, "playercamera0", "sidedoorbtn"},
                                           PickCase{1, 3.0, "playercamera0", "sidedoorbtn"},
                                           PickCase{2, 3.0, "playercamera0", "sidedoorbtn"},
                                           PickCase{3, 4.5, "playercamera3", "backdoor_forpick"},
                                           PickCase{4, 3.0, "playercamera0", "sidedoorbtn"}));

TEST_F(ZoneTest, PickPointReactsOnce) {
    drive(1);
    vr::SceneObject& pick = zone("pick", "Pick_point1", startOf(1) + vr::Vec3{0, 0, 40});
    enter(pick);
    ASSERT_TRUE(slip->enabled());
    // Level 1's sequence ends 5.5 s after entry, so 6 s lets it finish before its results are
    // undone by hand below.
    step(frames(6));
    // Boarding done and the van handed back, then driven through the zone again.
    slip->setEnabled(false);
    body->isKinematic = false;
    named("controlpnl").setActive(true);
    named("sidedoorbtn").setActive(false);
    // Leaves the zone first, so that the next move is a new entry.
    moveVan(startOf(1) + vr::Vec3{0, 0, 100});
    moveVan(pick.position());
    // Waits out the full delay again, so a second reaction that only showed its button late would
    // be caught too.
    step(frames(6));
    EXPECT_FALSE(slip->enabled());
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(active("controlpnl"));
    EXPECT_FALSE(active("sidedoorbtn"));
}

TEST_F(ZoneTest, PickPointOutsideTheLevelsDoesNothing) {
    drive(1);
    // Set after drive, which needs a real level to start; 7 is outside the 0 to 4 used above.
    Menu_manager::VanLevels(engine) = 7;
    vr::SceneObject& pick = zone("pick", "Pick_point1", startOf(1) + vr::Vec3{0, 0, 40});
    moveVan(pick.position());
    EXPECT_TRUE(pick.getComponent<vr::BoxVolume>()->enabled());
    EXPECT_TRUE(active("controlpnl"));
    EXPECT_FALSE(slip->enabled());
}

class Finish : public ZoneTest, public ::testing::WithParamInterface<int> {};

TEST_P(Finish, CompletesAndPaysFiveHundredOnceAndUnlocksItsLevel) {
    const int L = GetParam();
    drive(L);
    // A balance other than zero shows that 500 is added: 100 becomes 600.
    settings.setInt("coins", 100);
    bool completionBegunWhenPaid = false;
    // Samples the sequence at the moment coins are written, which proves the order: completion
    // begins before the payment. Installed after the opening balance is stored, so that write is
    // not sampled.
    settings.onWrite = [&](std::string_view key, const vr::SettingValue&) {
        if (key == "coins")
            completionBegunWhenPaid =
                vm->isSequenceRunning(L == 2 || L == 3 ? "Waittime_lvlv3" : "Waittime_lvlv1");
    };
    vr::SceneObject& finish = zone("finish", "Finish", startOf(L) + vr::Vec3{0, 0, 80});
    enter(finish);
    EXPECT_FALSE(finish.getComponent<vr::BoxVolume>()->enabled());
    EXPECT_FALSE(finish.child(0)->activeSelf());
    EXPECT_FALSE(active("controlpnl"));
    EXPECT_TRUE(completionBegunWhenPaid);
    EXPECT_EQ(settings.getInt("coins"), 600);
    // Exactly one unlock key may exist: for level 3, Quorlix3 and none of the other five.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(settings.hasKey("Quorlix" + std::to_string(i)), i == L) << i;
    EXPECT_EQ(settings.getInt("Quorlix" + std::to_string(L)), 1);

    // The hook refers to locals of this test, so it is removed before they go out of scope.
    settings.onWrite = {};
    endSlip->setEnabled(false);
    moveVan(startOf(L) + vr::Vec3{0, 0, 120});
    moveVan(finish.position());
    EXPECT_EQ(settings.getInt("coins"), 600);
}

// Level 3 covers the Waittime_lvlv3 sequence, levels 0 and 4 the Waittime_lvlv1 one.
INSTANTIATE_TEST_SUITE_P(Levels, Finish, ::testing::Values(0, 3, 4));

TEST_F(ZoneTest, SpeedZonesSetTheTopSpeedOnEveryEntry) {
    drive(0);
    vr::SceneObject& up = zone("up", "increas_speed", startOf(0) + vr::Vec3{0, 0, 40});
    vr::SceneObject& down = zone("down", "decreas_speed", startOf(0) + vr::Vec3{0, 0, 80});
    // Starting from 80, even increas_speed lowers the limit at first, to 60; only on the second
    // lap does it raise it, from 45.
    ASSERT_EQ(controller->maxSpeed, 80.0f);
    for (int lap = 0; lap < 2; ++lap) {
        moveVan(up.position());
        EXPECT_EQ(controller->maxSpeed, 60.0f);
        moveVan(down.position());
        EXPECT_EQ(controller->maxSpeed, 45.0f);
    }
    // Still there on later laps: neither zone closes.
    EXPECT_TRUE(up.getComponent<vr::BoxVolume>()->enabled());
    EXPECT_TRUE(down.getComponent<vr::BoxVolume>()->enabled());
}

}  // namespace
}  // namespace game::testing
