/*
 * Checks how driver input becomes steering, how the van moves under it, and how the orbit and
 * chase cameras follow. The input and on-screen wheel tests work on plain values without an
 * engine; the others build a scene in a fixture, set pedals and steering on the engine's input,
 * step it frame by frame and read back poses, speeds and angles. The control mode is static state
 * shared between tests, so the van fixture sets it on the way in and puts it back on the way out.
 * Input, pose and velocity persist between steps, which is why loops that drive the van reset them
 * from case to case.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/physics.hpp"
#include "platform/vehicle/camera_boom.hpp"
#include "platform/vehicle/control_mode.hpp"
#include "platform/vehicle/driving_camera.hpp"
#include "platform/vehicle/orbit_camera.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr::vehicle {
namespace {

using vr::testing::EngineTest;

// Control modes ----------------------------------------------------------------------------------

struct ModeCase {
    std::string name;
    ControlMode mode;
    // Applied to a fresh input state and wheel, so a case names just the sources it moves and the
    // rest stay released.
    std::function<void(InputState&, SteeringWheelInput&)> set;
    // Expected steering from -1, full left, to 1, full right.
    float steer;
};

TEST(ControlModeTest, EachModeSteersFromItsOwnSources) {
    // An arrow at 0.5 plus a held key worth 1 would make 1.5 and is clamped to 1. The on-screen
    // wheel is a share of its 450 degree limit: 225 gives 0.5, and -900 is held at -1.
    const std::vector<ModeCase> cases = {
        {"touch arrows", ControlMode::TouchButtons, [](auto& in, auto&) { in.steer = 0.5f; }, 0.5f},
        {"touch arrows and key clamp", ControlMode::TouchButtons,
         [](auto& in, auto&) {
             in.steer = 0.5f;
             in.setKey(Key::D, true);
         },
         1.0f},
        {"touch ignores stick", ControlMode::TouchButtons,
         [](auto& in, auto&) { in.setAxis(GamepadAxis::LeftX, 0.7f); }, 0.0f},
        {"touch ignores wheel", ControlMode::TouchButtons, [](auto&, auto& w) { w.setAngle(450); },
         0.0f},
        {"tilt stick", ControlMode::Tilt,
         [](auto& in, auto&) { in.setAxis(GamepadAxis::LeftX, -0.6f); }, -0.6f},
        {"tilt key", ControlMode::Tilt, [](auto& in, auto&) { in.setKey(Key::Left, true); }, -1.0f},
        {"tilt ignores wheel", ControlMode::Tilt, [](auto&, auto& w) { w.setAngle(-450); }, 0.0f},
        {"tilt non-finite script value is released", ControlMode::Tilt,
         [](auto& in, auto&) { in.steer = std::numeric_limits<float>::quiet_NaN(); }, 0.0f},
        {"wheel angle over max", ControlMode::SteeringWheel,
         [](auto&, auto& w) { w.setAngle(225); }, 0.5f},
        {"wheel full left", ControlMode::SteeringWheel, [](auto&, auto& w) { w.setAngle(-900); },
         -1.0f},
        {"wheel ignores keys, arrows, stick", ControlMode::SteeringWheel,
         [](auto& in, auto&) {
             // Every source but the wheel is pushed full right while the wheel rests at 0, so a
             // leak from one of them would show as a non-zero result.
             in.setKey(Key::D, true);
             in.steer = 1;
             in.setAxis(GamepadAxis::LeftX, 1);
         },
         0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputState in;
        SteeringWheelInput wheel;
        c.set(in, wheel);
        EXPECT_FLOAT_EQ(readDriverInput(in, c.mode, wheel).steer, c.steer);
    }
}

TEST(ControlModeTest, PedalsWorkInEveryMode) {
    InputState in;
    // Analogue pedals pass through as they are, while a held key counts as a full press: 0.4 on
    // the throttle stays 0.4 and S gives a brake of 1.
    in.throttle = 0.4f;
    in.setKey(Key::S, true);
    in.handbrake = true;
    for (ControlMode mode :
         {ControlMode::TouchButtons, ControlMode::Tilt, ControlMode::SteeringWheel}) {
        SCOPED_TRACE(std::string(controlModeName(mode)));
        DriverInput d = readDriverInput(in, mode, SteeringWheelInput{});
        EXPECT_FLOAT_EQ(d.throttle, 0.4f);
        EXPECT_FLOAT_EQ(d.brake, 1.0f);
        EXPECT_TRUE(d.handbrake);
    }
}

TEST(ControlModeTest, IndexConversionAcceptsOnlyTheThreeModes) {
    EXPECT_EQ(controlModeFromIndex(0), ControlMode::TouchButtons);
    EXPECT_EQ(controlModeFromIndex(1), ControlMode::Tilt);
    EXPECT_EQ(controlModeFromIndex(2), ControlMode::SteeringWheel);
    // Indices outside 0 to 2 give no mode at all rather than the nearest one, so the caller has to
    // handle the empty result.
    EXPECT_EQ(controlModeFromIndex(-1), std::nullopt);
    EXPECT_EQ(controlModeFromIndex(3), std::nullopt);
}

TEST(SteeringWheelTest, DragTurnsAcrossTheSeamStopsAtTheLimitAndSpringsBack) {
    SteeringWheelInput w;
    const Vec2 centre{200, 200};
    // A pointer 80 px from the centre. Screen y grows downwards, so a growing angle runs
    // clockwise, which the wheel counts as positive.
    auto at = [&](float deg) {
        return centre + Vec2{std::cos(deg * kDegToRad), std::sin(deg * kDegToRad)} * 80.0f;
    };
    w.beginDrag(at(0), centre);
    // Clockwise on screen in 30 degree moves, two whole turns: crosses the 180 seam four times.
    for (int i = 1; i <= 24; ++i) w.dragTo(at(30.0f * i));
    EXPECT_FLOAT_EQ(w.angle(), SteeringWheelInput::kMaxAngle);
    // The 720 degrees dragged were cut to 450 on the way. Turning back 90 gives 360 at once, so
    // the overshoot isn't stored; if it were, these moves would only use up part of the surplus
    // and the wheel would stay at its limit.
    for (int i = 1; i <= 3; ++i) w.dragTo(at(720.0f - 30.0f * i));
    EXPECT_NEAR(w.angle(), 360.0f, 1e-3f);

    w.update(1.0f);  // held: stays
    EXPECT_NEAR(w.angle(), 360.0f, 1e-3f);
    w.endDrag();
    // The spring acts only after the drag has ended, and by time: half a second takes off half of
    // the rate per second.
    w.update(0.5f);
    EXPECT_NEAR(w.angle(), 360.0f - 0.5f * SteeringWheelInput::kReturnRate, 1e-3f);
    w.update(1.0f);
    EXPECT_EQ(w.angle(), 0.0f);  // settles on the centre, never past it

    w.beginDrag(at(0), centre);
    // The bad point must not replace the last good pointer angle either: the next move is still
    // measured from 0, so it gives exactly 30.
    w.dragTo({std::numeric_limits<float>::quiet_NaN(), 0});  // a bad pointer is ignored
    w.dragTo(at(30));
    EXPECT_NEAR(w.angle(), 30.0f, 1e-3f);

    // Clamped to -450, and it also ends the drag begun above, so the pointer move that follows
    // changes nothing.
    w.setAngle(-1000);
    EXPECT_FLOAT_EQ(w.steer(), -1.0f);
    w.dragTo(at(90));  // set directly: no pointer drag to follow
    // NaN can't be ordered against the limits, so it has to be rejected outright; the wheel keeps
    // its last angle.
    w.setAngle(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(w.angle(), -SteeringWheelInput::kMaxAngle);
    w.update(1.0f);  // held until released
    EXPECT_FLOAT_EQ(w.angle(), -SteeringWheelInput::kMaxAngle);
}

// Van controller ---------------------------------------------------------------------------------

class VanTest : public EngineTest {
protected:
    // The mode and the running engine are set before the first step, so the van's first update
    // already sees them.
    VanTest() {
        ControlSettings::setMobileControlMode(ControlMode::TouchButtons);
        body.drag = 0.01f;  // the level's driving drag
        van.engineRunning = true;
        step();
    }
    // Tests switch the shared mode, and one that ended in wheel mode would otherwise leave keys
    // and arrows dead for the next.
    ~VanTest() override { ControlSettings::setMobileControlMode(ControlMode::TouchButtons); }

    void run(double seconds) { step(static_cast<int>(std::lround(seconds * 60))); }
    InputState& in() { return engine.input(); }
    /// Heading change in degrees over the run, unwrapped (right positive).
    float turnedDuring(double seconds) {
        float total = 0, last = object.rotation().yawDegrees();
        for (int i = 0; i < std::lround(seconds * 60); ++i) {
            step();
            float now = object.rotation().yawDegrees();
            // Taking the nearest equivalent of each frame's change removes the jump at the seam:
            // from 179 to -179 the plain difference is -358, the remainder +2. This holds as long
            // as the van turns less than 180 degrees in a frame.
            total += std::remainder(now - last, 360.0f);
            last = now;
        }
        return total;
    }

    SceneObject& object = engine.createObject("PlayerVan1");
    Body& body = object.addComponent<Body>();
    VanController& van = object.addComponent<VanController>();
};

TEST_F(VanTest, FullThrottleSettlesAtTopSpeedAndNeverPassesIt) {
    for (float top : {45.0f, 60.0f, 80.0f, 120.0f}) {
        SCOPED_TRACE(top);
        // Pose and speed carry over from the previous top speed, so each round starts again from
        // rest at the origin.
        object.setPose({}, Quat::identity());
        body.velocity = {};
        van.maxSpeed = top;
        in().throttle = 1;
        float peak = 0;
        for (int i = 0; i < 60 * 60; ++i) {
            step();
            // The peak is taken over all 3600 frames, as an overshoot that settles again would not
            // show in the final speed.
            peak = std::max(peak, van.speedKmh());
        }
        EXPECT_LE(peak, top + 1e-3f);
        EXPECT_NEAR(van.speedKmh(), top, top * 0.01f);
        EXPECT_GT(object.position().z, 0.0f);  // along its forward
        EXPECT_NEAR(object.position().x, 0.0f, 1e-3f);
    }
}

TEST_F(VanTest, LoweredTopSpeedSlowsTheVanDownToItGradually) {
    van.maxSpeed = 60;
    in().throttle = 1;
    run(30);
    van.maxSpeed = 45;  // a speed zone
    // After 12 frames the van may have lost between 1 and 14 of the 15 km/h it has to shed: it is
    // slowing already, but hasn't been cut straight to the new limit.
    run(0.2);
    EXPECT_GT(van.speedKmh(), 46.0f);  // no jolt
    EXPECT_LT(van.speedKmh(), 59.0f);
    run(10);
    EXPECT_LE(van.speedKmh(), 45.0f + 1e-3f);
    EXPECT_NEAR(van.speedKmh(), 45.0f, 0.45f);
}

TEST_F(VanTest, EngineOffGivesNoThrustAndTheVanCoastsDown) {
    // With air drag off, the loss is a constant deceleration times time. At 0.2 m/s², for example,
    // 5 s would take off 1 m/s, and the factor 3.6 turns that into 3.6 km/h.
    body.drag = 0;  // rolling resistance alone
    in().throttle = 1;
    run(10);
    van.engineRunning = false;
    float last = van.speedKmh();
    const float start = last;
    // Checked frame by frame, since a short push from the engine could hide in the total.
    for (int i = 0; i < 5 * 60; ++i) {
        step();
        ASSERT_LE(van.speedKmh(), last + 1e-4f) << "frame " << i;
        last = van.speedKmh();
    }
    // Rolling resistance for 5 s, and no engine braking.
    EXPECT_NEAR(start - last, van.rollingResistance * 5 * 3.6f, 1.0f);

    // From rest the throttle does nothing at all.
    object.setPose({}, Quat::identity());
    // The throttle is still held from the start of the test, so what stands between the van and
    // motion here is the stopped engine.
    body.velocity = {};
    run(3);
    EXPECT_EQ(van.speedKmh(), 0.0f);
    EXPECT_EQ(object.position(), Vec3{});
}

TEST_F(VanTest, EngineOffTakesNoDrivingInputAtAll) {
    // The keys that walk the driver to a parked van neither steer nor back it up.
    van.engineRunning = false;
    // Pedal, arrow and key are pressed together and stay pressed, so the second half shows that
    // the same held input takes effect once the engine runs, with no new press.
    in().brake = 1;
    in().steer = 1;
    in().setKey(Key::D, true);
    run(2);
    // The input is dropped as a whole, not just its thrust: otherwise the wheels would turn on a
    // parked van.
    EXPECT_EQ(van.lastInput(), DriverInput{});
    EXPECT_EQ(van.steerAngle(), 0.0f);
    EXPECT_EQ(object.position(), Vec3{});

    van.engineRunning = true;
    run(0.5);
    EXPECT_GT(van.steerAngle(), 0.0f);
    EXPECT_LT(van.forwardSpeed(), 0.0f);  // standing, the brake backs it up
}

TEST_F(VanTest, BrakeStopsTheVanThenBacksItUpSlowly) {
    van.maxSpeed = 60;
    in().throttle = 1;
    run(20);
    const float v0 = van.forwardSpeed();
    ASSERT_NEAR(v0 * 3.6f, 60.0f, 0.6f);
    in().throttle = 0;
    in().brake = 1;
    const float z0 = object.position().z;
    int frames = 0;
    // The cap of 600 frames, 10 s, ends the loop if the van fails to stop; the limits on time and
    // distance below then fail instead of the test hanging.
    while (van.forwardSpeed() > 0 && frames < 600) {
        step();
        ++frames;
    }
    // v0 / braking ≈ 2.1 s and v0² / (2 braking) ≈ 17 m; rolling resistance shortens both.
    EXPECT_LE(frames / 60.0f, v0 / van.braking + 0.1f);
    EXPECT_LE(object.position().z - z0, v0 * v0 / (2 * van.braking) + 0.5f);

    // The brake is still down, so past standstill the same pedal becomes reverse drive, held to
    // its own limit in km/h.
    run(10);
    EXPECT_LT(van.forwardSpeed(), 0.0f);
    EXPECT_NEAR(van.speedKmh(), van.reverseSpeed, 1e-3f);
    EXPECT_NEAR(object.rotation().yawDegrees(), 0.0f, 1e-3f);
}

struct TurnCase {
    std::string name;
    float throttle, brake, steer;
    int sign;  // of the heading change: right positive
};

// Backing up with the wheels to the right swings the nose left, so the sign flips in reverse. A
// standing van must not turn at all, hence the exact zero in that case.
TEST_F(VanTest, SteeringTurnsTheHeadingTheWayTheWheelsPoint) {
    const std::vector<TurnCase> cases = {
        {"forward, right", 1, 0, 1, +1},   {"forward, left", 1, 0, -1, -1},
        {"reversing, right", 0, 1, 1, -1}, {"reversing, left", 0, 1, -1, +1},
        {"standing, right", 0, 0, 1, 0},
    };
    van.maxSpeed = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        object.setPose({}, Quat::identity());
        body.velocity = {};
        body.angularVelocity = {};
        in().throttle = c.throttle;
        in().brake = c.brake;
        in().steer = c.steer;
        float turned = turnedDuring(2.0);
        if (c.sign == 0) {
            EXPECT_EQ(turned, 0.0f);
        } else {
            // Multiplying by the expected sign tests direction and size at once: a left turn of
            // -12 degrees times -1 is 12 and passes, a right turn of 12 would give -12 and fail.
            EXPECT_GT(turned * c.sign, 5.0f);
        }
        in().steer = 0;  // let the wheels come back straight before the next case
        in().throttle = in().brake = 0;
        run(1);
    }
}

TEST_F(VanTest, SteadyTurnFollowsTheBicycleModel) {
    van.maxSpeed = 36;  // 10 m/s
    in().throttle = 1;
    in().steer = 0.5f;
    // Long enough to reach the top speed with the wheels settled; the formula below describes a
    // steady turn and not the run-up.
    run(20);
    const float v = van.forwardSpeed();
    // Yaw rate is speed over wheelbase times the tangent of the wheel angle, half the lock at this
    // speed for half input. With a 3 m wheelbase and 10 degrees, say, 10 m/s would give 10 / 3 *
    // 0.176 = 0.59 rad/s, or 34 degrees in the second measured.
    const float expected =
        v / van.wheelbase * std::tan(0.5f * van.lockAt(van.speedKmh()) * kDegToRad) * kRadToDeg;
    EXPECT_NEAR(turnedDuring(1.0), expected, expected * 0.03f);
}

TEST_F(VanTest, GripKillsSidewaysSlip) {
    body.velocity = {10, 0, 0};  // knocked sideways while facing +z
    run(1);
    // From 10 to 0.01 m/s is a factor of 1000. If slip decays exponentially at the grip rate, that
    // takes a grip of about 7 per second, and the distance slid in total is speed over grip.
    EXPECT_LT(std::abs(body.velocity.x), 0.01f);
    EXPECT_LT(object.position().x, 10.0f / van.lateralGrip + 0.5f);  // slid about v / grip
    EXPECT_EQ(van.forwardSpeed(), 0.0f);
}

TEST_F(VanTest, TheVanReadsThePackageWideMode) {
    in().setKey(Key::D, true);
    step(2);
    EXPECT_EQ(van.lastInput().steer, 1.0f);
    // D stays pressed across the switch: the van has to look the mode up while driving, not keep
    // the one it started with.
    ControlSettings::setMobileControlMode(ControlMode::SteeringWheel);
    step(2);
    EXPECT_EQ(van.lastInput().steer, 0.0f);
    // Half of the wheel's 450 degree limit, to the left.
    van.steeringWheel.setAngle(-225);
    step(2);
    EXPECT_FLOAT_EQ(van.lastInput().steer, -0.5f);
}

TEST_F(VanTest, HandsOffLeavesThePoseAndTheBodyAlone) {
    van.handsOff = true;
    const Vec3 p{5, 0, 7};
    const Quat q = Quat::yaw(30);
    object.setPose(p, q);
    in().throttle = 1;
    // Pedal and steering are held with the engine running, so the flag has to win over live input.
    // The pose is compared exactly because the controller must not write it, not even a rounded
    // copy.
    in().steer = 1;
    run(2);
    EXPECT_EQ(object.position(), p);
    EXPECT_EQ(object.rotation(), q);
    EXPECT_EQ(body.velocity, Vec3{});
    EXPECT_EQ(body.angularVelocity, Vec3{});
}

TEST_F(VanTest, KinematicVanIsParkedAndStartsFromRestWhenLetGo) {
    in().throttle = 1;
    run(5);
    ASSERT_GT(van.speedKmh(), 20.0f);
    // With the pedal up, speed seen after the van is let go could only be left over from before it
    // was taken.
    in().throttle = 0;
    body.isKinematic = true;  // a pick point takes the van over
    // One step while kinematic clears both velocities; kept, they would throw the van forward when
    // the flag comes off.
    step();
    EXPECT_EQ(body.velocity, Vec3{});
    EXPECT_EQ(body.angularVelocity, Vec3{});
    body.isKinematic = false;
    run(1);
    EXPECT_EQ(van.speedKmh(), 0.0f);
}

TEST_F(VanTest, WheelsSpinForwardAndOnlyTheFrontOnesSteer) {
    SceneObject& front = engine.createObject("wheel_front", &object);
    SceneObject& rear = engine.createObject("wheel_rear", &object);
    // Each entry pairs a wheel object with whether it steers.
    van.wheels = {{front.ref(), true}, {rear.ref(), false}};
    in().throttle = 1;
    run(0.4);                                       // under half a turn of the wheels
    // Spinning forward tips the wheel's up axis towards +z by the sine of the angle. That is
    // positive only below 180 degrees, which is why the run is so short.
    EXPECT_GT(rear.localRotation().up().z, 0.05f);  // the top rolls forward
    EXPECT_NEAR(rear.localRotation().right().x, 1.0f, 1e-4f);

    in().throttle = 0;
    in().steer = 1;
    run(1.0);
    // The lock widens as the van slows down while coasting, and the wheels follow it, so half a
    // degree of difference is allowed.
    EXPECT_NEAR(van.steerAngle(), van.lockAt(van.speedKmh()), 0.5f);
    EXPECT_NEAR(rear.localRotation().right().x, 1.0f, 1e-4f);  // spun about its axle only
    // Yawed right by the steering angle, the wheel's right axis becomes (cos, 0, -sin): at 30
    // degrees its z would be -0.5. Spin about that same axis leaves it where it is.
    EXPECT_NEAR(front.localRotation().right().z, -std::sin(van.steerAngle() * kDegToRad), 1e-4f);
}

TEST_F(VanTest, MissingBodyIsReportedOnceAndNothingBreaks) {
    LogCapture capture(log);
    SceneObject& bare = engine.createObject("bare");
    VanController& lost = bare.addComponent<VanController>();
    lost.engineRunning = true;
    in().throttle = 1;
    in().steer = 1;
    run(1);
    // The van without a body is updated 60 times here, so a message per frame would show up as 60
    // lines.
    int lines = 0;
    for (auto& [level, text] : capture.lines)
        if (text.find("no Body") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    // It stays where it is, the van beside it drives on, and given a body it drives too.
    EXPECT_EQ(bare.position(), Vec3{});
    EXPECT_EQ(lost.speedKmh(), 0.0f);
    EXPECT_GT(van.speedKmh(), 5.0f);
    // The controller must go on looking for a body after reporting it missing, or one added later
    // would have no effect.
    bare.addComponent<Body>();
    run(1);
    EXPECT_GT(lost.speedKmh(), 5.0f);
    EXPECT_NE(bare.position(), Vec3{});
}

// Handling ---------------------------------------------------------------------------------------

struct LockCase {
    float kmh;
    float lo, hi;  // degrees the wheels reach at full input
};

TEST_F(VanTest, LockEasesOffWithSpeedAndTheWheelsComeBackWhenLetGo) {
    const std::vector<LockCase> cases = {
        {5, 33.5f, 35}, {20, 26, 32}, {30, 20, 28}, {45, 14, 20}, {60, 10.5f, 13}, {80, 6, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kmh);
        object.setPose({}, Quat::identity());
        body.velocity = {};
        van.maxSpeed = c.kmh;
        in().throttle = 1;
        in().steer = 0;
        // The lock depends on speed, so the van first settles at this one with straight wheels;
        // the bands in the table mean nothing at another speed, hence the ASSERT.
        run(40);
        ASSERT_NEAR(van.speedKmh(), c.kmh, c.kmh * 0.02f);
        in().steer = 1;
        run(2);
        EXPECT_GE(van.steerAngle(), c.lo);
        EXPECT_LE(van.steerAngle(), c.hi);
        in().steer = 0;
        // Exactly straight after 0.6 s: from at least 33.5 degrees in the slowest case, that needs
        // a return of some 56 degrees per second, and the wheels must stop at zero instead of
        // swinging past it.
        run(0.6);
        EXPECT_EQ(van.steerAngle(), 0.0f);
        EXPECT_NEAR(turnedDuring(1.0), 0.0f, 1e-3f);  // and it runs straight again
    }
    // The two ends of the curve: full steering at a standstill and the reduced one at lockSpeed.
    EXPECT_FLOAT_EQ(van.lockAt(van.lockSpeed), van.steeringAtSpeed);
    EXPECT_FLOAT_EQ(van.lockAt(0), van.steering);
}

TEST_F(VanTest, AKeyTapAtSpeedTurnsTheVanALittle) {
    van.maxSpeed = 40;
    in().throttle = 1;
    run(30);
    in().setKey(Key::Right, true);
    float turned = turnedDuring(0.3);
    in().setKey(Key::Right, false);
    // Counted on after the key is up, because the wheels take time to come back and turn the van
    // meanwhile.
    turned += turnedDuring(2.0);
    EXPECT_GT(turned, 1.0f);
    EXPECT_LT(turned, 10.0f);
}

struct ModeHandlingCase {
    std::string name;
    ControlMode mode;
    std::function<void(InputState&, SteeringWheelInput&)> steerRight;
};

TEST_F(VanTest, EveryControlModeSteersThroughTheSameLockAndRate) {
    const std::vector<ModeHandlingCase> cases = {
        {"keys", ControlMode::TouchButtons, [](auto& in, auto&) { in.setKey(Key::Right, true); }},
        {"on-screen arrow", ControlMode::TouchButtons, [](auto& in, auto&) { in.steer = 1; }},
        {"stick", ControlMode::Tilt,
         [](auto& in, auto&) { in.setAxis(GamepadAxis::LeftX, 1); }},
        {"on-screen wheel", ControlMode::SteeringWheel,
         [](auto&, auto& w) { w.setAngle(SteeringWheelInput::kMaxAngle); }},
    };
    std::vector<float> angles;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ControlSettings::setMobileControlMode(c.mode);
        object.setPose({}, Quat::identity());
        body.velocity = {};
        van.maxSpeed = 40;
        in().throttle = 1;
        run(30);
        c.steerRight(in(), van.steeringWheel);
        // Read while the wheels are still on their way. Once they had reached the lock, a mode
        // with a different rate would give the same angle and go unnoticed.
        run(0.1);
        angles.push_back(van.steerAngle());
        // The input and the on-screen wheel are let go separately, as each holds its own state.
        // The throttle is pressed again afterwards so the van keeps rolling while its wheels
        // straighten.
        in().clear();
        van.steeringWheel.release();
        in().throttle = 1;
        run(2);
        ASSERT_EQ(van.steerAngle(), 0.0f);
    }
    for (float a : angles) EXPECT_FLOAT_EQ(a, angles.front());
    EXPECT_GT(angles.front(), 0.0f);
    EXPECT_LT(angles.front(), van.lockAt(40));  // a tenth of a second in, still turning
}

struct StopCase {
    float kmh;
    float lo, hi;  // metres from the brake going down to standing
};

TEST_F(VanTest, FullBrakeStopsWithinALightVansDistance) {
    // Distance grows with the square of the speed, so 60 km/h needs roughly four times the road
    // that 30 does.
    const std::vector<StopCase> cases = {{30, 4, 8}, {50, 13, 18}, {60, 18, 26}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kmh);
        object.setPose({}, Quat::identity());
        body.velocity = {};
        van.maxSpeed = c.kmh;
        in().throttle = 1;
        run(40);
        in().throttle = 0;
        in().setKey(Key::S, true);
        const float z0 = object.position().z;
        int frames = 0;
        while (van.forwardSpeed() > 0 && frames < 600) {
            step();
            ++frames;
        }
        // Left down, the key would hold the brake through the next case's run-up.
        in().setKey(Key::S, false);
        EXPECT_GE(object.position().z - z0, c.lo);
        EXPECT_LE(object.position().z - z0, c.hi);
    }
}

class WallTest : public VanTest {
protected:
    // Adds a hull to the van and a long wall beside its path. Centred at x = 6 and 1 m thick, the
    // wall has its near face at x = 5.5 and reaches from z = -50 to 150, so a test doesn't run off
    // its end.
    WallTest() {
        auto& hull = object.addComponent<BoxVolume>();
        hull.size = {2.0f, 2.2f, 5.2f};
        hull.center = {0, 1.1f, 0};
        wall.setPosition({6, 0, 50});
        auto& box = wall.addComponent<BoxVolume>();
        box.size = {1, 3, 200};
        box.center = {0, 1.5f, 0};
        van.maxSpeed = 30;
    }
    SceneObject& wall = engine.createObject("wall");
};

struct GlanceCase {
    float yaw;        // degrees towards the wall at +x
    double seconds;   // of full throttle
    float beyond;     // metres along the wall at least
};

TEST_F(WallTest, AVanGlancingAWallSlidesAlongIt) {
    // Steep, it stands a moment while the push swings it round, then drives on along the wall.
    for (const GlanceCase& c : {GlanceCase{25, 6, 25}, GlanceCase{45, 6, 20}, GlanceCase{70, 8, 10}}) {
        SCOPED_TRACE(c.yaw);
        object.setPose({}, Quat::yaw(c.yaw));
        body.velocity = {};
        in().throttle = 1;
        run(c.seconds);
        EXPECT_LT(object.position().x, 5.5f);  // still this side of it
        EXPECT_GT(object.position().z, c.beyond);
        EXPECT_GT(van.speedKmh(), 20.0f);
        // The wall runs along z, so a heading near 0 means the van has lined up with it, even from
        // 70 degrees. The remainder turns a reading such as 359 into -1 before the comparison.
        EXPECT_NEAR(std::remainder(object.rotation().yawDegrees(), 360.0f), 0.0f, 3.0f);
    }
}

TEST_F(WallTest, NoseInTheWallHoldsTheVanAndItBacksOut) {
    // Facing +x, the van's nose is 2.6 m ahead of its centre, so it meets the wall with the centre
    // at x = 2.9.
    object.setPose({}, Quat::yaw(90));
    in().throttle = 1;
    run(4);
    EXPECT_LT(object.position().x, 5.5f);
    EXPECT_LT(van.speedKmh(), 1.0f);
    // Pushed square on, there is no side to slip to: the van has to stand, not creep along the
    // wall.
    EXPECT_NEAR(object.position().z, 0.0f, 0.2f);
    in().throttle = 0;
    in().brake = 1;
    run(3);
    EXPECT_LT(object.position().x, 3.0f);
}

// Cameras ----------------------------------------------------------------------------------------

class CameraTest : public EngineTest {
protected:
    // Both cameras get their target before the first step, so after it they are already in place.
    // The yaw of 90 makes behind the van mean smaller x, which the expected positions below build
    // on.
    CameraTest() {
        target.setPose({10, 0, 20}, Quat::yaw(90));  // facing +x
        orbit.target = target.ref();
        chase.target = target.ref();
        step();
    }
    SceneObject& target = engine.createObject("van");
    SceneObject& orbitObject = engine.createObject("orbit");
    OrbitCamera& orbit = orbitObject.addComponent<OrbitCamera>();
    SceneObject& chaseObject = engine.createObject("drivr_camra");
    DrivingCamera& chase = chaseObject.addComponent<DrivingCamera>();
};

TEST_F(CameraTest, OrbitDragIsClampedExactlyAtItsLimits) {
    struct Case {
        bool limitYaw;
        Vec2 drag;
        float yaw, pitch;  // NaN: not checked
    };
    // NaN marks an angle the case doesn't check; it has to be tested with isnan, as NaN compares
    // unequal even to itself.
    const float any = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Case> cases = {
        {true, {1e6f, 0}, 120, any}, {true, {-1e6f, 0}, -120, any}, {true, {0, 1e6f}, any, 60},
        {true, {0, -1e6f}, any, 5},  {false, {0, 1e6f}, any, 60},   {false, {0, -1e6f}, any, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "limitYaw " << c.limitYaw << " drag " << c.drag.x << "," << c.drag.y);
        orbit.limitYaw = c.limitYaw;
        orbit.setAngles(0, 20);
        orbit.addDrag(c.drag);
        if (!std::isnan(c.yaw)) {
            // Compared exactly: a clamp hands back the limit itself, whatever the size of the
            // drag.
            EXPECT_EQ(orbit.yaw(), c.yaw);
        }
        if (!std::isnan(c.pitch)) {
            EXPECT_EQ(orbit.pitch(), c.pitch);
        }
        if (c.limitYaw) continue;
        EXPECT_GE(orbit.yaw(), -180.0f);
        EXPECT_LE(orbit.yaw(), 180.0f);
    }
    orbit.limitYaw = false;
    orbit.setAngles(170, 20);
    // At 0.25 degrees per pixel, 80 px is 20 degrees; 170 + 20 = 190, which wraps to -170.
    orbit.addDrag({80, 0});  // 20 degrees at the reference frame: wraps round
    EXPECT_NEAR(orbit.yaw(), -170.0f, 1e-3f);
    orbit.addDrag({std::numeric_limits<float>::quiet_NaN(), 1});
    EXPECT_NEAR(orbit.yaw(), -170.0f, 1e-3f);
}

TEST_F(CameraTest, OrbitDragScalesWithTheFrameTime) {
    orbit.setAngles(0, 20);
    orbit.addDrag({40, 0});  // a 1/60 s frame
    EXPECT_NEAR(orbit.yaw(), 40 * orbit.yawSensitivity, 1e-4f);
    // One frame of 1/30 s makes the frame time twice the reference, so the same 40 px now count as
    // 80.
    step(1, kTicksPerSecond / 30);
    orbit.setAngles(0, 20);
    orbit.addDrag({40, 0});
    EXPECT_NEAR(orbit.yaw(), 80 * orbit.yawSensitivity, 1e-4f);
}

TEST_F(CameraTest, OrbitSitsOnItsSphereBehindTheTargetAndLooksAtIt) {
    orbit.setAngles(0, 30);
    step();
    const Vec3 pivot = target.position() + Vec3{0, orbit.pivotHeight, 0};
    const Vec3 cam = orbitObject.position();
    EXPECT_NEAR(distance(cam, pivot), orbit.distance, 1e-3f);
    EXPECT_NEAR(cam.y - pivot.y, orbit.distance * 0.5f, 1e-3f);  // sin 30°
    EXPECT_LT(cam.x, pivot.x);                                   // behind a van facing +x
    EXPECT_NEAR(cam.z, pivot.z, 1e-3f);
    // A dot product of 0.9999 allows less than one degree between the view and the line to the
    // pivot.
    EXPECT_GT(dot(orbitObject.rotation().forward(), (pivot - cam).normalized()), 0.9999f);
}

TEST_F(CameraTest, ChaseCameraSnapsBehindThenTrailsTheTurn) {
    const Vec3 behind = target.position() + Vec3{-chase.distance, chase.height, 0};
    EXPECT_NEAR(distance(chaseObject.position(), behind), 0.0f, 1e-4f);

    target.setRotation(Quat::yaw(0));  // now faces +z
    step();
    // One frame after the turn the camera must still be over a metre from its new place; a camera
    // fixed rigidly to the van would already be there.
    EXPECT_GT(distance(chaseObject.position(),
                       target.position() + Vec3{0, chase.height, -chase.distance}),
              1.0f);
    step(180);
    const Vec3 wanted = target.position() + Vec3{0, chase.height, -chase.distance};
    EXPECT_NEAR(distance(chaseObject.position(), wanted), 0.0f, 0.01f);
    // The chase camera aims at a point ahead of the van and not at the van itself, so the expected
    // direction is built from lookAhead and lookHeight.
    const Vec3 aim = target.position() + Vec3{0, chase.lookHeight, chase.lookAhead};
    EXPECT_GT(dot(chaseObject.rotation().forward(), (aim - chaseObject.position()).normalized()),
              0.999f);
}

/// Degrees between the target's heading and the way the camera looks at it, on the ground.
float offHeading(const SceneObject& camera, const SceneObject& target) {
    const Vec3 d = target.position() - camera.position();
    const Vec3 f = target.rotation().forward();
    // With x first and z second, atan2 measures from +z towards +x, the same way as yaw. The
    // remainder keeps headings of 179 and -179 two degrees apart instead of 358.
    return std::abs(std::remainder((std::atan2(d.x, d.z) - std::atan2(f.x, f.z)) * kRadToDeg, 360.0f));
}

TEST_F(CameraTest, ChaseCatchesUpAStepTurnWithinHalfASecondAtAnyFrameRate) {
    std::vector<float> after;  // degrees off the heading 0.5 s after the turn, by frame rate
    for (int fps : {30, 60, 144}) {
        SCOPED_TRACE(fps);
        target.setRotation(Quat::yaw(90));
        // Snapping clears the lag left by the previous rate, so each rate starts the turn from the
        // same state.
        chase.snap();
        step(1, kTicksPerSecond / fps);
        target.setRotation(Quat::yaw(150));  // a sharp 60° turn
        float worst = 0;
        // Half a second at each rate: 15, 30 or 72 frames.
        for (int i = 0; i < fps / 2; ++i) {
            step(1, kTicksPerSecond / fps);
            worst = std::max(worst, offHeading(chaseObject, target));
        }
        EXPECT_LE(worst, chase.maxYawLag + 1e-3f);  // the side is never in view
        after.push_back(offHeading(chaseObject, target));
        EXPECT_LT(after.back(), 3.0f);
        step(fps, kTicksPerSecond / fps);
        EXPECT_LT(offHeading(chaseObject, target), 0.05f);
    }
    // Catching up has to go by elapsed time. Closing a fixed tenth of the gap per frame, for
    // instance, would leave 21 percent after 15 frames at 30 fps but 4 percent after 30 frames at
    // 60.
    EXPECT_NEAR(after[0], after[1], 0.01f);
    EXPECT_NEAR(after[1], after[2], 0.01f);
}

TEST_F(CameraTest, ChaseStaysWithinItsLagInLongTurnsForwardAndInReverse) {
    struct Case {
        const char* name;
        float speed;     // m/s along the heading; negative in reverse
        float turnRate;  // degrees/s, right positive
    };
    for (const Case& c : {Case{"fast right turn", 14, 90}, Case{"left turn", 10, -60},
                          Case{"reversing round", -4, -40}, Case{"reversing straight", -5, 0}}) {
        SCOPED_TRACE(c.name);
        target.setPose({10, 0, 20}, Quat::yaw(90));
        chase.snap();
        step();
        float heading = 90, lastYaw = chase.yaw(), worst = 0, swing = 0;
        for (int i = 0; i < 4 * 60; ++i) {
            heading += c.turnRate / 60;
            // The target is placed by hand along its new heading; a negative speed moves it
            // backwards while it still faces the same way, so a camera that followed the motion
            // instead of the heading would swing to the front.
            target.setPose(target.position() + Quat::yaw(heading).forward() * (c.speed / 60),
                           Quat::yaw(heading));
            step();
            worst = std::max(worst, offHeading(chaseObject, target));
            swing = std::max(swing, std::abs(std::remainder(chase.yaw() - lastYaw, 360.0f)));
            lastYaw = chase.yaw();
            // Behind the van's nose whichever way it goes.
            EXPECT_LT(dot(chaseObject.position() - target.position(), target.rotation().forward()), 0);
        }
        EXPECT_LE(worst, chase.maxYawLag + 1e-3f);
        // Never more than the van itself turns in a frame, plus the catching up.
        EXPECT_LE(swing, std::abs(c.turnRate) / 60 + 0.5f);
    }
}

/// A solid box standing on the ground.
SceneObject& solidBox(Engine& e, const char* name, Vec3 at, Vec3 size) {
    SceneObject& o = e.createObject(name);
    o.setPosition(at);
    auto& v = o.addComponent<BoxVolume>();
    v.size = size;
    // The position is the middle of the footprint, so the volume is raised by half its height: 10
    // m tall at y = 0 fills 0 to 10.
    v.center = {0, size.y / 2, 0};
    return o;
}

TEST_F(CameraTest, ABoomThroughAWallIsPulledInFrontOfItAndOutAgain) {
    // The target at x = 10 faces +x; both cameras want to sit about 7 m behind it.
    orbit.setAngles(0, 20);
    SceneObject& wall = solidBox(engine, "wall", {6, 0, 20}, {1, 10, 30});  // face at x = 6.5
    step(3);
    for (SceneObject* cam : {&chaseObject, &orbitObject}) {
        SCOPED_TRACE(cam->name());
        // The lens keeps its radius clear of the face but stays within 5 cm of that, so the boom
        // is shortened no more than needed.
        EXPECT_GE(cam->position().x, 6.5f + kLensRadius - 1e-3f);
        EXPECT_LT(cam->position().x, 6.5f + kLensRadius + 0.05f);
        EXPECT_NEAR(cam->position().z, 20, 1e-3f);
    }
    // Pushed in, the chase camera climbs to look over the van.
    EXPECT_GT(chaseObject.position().y, target.position().y + chase.height + 1);
    engine.destroy(wall);
    step(3);
    // The orbit camera is back at once, the chase camera lets its boom out smoothly.
    EXPECT_LT(chaseObject.position().x, 6.8f);
    // Three frames later the chase camera is still at least half a metre short of its full
    // distance; 4 s more let it settle there.
    EXPECT_GT(chaseObject.position().x, 10 - chase.distance + 0.5f);
    step(240);
    EXPECT_NEAR(chaseObject.position().x, 10 - chase.distance, 1e-3f);
    EXPECT_NEAR(chaseObject.position().y, target.position().y + chase.height, 1e-3f);
    EXPECT_NEAR(distance(orbitObject.position(), target.position() + Vec3{0, orbit.pivotHeight, 0}),
                orbit.distance, 1e-3f);
}

TEST_F(CameraTest, ACameraPushedIntoTheVansBoxIsLiftedOverItsRoof) {
    auto& hull = target.addComponent<BoxVolume>();
    hull.size = {2.0f, 2.3f, 5.2f};
    hull.center = {0, 1.15f, 0};
    orbit.setAngles(0, 20);  // its pivot is inside the van
    solidBox(engine, "wall", {6.5f, 0, 20}, {1, 10, 30});  // 0.4 m behind the van's rear
    step(3);
    for (SceneObject* cam : {&orbitObject, &chaseObject}) {
        SCOPED_TRACE(cam->name());
        // The van's rear is at x = 10 - 2.6 = 7.4 and the wall's face at 7.0. The camera can't
        // drop down into that gap, so it has to clear the wall and the roof at the same time.
        EXPECT_GE(cam->position().x, 7.0f + kLensRadius - 1e-3f);  // in front of the wall
        EXPECT_GE(cam->position().y, 2.3f + kLensRadius - 1e-3f);  // over the roof
    }
}

TEST_F(CameraTest, NeitherCameraEntersTheVanOrAWallOverADrive) {
    // A van in a street 12 m wide with a wall across its end; it drives into the end wall
    // turning hard, reverses out steering and drives off along a side wall.
    const Vec3 vanSize{2.0f, 2.3f, 5.2f};
    target.setPose({0, 0, 0}, Quat::identity());
    auto& body = target.addComponent<Body>();
    body.drag = 0.01f;
    auto& hull = target.addComponent<BoxVolume>();
    hull.size = vanSize;
    hull.center = {0, vanSize.y / 2, 0};
    auto& van = target.addComponent<VanController>();
    van.engineRunning = true;
    std::vector<SceneObject*> walls = {&solidBox(engine, "left", {-7, 0, 40}, {2, 12, 120}),
                                       &solidBox(engine, "right", {7, 0, 40}, {2, 12, 120}),
                                       &solidBox(engine, "end", {0, 0, 40}, {14, 12, 2})};
    struct Leg {
        double seconds;
        float throttle, brake, steer;
    };
    const Leg legs[] = {{4, 1, 0, 0.2f}, {3, 1, 0, 1},  {3, 0, 1, -1},
                        {2, 1, 0, -1},   {4, 1, 0, 0.5f}, {3, 0, 1, 1}};
    auto inside = [](const SceneObject& o, const BoxVolume& v, Vec3 p, float grow) {
        // The offset is projected onto the box's own axes, so the test holds for a turned van as
        // well. Growing the half extents by the lens radius keeps the whole lens out, not just its
        // centre.
        const Vec3 d = p - v.worldCenter(), h = v.worldHalfExtents();
        const Quat q = o.rotation();
        return std::abs(dot(d, q.right())) < h.x + grow && std::abs(dot(d, q.up())) < h.y + grow &&
               std::abs(dot(d, q.forward())) < h.z + grow;
    };
    int frames = 0;
    for (const Leg& leg : legs) {
        engine.input().throttle = leg.throttle;
        engine.input().brake = leg.brake;
        engine.input().steer = leg.steer;
        for (int i = 0; i < std::lround(leg.seconds * 60); ++i, ++frames) {
            step();
            for (SceneObject* cam : {&chaseObject, &orbitObject}) {
                const Vec3 p = cam->position();
                // The millimetre taken off lets a lens that just touches the hull pass in spite of
                // rounding. For the walls below, the camera's centre alone is tested.
                ASSERT_FALSE(inside(target, hull, p, kLensRadius - 1e-3f))
                    << cam->name() << " in the van at frame " << frames;
                for (SceneObject* w : walls)
                    ASSERT_FALSE(inside(*w, *w->getComponent<BoxVolume>(), p, 0))
                        << cam->name() << " in wall " << w->name() << " at frame " << frames;
            }
        }
    }
    // Guards against an empty success: cameras around a van that never moved would pass the checks
    // above too.
    EXPECT_GT(distance(target.position(), Vec3{}), 5.0f);  // it did drive
}

}  // namespace
}  // namespace vr::vehicle
