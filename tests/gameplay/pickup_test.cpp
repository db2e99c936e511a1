// Boarding: the level's passengers set off one by one and the close button follows.
#include <string>

#include "platform/motion/path_follower.hpp"
#include "tests/gameplay/gameplay_fixture.hpp"

namespace game::testing {
namespace {

// The rows split the one passenger list into ranges that follow on from each other: 5 from index
// 0, then 7 each from 5, 12, 19 and 26. Changing a count shifts the first index of the later rows.
struct PickupCase {
    int level;
    int first, count;  // the level's passengers
    double closeAfter;
    const char* closeButton;
    bool opensFrontDoor;
    double thirdSetsOff;  // seconds after the press
};

class Pickup : public GameplayTest, public ::testing::WithParamInterface<PickupCase> {
protected:
    // Tells whether the passenger has been sent off, not whether he still moves: the follower
    // stays enabled after it has finished, and the last loop expects both.
    bool walking(int i) {
        auto& p = named("Passanger" + std::to_string(i));
        return p.getComponent<vr::motion::PathFollower>()->enabled();
    }
};

TEST_P(Pickup, SendsOnlyTheLevelsPassengersAndShowsItsCloseButtonOnTime) {
    const PickupCase c = GetParam();
    start(c.level);
    pick->Pickpasangr();
    EXPECT_EQ(Pick_passanger::instance.get(), pick);
    EXPECT_FALSE(active("btnz0"));
    EXPECT_TRUE(active("btnz1"));
    EXPECT_TRUE(audio(4).isPlaying());
    EXPECT_EQ(animator("frontdoor").getBool("frontdoropen"), c.opensFrontDoor);
    EXPECT_EQ(audio(1).isPlaying(), c.opensFrontDoor);

    // One frame before its time the third passenger stands while the second is already off, which
    // proves they leave one by one.
    step(frames(c.thirdSetsOff) - 1);
    EXPECT_TRUE(walking(c.first + 1));
    EXPECT_FALSE(walking(c.first + 2));
    step(1);
    EXPECT_TRUE(walking(c.first + 2));

    // Takes off the frames already stepped: in level 0, 582 - 252 - 1 = 329, so the button is due
    // on frame 582 after the press.
    step(frames(c.closeAfter) - frames(c.thirdSetsOff) - 1);
    EXPECT_FALSE(active(c.closeButton));
    step(1);
    EXPECT_TRUE(active(c.closeButton));
    const std::string other =
        std::string(c.closeButton) == "backdoor_close" ? "sidedoor_closbtn" : "backdoor_close";
    EXPECT_FALSE(active(other));

    for (int i = 0; i < kPassengers; ++i) {
        SCOPED_TRACE(i);
        // The range excludes its end: for level 1 it covers 5 to 11.
        const bool mine = i >= c.first && i < c.first + c.count;
        const vr::Animator& flags = animator("Passanger" + std::to_string(i));
        EXPECT_EQ(walking(i), mine);
        EXPECT_EQ(named("Passanger" + std::to_string(i))
                      .getComponent<vr::motion::PathFollower>()
                      ->finished(),
                  mine);
        EXPECT_EQ(flags.getBool("walk"), mine);
        EXPECT_EQ(flags.getBool("idle"), !mine);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, Pickup,
    ::testing::Values(PickupCase{0, 0, 5, 9.7, "sidedoor_closbtn", false, 4.2},
                      PickupCase{1, 5, 7, 14.0, "sidedoor_closbtn", false, 4.5},
                      PickupCase{2, 12, 7, 13.5, "sidedoor_closbtn", true, 4.0},
                      PickupCase{3, 19, 7, 13.5, "backdoor_close", true, 4.0},
                      PickupCase{4, 26, 7, 14.0, "sidedoor_closbtn", false, 4.5}));

// Skip() drops the manager's own sequences, so boarding must run apart from them; 13.5 s is the
// closing time in the level 2 row.
TEST_F(GameplayTest, PickupRunsOnAfterTheManagersSkip) {
    start(2);
    pick->Pickpasangr();
    vm->Skip();
    step(frames(13.5));
    EXPECT_TRUE(active("sidedoor_closbtn"));
}

}  // namespace
}  // namespace game::testing
