// The driver's boarding, the door and seat zones, the checkpost barrier and the van's glides.
#include <cmath>
#include <limits>
#include <string>

#include "game/gameplay/bend_anim_true.hpp"
#include "game/gameplay/play_animation.hpp"
#include "game/gameplay/sit_character.hpp"
#include "tests/gameplay/gameplay_fixture.hpp"

namespace game::testing {
namespace {

/// A body that zones report: kinematic, one volume, placed far from everything.
vr::SceneObject& walker(vr::Engine& e, const std::string& name, const std::string& tag) {
    vr::SceneObject& o = e.createObject(name);
    o.setTag(tag);
    // Moved away before the body and volume are added, so the volume does not start at the origin,
    // where many of the zones stand.
    o.setPosition({-3000, 0, -3000});
    o.addComponent<vr::Body>().isKinematic = true;
    o.addComponent<vr::BoxVolume>().size = {0.5f, 1.8f, 0.5f};
    return o;
}

/// A static trigger zone carrying component C.
template <class C>
C& zoneWith(vr::Engine& e, const std::string& name, vr::Vec3 position) {
    vr::SceneObject& o = e.createObject(name);
    o.setPosition(position);
    auto& box = o.addComponent<vr::BoxVolume>();
    box.isTrigger = true;
    box.size = {2, 2, 2};
    // The component goes on last, when the trigger box is already in place and sized.
    return o.addComponent<C>();
}

// Runs on a bare engine without a game level; its tests build the zones and bodies they need by
// hand.
class ZoneComponents : public vr::testing::EngineTest {};

// Driver ------------------------------------------------------------------------------------------

TEST_F(GameplayTest, DriverReachingTheVanSitsDownAfterTheCutScene) {
    start(1);
    vm->Skip();
    ASSERT_TRUE(active("char_control"));
    vr::SceneObject& entry = named("doorpoint1");
    walker(engine, "stranger", "enter").setPosition(entry.position());
    step(3);
    EXPECT_TRUE(active("char_control"));  // only the player's character counts

    // The same spot that ignored the stranger must now react, so the difference lies in who
    // arrives and not in where.
    named("thirdperson").setPosition(entry.position());
    // Stops on the very frame the boarding starts. The frame count below is measured from there,
    // and always stepping three frames would make it overshoot.
    for (int i = 0; i < 3 && active("char_control"); ++i) step(1);
    EXPECT_FALSE(active("char_control"));
    EXPECT_TRUE(active("drivertimeline"));
    EXPECT_TRUE(active("drivercam"));
    EXPECT_FALSE(active("doorpoint_marker1"));

    // Halts one frame short of 6.5 seconds, so the single step that follows pins the hand-over to
    // its exact frame.
    step(frames(6.5) - 1);
    EXPECT_TRUE(active("drivercam"));
    EXPECT_FALSE(active("startbtn"));
    step(1);
    EXPECT_FALSE(active("drivercam"));
    EXPECT_FALSE(active("door0"));
    EXPECT_TRUE(active("door1"));
    EXPECT_FALSE(active("drivertimeline"));
    for (const char* shown : {"driver", "drivr_camra", "startbtn", "pickpoint1"})
        EXPECT_TRUE(active(shown)) << shown;
    // Level 1 shows its own pick-up point; those of the other levels must stay hidden.
    for (int i : {0, 2, 3, 4}) EXPECT_FALSE(active("pickpoint" + std::to_string(i)));
}

// Door zone ---------------------------------------------------------------------------------------

struct BendCase {
    const char* tag;
    const char* raised;  // nullptr: nothing changes
};

// The body has the same name in all cases, so the tag alone decides the reaction.
class DoorZone : public vr::testing::EngineTest, public ::testing::WithParamInterface<BendCase> {};

TEST_P(DoorZone, BendsOrStepsInFrontByTag) {
    const BendCase c = GetParam();
    zoneWith<Bend_animTrue>(engine, "doorzone", {0, 0, 0});
    vr::SceneObject& body = walker(engine, "Charactr2", c.tag);
    // The flags live on the passenger's model below its body.
    auto& flags = engine.createObject("model", &body).addComponent<vr::Animator>();
    // Both flags start raised so that clearing them can be seen; a flag left unset could not be
    // told from a cleared one.
    flags.setBool("idle", true);
    flags.setBool("walk", true);
    vr::LogCapture lines(log);
    // One frame passes with the body far away, so the move below is a real entry into the zone.
    step(1);
    body.setPosition({0, 0, 0});
    step(3);

    // For the Player tag both flags must survive and neither of the two below may be raised. The
    // null test comes first there because a std::string cannot be built from a null pointer.
    EXPECT_EQ(flags.getBool("idle"), c.raised == nullptr);
    EXPECT_EQ(flags.getBool("walk"), c.raised == nullptr);
    EXPECT_EQ(flags.getBool("bend"), c.raised && std::string(c.raised) == "bend");
    EXPECT_EQ(flags.getBool("infront"), c.raised && std::string(c.raised) == "infront");
    EXPECT_EQ(lines.contains("BBB"), c.raised != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Tags, DoorZone,
                         ::testing::Values(BendCase{"enter", "bend"}, BendCase{"enter1", "infront"},
                                           BendCase{"Player", nullptr}));

// Seats -------------------------------------------------------------------------------------------

TEST_F(ZoneComponents, SeatsMatchTheirPassengerByNameOnly) {
    // The seat objects carry the names of their passengers, and that name is what gets matched.
    // They stand 20 m apart with 2 m boxes, so a body is in one zone at a time.
    auto& seat5 = zoneWith<SitCharacter>(engine, "Charactr5", {0, 0, 0}).object();
    auto& seat3 = zoneWith<SitCharacter>(engine, "Charactr3", {0, 0, 20}).object();
    vr::SceneObject& seated5 = engine.createObject("seated5", &seat5);
    vr::SceneObject& seated3 = engine.createObject("seated3", &seat3);
    seated5.setActive(false);
    seated3.setActive(false);
    vr::SceneObject& passenger = walker(engine, "Charactr3", "enter");
    step(1);

    // Charactr3 visits seat 5 first. The names differ, so nobody sits down and the zone stays
    // enabled for its own passenger.
    passenger.setPosition(seat5.position());
    step(3);
    EXPECT_TRUE(passenger.activeSelf());
    EXPECT_FALSE(seated5.activeSelf());
    EXPECT_TRUE(seat5.getComponent<vr::BoxVolume>()->enabled());

    vr::LogCapture lines(log);
    passenger.setPosition(seat3.position());
    step(3);
    // Sitting down is a swap: the walking body is hidden, the seated model under the seat is
    // shown, and the seat's box is switched off so that it takes nobody else.
    EXPECT_FALSE(passenger.activeSelf());
    EXPECT_TRUE(seated3.activeSelf());
    EXPECT_FALSE(seat3.getComponent<vr::BoxVolume>()->enabled());
    EXPECT_FALSE(lines.contains("cc"));

    // The seat is taken: a later namesake walks on.
    vr::SceneObject& late = walker(engine, "Charactr3", "enter");
    late.setPosition(seat3.position());
    step(3);
    EXPECT_TRUE(late.activeSelf());
}

TEST_F(ZoneComponents, FirstSeatWritesItsLine) {
    zoneWith<SitCharacter>(engine, "Charactr1", {0, 0, 0});
    // The lookup by name has to come before the passenger is created, because the two share a name
    // and the seated model must hang under the seat.
    engine.createObject("seated1", engine.findAny("Charactr1")).setActive(false);
    vr::SceneObject& passenger = walker(engine, "Charactr1", "enter");
    step(1);
    vr::LogCapture lines(log);
    passenger.setPosition({0, 0, 0});
    step(3);
    EXPECT_TRUE(lines.contains("cc"));
    EXPECT_FALSE(passenger.activeSelf());
}

// Checkpost ---------------------------------------------------------------------------------------

TEST_F(ZoneComponents, CheckpostOpensForThePlayerAndClosesBehindIt) {
    auto& gate = zoneWith<play_animation>(engine, "checkpost_zone", {0, 0, 0});
    vr::SceneObject& barrier = engine.createObject("checkpost");
    auto& flags = barrier.addComponent<vr::Animator>();
    // The animator sits on the barrier and not on the zone, so the zone reaches it through this
    // reference, set before the first frame.
    gate.checkpost = barrier.ref();
    vr::SceneObject& car = walker(engine, "traffic", "Untagged");
    vr::SceneObject& van = walker(engine, "PlayerVan1", "Player");
    step(1);

    car.setPosition({0, 0, 0});
    step(3);
    // An empty set is stricter than two false flags: untagged traffic must not cause any write at
    // all.
    EXPECT_TRUE(flags.bools().empty());

    van.setPosition({0, 0, 0});
    step(3);
    EXPECT_TRUE(flags.getBool("chekpstopn"));
    EXPECT_FALSE(flags.getBool("chekpstclose"));
    // At 50 m the van is well out of the 2 m box, so this is the exit. The two flags must swap and
    // not both stay raised.
    van.setPosition({0, 0, 50});
    step(3);
    EXPECT_FALSE(flags.getBool("chekpstopn"));
    EXPECT_TRUE(flags.getBool("chekpstclose"));
}

// Glides ------------------------------------------------------------------------------------------

TEST(RotateTowards, TurnsTheShortWayByAtMostTheStepAndSnapsWithinIt) {
    // From 170 to -170 degrees the short way crosses 180 and measures 20 degrees, not 340. A step
    // of 5 therefore leaves 15.
    const vr::Quat from = vr::Quat::yaw(170), to = vr::Quat::yaw(-170);
    const vr::Quat turned = rotateTowards(from, to, 5);
    EXPECT_NEAR(vr::angleBetween(from, turned), 5, 0.05);
    EXPECT_NEAR(vr::angleBetween(turned, to), 15, 0.05);
    // A step equal to or larger than the remaining angle returns the target itself, which is why
    // exact equality holds.
    EXPECT_EQ(rotateTowards(from, to, 20), to);
    EXPECT_EQ(rotateTowards(from, to, 25), to);
    EXPECT_EQ(rotateTowards(from, to, 0), from);
    EXPECT_EQ(rotateTowards(from, to, -3), from);
    // A NaN step counts as no step; otherwise it would spread into the rotation and stay there.
    EXPECT_EQ(rotateTowards(from, to, std::numeric_limits<float>::quiet_NaN()), from);
    EXPECT_EQ(rotateTowards(to, to, 0), to);
}

TEST(MoveTowards, StepsAlongTheLineAndLandsExactly) {
    const vr::Vec3 from{1, 2, 3}, to{1, 2, 13};
    // The points are 10 m apart along z, so a step of 4 goes from 3 to 7, while 10 and 11 both
    // land on 13 without overshooting. A negative step does not move backwards.
    EXPECT_EQ(moveTowards(from, to, 4), (vr::Vec3{1, 2, 7}));
    EXPECT_EQ(moveTowards(from, to, 10), to);
    EXPECT_EQ(moveTowards(from, to, 11), to);
    EXPECT_EQ(moveTowards(from, to, -1), from);
}

struct GlideCase {
    bool ending;  // ending_slip, else sliping
    int level;
};

// Runs the same checks on both movers, with the parameter choosing which of the two is driven.
class Glide : public GameplayTest, public ::testing::WithParamInterface<GlideCase> {
protected:
    vr::SceneObject& goal() {
        const auto [ending, L] = GetParam();
        // The target is found by name: an ending glide on level 4 looks for targetposi4, a plain
        // one on level 3 for target3.
        return named((ending ? "targetposi" : "target") + std::to_string(L));
    }
    void enable(bool on) {
        if (GetParam().ending)
            endSlip->setEnabled(on);
        else
            slip->setEnabled(on);
    }
    // In both movers speed is the turning rate; the van's travel does not depend on it.
    void turnRate(float rate) { (GetParam().ending ? endSlip->speed : slip->speed) = rate; }
};

TEST_P(Glide, SettlesExactlyOnTheLevelsTargetAndHoldsIt) {
    start(GetParam().level);
    const vr::Vec3 from = van->position();
    enable(true);
    step(1);
    EXPECT_NEAR(distance(from, van->position()), 3.0f / kFps, 1e-4f);  // moving rate 3 m/s
    // The move takes 20 seconds and the turn 2, so 25 seconds leaves room for both to finish.
    step(frames(25));  // 60 m at 3 m/s, 90 degrees at 45 degrees/s
    EXPECT_EQ(van->position(), goal().position());
    EXPECT_EQ(van->rotation(), goal().rotation());
    // More frames with the mover still enabled show that it neither overshoots nor drifts once it
    // has arrived.
    step(30);
    EXPECT_EQ(van->position(), goal().position());
    EXPECT_EQ(van->rotation(), goal().rotation());
}

TEST_P(Glide, WithoutTurningRateKeepsItsRotation) {
    start(GetParam().level);
    const vr::Quat rotation = van->rotation();
    // At rate 0 the van must still reach the target position, which shows that moving and turning
    // are independent.
    turnRate(0);
    enable(true);
    step(frames(25));
    EXPECT_EQ(van->position(), goal().position());
    EXPECT_EQ(van->rotation(), rotation);
}

INSTANTIATE_TEST_SUITE_P(Movers, Glide,
                         ::testing::Values(GlideCase{false, 0}, GlideCase{false, 3},
                                           GlideCase{true, 1}, GlideCase{true, 4}));

TEST_F(GameplayTest, GlideWithoutATargetLogsOnceAndLeavesTheVan) {
    start(1);
    // Leaves index 0 alone, while level 1 looks up index 1.
    slip->target.resize(1);
    const vr::Vec3 where = van->position();
    vr::LogCapture lines(log);
    slip->setEnabled(true);
    step(10);
    EXPECT_EQ(van->position(), where);
    // Ten frames with the mover enabled must yield a single line, so the message is not repeated
    // each frame.
    EXPECT_EQ(lines.lines.size(), 1u);
    EXPECT_TRUE(lines.contains("sliping target[1] is outside the 1 authored entries"));
}

}  // namespace
}  // namespace game::testing
