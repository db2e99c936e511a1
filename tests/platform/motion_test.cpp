/*
 * Steps the engine in 1/60 s frames and compares path followers, a walking character and keyframed
 * camera scenes with positions, headings and times worked out by hand. The expected frame counts
 * come from distance / speed * 60, so a change to a speed, a path or the frame length moves them
 * too. Followers and cut scenes are built on inactive objects and then enabled or activated,
 * because that switch is what starts them. Input stays set on the engine between steps, so a key
 * counts as held until the test clears it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animator.hpp"
#include "platform/motion/motion.hpp"
#include "platform/vehicle/driving_camera.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr::motion {
namespace {

class MotionTest : public vr::testing::EngineTest {
protected:
    /// An object whose components are added but not yet live, so one can start disabled as it
    /// does in the game's scenes.
    SceneObject& dormant(std::string name, Vec3 at = {}) {
        // Switched off before the caller adds components, so they can be set up before they go
        // live.
        SceneObject& o = engine.createObject(std::move(name));
        o.setActive(false);
        o.setPosition(at);
        return o;
    }

    PathFollower& disabledFollower(SceneObject& o) {
        // The order matters: the follower is added while its object is inactive, disabled, and
        // only then is the object activated. It therefore goes live disabled, and the test picks
        // the frame in which it starts.
        auto& f = o.addComponent<PathFollower>();
        f.setEnabled(false);
        o.setActive(true);
        return f;
    }
};

// The tolerance absorbs float rounding summed over many frames. Where a value must be hit or kept
// exactly, the tests compare with == instead.
void expectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Path follower ---------------------------------------------------------------------------------

TEST_F(MotionTest, FollowerWaitsDisabledThenArrivesExactlyOnTimeAndStays) {
    struct Case {
        float speed;     // m/s over a 3 m path with a corner
        int arrivalFrame;  // 1/60 s frames after enabling
    };
    // The path is 1 m along z and then 2 m along x. At 0.7 m/s it takes 4.286 s, or 257.1 frames,
    // so arrival falls in frame 258. At 200 m/s one frame covers 3.33 m, so the corner and the end
    // are both passed in the first step.
    const std::vector<Case> cases = {{1.5f, 120}, {2.0f, 90}, {0.7f, 258}, {200.0f, 1}};
    const Vec3 end{2, 0, 1};
    std::vector<PathFollower*> followers;
    // Sized up front because each callback keeps a reference to its own element; growing the outer
    // vector later would leave those references dangling.
    std::vector<std::vector<bool>> walkingCalls(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto& f = disabledFollower(dormant("walker" + std::to_string(i)));
        f.waypoints = {{0, 0, 1}, end};
        f.speed = cases[i].speed;
        f.onWalkingChanged = [&calls = walkingCalls[i]](bool w) { calls.push_back(w); };
        followers.push_back(&f);
    }

    step(30);
    for (auto* f : followers) {
        EXPECT_EQ(f->object().position(), (Vec3{0, 0, 0}));
        EXPECT_FALSE(f->walking());
    }

    for (auto* f : followers) f->setEnabled(true);
    std::vector<int> arrived(cases.size(), 0);
    // 300 frames run past the slowest arrival at 258, so the checks after the loop also show that
    // finished walkers stay put.
    for (int frame = 1; frame <= 300; ++frame) {
        step();
        for (std::size_t i = 0; i < cases.size(); ++i) {
            Vec3 p = followers[i]->object().position();
            ASSERT_LE(p.x, end.x) << "overshoot, speed " << cases[i].speed;
            ASSERT_LE(p.z, end.z) << "overshoot, speed " << cases[i].speed;
            if (!arrived[i] && followers[i]->finished()) arrived[i] = frame;
        }
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("speed " + std::to_string(cases[i].speed));
        EXPECT_EQ(arrived[i], cases[i].arrivalFrame);
        // Exact equality: the follower has to land on the waypoint itself, not on a sum of steps
        // close to it.
        EXPECT_EQ(followers[i]->object().position(), end);
        EXPECT_FALSE(followers[i]->walking());
        // One call for the start and one for the stop, even for the walker that does both within a
        // single frame.
        EXPECT_EQ(walkingCalls[i], (std::vector<bool>{true, false}));
    }
}

TEST_F(MotionTest, FollowerCarriesTravelRoundCornersAndTurnsAtItsRate) {
    auto& f = disabledFollower(dormant("walker"));
    f.waypoints = {{0, 0, 1}, {2, 0, 1}};
    f.speed = 1.5f;
    // 90 degrees a second is 1.5 degrees a frame.
    f.rotationSpeed = 90;
    f.setEnabled(true);

    step(20);  // 0.5 m: still heading along +z, already facing it
    expectNear(f.object().position(), {0, 0, 0.5f});
    EXPECT_NEAR(f.object().rotation().yawDegrees(), 0, 1e-3);
    step(40);  // 1.5 m: the corner was passed mid-frame without losing distance
    expectNear(f.object().position(), {0.5f, 0, 1});
    EXPECT_EQ(f.targetIndex(), 1u);
    // Turning 1.5 degrees a frame from the corner's frame (1 m at 1.5 m/s = frame 40) on.
    EXPECT_NEAR(f.object().rotation().yawDegrees(), 21 * 1.5, 1e-2);
    step(30);
    EXPECT_NEAR(f.object().rotation().yawDegrees(), 51 * 1.5, 1e-2);
    // Frame 110 would give 71 * 1.5 = 106.5 degrees, so the turn has to stop at the 90 degrees of
    // the +x leg. The walk itself lasts until frame 120.
    step(20);
    EXPECT_NEAR(f.object().rotation().yawDegrees(), 90, 1e-3);
}

TEST_F(MotionTest, FollowerReadsItsPathFromChildObjectsInOrder) {
    SceneObject& path = engine.createObject("path");
    path.setPosition({10, 0, 0});
    // Child positions are local: with the parent at x = 10 the route runs through (10, 0, 2) and
    // (10, 1, 4) in world space.
    engine.createObject("wp0", &path).setLocalPosition({0, 0, 2});
    engine.createObject("wp1", &path).setLocalPosition({0, 1, 4});
    auto& f = disabledFollower(dormant("walker", {10, 0, 0}));
    f.path = path.ref();
    f.waypoints = {{-50, 0, 0}};  // ignored while a path object is set
    f.speed = 2;
    f.setEnabled(true);

    ASSERT_EQ(f.route().size(), 2u);
    const Vec3 end = path.child(1)->position();
    const float length = 2 + distance(path.child(0)->position(), end);
    int frames = 0;
    // The cap turns a follower that never finishes into a failed check instead of a hang.
    while (!f.finished() && frames < 1000) {
        step();
        ++frames;
    }
    EXPECT_EQ(f.object().position(), end);
    // The length is 2 + sqrt(5) = 4.236 m, which is 127.08 frames at 2 m/s. Arrival needs a whole
    // frame, 128, hence the tolerance of one.
    EXPECT_NEAR(frames, length / 2 * 60, 1.0);
}

TEST_F(MotionTest, FollowerPausesWhenDisabledAndRestartsOnlyWhenAsked) {
    for (bool restart : {false, true}) {
        SCOPED_TRACE(restart ? "restartOnEnable" : "default");
        auto& f = disabledFollower(dormant("walker"));
        auto& animator = f.object().addComponent<Animator>();
        f.waypoints = {{0, 0, 1}};
        f.speed = 1;
        f.restartOnEnable = restart;
        f.walkFlag = "walk";
        f.setEnabled(true);
        step(30);
        EXPECT_TRUE(animator.getBool("walk"));
        f.setEnabled(false);
        EXPECT_FALSE(animator.getBool("walk"));
        step(30);
        expectNear(f.object().position(), {0, 0, 0.5f});
        f.setEnabled(true);
        EXPECT_TRUE(animator.getBool("walk"));
        // With a single waypoint both modes have the same 0.5 m left here, so they differ only
        // once the path is finished.
        step(30);
        EXPECT_TRUE(f.finished());
        EXPECT_FALSE(animator.getBool("walk"));

        // Moved away after finishing: a restart walks back to the first waypoint.
        f.object().setPosition({0, 0, 3});
        f.setEnabled(false);
        f.setEnabled(true);
        step(30);
        // Restarted, the walker covers 0.5 m back from z = 3 towards z = 1. By default it stays
        // finished and does not move.
        expectNear(f.object().position(), restart ? Vec3{0, 0, 2.5f} : Vec3{0, 0, 3});
        EXPECT_EQ(f.finished(), !restart);
        engine.destroy(f.object());
        step();
    }
}

TEST_F(MotionTest, LoopingFollowerKeepsGoingRound) {
    auto& f = disabledFollower(dormant("guard"));
    // The last waypoint is also the starting point, so after 2 m the lap closes and the target
    // index goes back to 0.
    f.waypoints = {{1, 0, 0}, {0, 0, 0}};
    f.speed = 1;
    f.loop = true;
    f.setEnabled(true);
    step(150);  // 2.5 m: one 2 m lap and half a leg
    EXPECT_FALSE(f.finished());
    expectNear(f.object().position(), {0.5f, 0, 0});
    EXPECT_EQ(f.targetIndex(), 0u);
}

TEST_F(MotionTest, FollowerWithoutWaypointsOrSpeedReportsAndStays) {
    // Captures from before either follower is enabled, so a message logged on enabling is caught
    // as well as one logged in a step.
    LogCapture capture(log);
    auto& empty = disabledFollower(dormant("nowhere", {1, 2, 3}));
    empty.setEnabled(true);
    auto& still = disabledFollower(dormant("still"));
    still.waypoints = {{5, 0, 0}};
    still.speed = 0;
    still.setEnabled(true);
    step(10);
    EXPECT_TRUE(capture.contains("PathFollower on nowhere: no waypoints"));
    EXPECT_TRUE(capture.contains("PathFollower on still: speed 0"));
    // An empty path counts as finished, so a caller waiting for finished() is not held up by it.
    EXPECT_TRUE(empty.finished());
    EXPECT_EQ(empty.object().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(still.object().position(), (Vec3{}));
}

// Character controller --------------------------------------------------------------------------

TEST_F(MotionTest, CharacterWalksWithInputOnlyAndKeepsItsHeight) {
    SceneObject& driver = engine.createObject("driver");
    driver.setPosition({0, 0.5f, 0});
    auto& c = driver.addComponent<CharacterController>();
    c.walkSpeed = 2;

    step(30);
    EXPECT_EQ(driver.position(), (Vec3{0, 0.5f, 0}));
    EXPECT_FALSE(c.walking());

    engine.input().setKey(Key::W, true);
    step(60);
    expectNear(driver.position(), {0, 0.5f, 2});
    EXPECT_TRUE(c.walking());

    engine.input().setKey(Key::W, false);
    // No coasting: z stays at 2 from the moment the key is released.
    step(30);
    expectNear(driver.position(), {0, 0.5f, 2});
    EXPECT_FALSE(c.walking());

    c.inputEnabled = false;
    engine.input().setKey(Key::D, true);
    step(30);
    expectNear(driver.position(), {0, 0.5f, 2});
}

TEST_F(MotionTest, CharacterInputFollowsTheCameraHeadingAndTurnsToFaceIt) {
    SceneObject& cam = engine.createObject("cam");
    cam.setRotation(Quat::euler(40, 90, 0));  // looking down, along +x
    SceneObject& driver = engine.createObject("driver");
    auto& c = driver.addComponent<CharacterController>();
    c.camera = cam.ref();
    c.walkSpeed = 3;
    c.turnSpeed = 180;

    engine.input().setKey(Key::W, true);
    step(60);
    // The full 3 m shows that the camera's pitch is left out of the heading; 40 degrees of tilt
    // would otherwise shorten the walk or sink it. The zero z shows that the driver moves along
    // the heading at once, while the body is still turning.
    expectNear(driver.position(), {3, 0, 0});
    EXPECT_NEAR(driver.rotation().yawDegrees(), 90, 1e-2);
    engine.input().setKey(Key::W, false);

    engine.input().setAxis(GamepadAxis::LeftX, -0.05f);  // inside the dead zone
    step(30);
    expectNear(driver.position(), {3, 0, 0});
}

TEST_F(MotionTest, HeldKeysWalkAStraightLineOnScreenBehindTheWalkingCamera) {
    // The walking camera as the gameplay scene sets it up: its yaw held still.
    SceneObject& driver = engine.createObject("thirdperson");
    driver.setRotation(Quat::yaw(30));
    auto& c = driver.addComponent<CharacterController>();
    SceneObject& cam = engine.createObject("mycam");
    auto& follow = cam.addComponent<vr::vehicle::DrivingCamera>();
    follow.target = driver.ref();
    follow.distance = 4.5f;
    follow.height = 2.2f;
    follow.lookHeight = 1.3f;
    follow.lookAhead = 1.0f;
    follow.yawFollow = 0;
    c.camera = cam.ref();
    // Gives the camera a frame to take its place behind the driver before its yaw is first read.
    step();

    struct Case {
        const char* name;
        std::vector<Key> keys;
        Vec2 onScreen;  // the way the driver should go, camera right and forward
    };
    const std::vector<Case> cases = {{"right", {Key::D}, {1, 0}},
                                     {"towards the camera", {Key::S}, {0, -1}},
                                     {"left", {Key::A}, {-1, 0}},
                                     {"diagonal", {Key::W, Key::D}, {0.7071f, 0.7071f}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (Key key : k.keys) engine.input().setKey(key, true);
        const float yaw = cam.rotation().yawDegrees();
        for (int i = 0; i < 120; ++i) {
            const Vec3 before = driver.position();
            step();
            const Vec3 moved = (driver.position() - before).normalized();
            // Built from yaw alone, so the camera's downward tilt does not leak into the right and
            // forward parts.
            const Quat view = Quat::yaw(cam.rotation().yawDegrees());
            EXPECT_NEAR(dot(moved, view.right()), k.onScreen.x, 1e-3f);
            EXPECT_NEAR(dot(moved, view.forward()), k.onScreen.y, 1e-3f);
        }
        // The driver turns to face each new direction, and the camera must not swing round with
        // it.
        EXPECT_NEAR(cam.rotation().yawDegrees(), yaw, 1e-3f);
        for (Key key : k.keys) engine.input().setKey(key, false);
        // A frame without keys ends the held direction, so the next case takes its heading afresh
        // from the camera.
        step();
    }
}

TEST_F(MotionTest, HeldInputKeepsItsDirectionWhenTheCameraTurnsUntilLetGo) {
    SceneObject& cam = engine.createObject("cam");
    SceneObject& driver = engine.createObject("driver");
    auto& c = driver.addComponent<CharacterController>();
    c.camera = cam.ref();
    engine.input().setKey(Key::W, true);
    step(30);
    cam.setRotation(Quat::yaw(90));  // a cut while the key is held
    step(30);
    // The 30 frames after the cut still go along +z, giving one second of walking in a straight
    // line.
    expectNear(driver.position(), {0, 0, c.walkSpeed});
    engine.input().setKey(Key::W, false);
    // The controller has to see a frame with the key up. Without this step the press would look
    // unbroken and keep the old heading.
    step();
    engine.input().setKey(Key::W, true);
    step(60);
    expectNear(driver.position(), {c.walkSpeed, 0, c.walkSpeed});
}

TEST_F(MotionTest, CharacterAutopilotWalksToItsTargetOverridingInput) {
    SceneObject& driver = engine.createObject("driver");
    driver.setPosition({0, 1, 0});
    auto& c = driver.addComponent<CharacterController>();
    c.walkSpeed = 2.5f;
    c.autopilotTarget = Vec3{3, 7, 4};  // 5 m away; its height is not the driver's
    engine.input().setKey(Key::A, true);

    // 5 m at 2.5 m/s takes exactly 120 frames, so frame 119 must still be short of the target.
    step(119);
    EXPECT_FALSE(c.atAutopilotTarget());
    step();
    EXPECT_TRUE(c.atAutopilotTarget());
    EXPECT_EQ(driver.position(), (Vec3{3, 1, 4}));
    // The A key is still down and the target still set, so arriving must not hand control back to
    // the input.
    step(10);
    EXPECT_EQ(driver.position(), (Vec3{3, 1, 4}));
    EXPECT_FALSE(c.walking());
}

// Cut-scene -------------------------------------------------------------------------------------

class CutSceneTest : public MotionTest {
protected:
    // The body runs after the member initialisers below, so the cut scene already exists when its
    // keys are set.
    CutSceneTest() {
        cut.keys = {{0, {0, 0, 0}, Quat::yaw(0)},
                    {2, {2, 0, 4}, Quat::yaw(90)},
                    {4, {2, 2, 4}, Quat::yaw(90)}};
    }
    // Declaration order is initialisation order: the camera is created as a child of the scene,
    // and the cut scene is added to it. This also needs the engine to be usable during
    // construction, not only from SetUp.
    SceneObject& scene = dormant("timeline0");
    SceneObject& camera = engine.createObject("cam", &scene);
    CutScene& cut = scene.addComponent<CutScene>();
};

TEST_F(CutSceneTest, SamplesBetweenKeyframesAndClampsOutside) {
    struct Case {
        double t;
        Vec3 position;
        float yaw;
    };
    // Blending is linear within each pair of keys: t = 1.5 is three quarters of the way from key 0
    // to key 2, giving x 1.5, z 3 and yaw 67.5. Times before the first key or after the last
    // return that key.
    const std::vector<Case> cases = {{-1, {0, 0, 0}, 0}, {0, {0, 0, 0}, 0},  {1, {1, 0, 2}, 45},
                                     {1.5, {1.5f, 0, 3}, 67.5f}, {3, {2, 1, 4}, 90},
                                     {4, {2, 2, 4}, 90},  {9, {2, 2, 4}, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE("t = " + std::to_string(c.t));
        CameraKey k = cut.sample(c.t);
        expectNear(k.position, c.position);
        EXPECT_NEAR(k.rotation.yawDegrees(), c.yaw, 1e-2);
    }
    EXPECT_DOUBLE_EQ(cut.length(), 4);
}

TEST_F(CutSceneTest, PlaysWhenActivatedStopsAtItsEndAndRestartsFromZero) {
    step(10);
    EXPECT_FALSE(cut.isPlaying());
    camera.setPosition({9, 9, 9});

    scene.setActive(true);
    EXPECT_TRUE(cut.isPlaying());
    // No step has run yet, so activation itself must put the camera on the first key.
    expectNear(camera.position(), {0, 0, 0});
    step(60);
    EXPECT_DOUBLE_EQ(cut.time(), 1.0);
    expectNear(camera.position(), {1, 0, 2});
    EXPECT_NEAR(camera.rotation().yawDegrees(), 45, 1e-2);
    // 60 + 179 = 239 frames, one short of the 4 s end; the next step finishes it.
    step(179);
    EXPECT_TRUE(cut.isPlaying());
    step();
    EXPECT_FALSE(cut.isPlaying());
    EXPECT_DOUBLE_EQ(cut.time(), 4.0);
    expectNear(camera.position(), {2, 2, 4});
    step(60);
    EXPECT_DOUBLE_EQ(cut.time(), 4.0);
    expectNear(camera.position(), {2, 2, 4});

    scene.setActive(false);
    scene.setActive(true);
    EXPECT_TRUE(cut.isPlaying());
    EXPECT_DOUBLE_EQ(cut.time(), 0.0);
    expectNear(camera.position(), {0, 0, 0});
}

TEST_F(CutSceneTest, DeactivatingMidwayStopsIt) {
    scene.setActive(true);
    step(90);
    scene.setActive(false);
    step(60);
    EXPECT_FALSE(cut.isPlaying());
    // 90 frames are 1.5 s. Deactivating keeps the time and the camera where they were; the reset
    // to zero belongs to the next activation.
    EXPECT_DOUBLE_EQ(cut.time(), 1.5);
    expectNear(camera.position(), {1.5f, 0, 3});
}

TEST_F(CutSceneTest, LongerDurationHoldsTheLastKeyOnAnAuthoredCamera) {
    SceneObject& other = engine.createObject("drivercam");
    cut.cameraObject = other.ref();
    cut.duration = 6;
    scene.setActive(true);
    // At 5 s the last key, at 4 s, is past but the duration of 6 is not, so the scene still plays
    // and holds that pose.
    step(300);
    EXPECT_TRUE(cut.isPlaying());
    expectNear(other.position(), {2, 2, 4});
    // The child camera is left alone once another camera object is set.
    EXPECT_EQ(camera.position(), (Vec3{}));
    step(60);
    EXPECT_FALSE(cut.isPlaying());
    EXPECT_DOUBLE_EQ(cut.time(), 6.0);
}

TEST_F(CutSceneTest, OutOfOrderKeysAreReportedAndSorted) {
    LogCapture capture(log);
    // The key times now run 4, 2, 0. Activation reports this and sorts them, so one second in
    // gives the same pose as the ordered list.
    std::swap(cut.keys[0], cut.keys[2]);
    scene.setActive(true);
    EXPECT_TRUE(capture.contains("CutScene on timeline0: keyframes out of time order"));
    step(60);
    expectNear(camera.position(), {1, 0, 2});
}

}  // namespace
}  // namespace vr::motion
