/*
 * Drives the engine in fixed steps of a fiftieth of a second and checks trigger enters and leaves,
 * the motion of dynamic bodies, their stop at solids, and sphere casts. Helpers build zones and
 * bodies whose log components append lines to one shared event list, so a test compares that list,
 * order included, with the lines it expects. Changes made between steps show up in the list only
 * after the next step. Tests that loop over cases destroy their objects and run one more step
 * before the next case, since destruction waits for the frame's end.
 */
#include "engine/physics.hpp"

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "tests/engine/engine_fixture.hpp"

namespace vr::testing {
namespace {

using Events = std::vector<std::string>;

/// Records "<object> enter|leave <other object>:<other tag>".
struct TriggerLog : Component {
    // Borrowed, not owned: the list must outlive the component, because leaves can still be
    // written to it late in a test.
    std::vector<std::string>* out;
    explicit TriggerLog(std::vector<std::string>* o) : out(o) {}
    void onTriggerEnter(BoxVolume& other) override { record("enter", other); }
    void onTriggerLeave(BoxVolume& other) override { record("leave", other); }
    void record(const char* op, BoxVolume& other) {
        // The reporting object comes first, so one meeting gives two different lines when both
        // sides carry a log, such as "finish enter van:Player" and "van enter finish:Finish".
        out->push_back(object().name() + " " + op + " " + other.object().name() + ":" +
                       other.object().tag());
    }
};

class PhysicsTest : public EngineTest {
protected:
    static constexpr Ticks kStep = kTicksPerSecond / 50;  // one fixed step per frame

    void fixedSteps(int n = 1) { step(n, kStep); }

    // With trigger false the box is a solid, which stops dynamic bodies; with true it only reports
    // overlaps. The size is the full edge length, so a 2 m box reaches 1 m from its centre.
    BoxVolume& box(SceneObject& o, Vec3 size, bool trigger) {
        auto& v = o.addComponent<BoxVolume>();
        v.size = size;
        v.isTrigger = trigger;
        return v;
    }

    // The parent matters when the zone has to ride on a body: a zone under a body counts as part
    // of it and does not report it.
    SceneObject& zone(std::string name, Vec3 at, Vec3 size = {2, 2, 2}, std::string tag = "Zone",
                      SceneObject* parent = nullptr) {
        SceneObject& o = engine.createObject(std::move(name), parent);
        o.setTag(std::move(tag));
        o.setPosition(at);
        box(o, size, true);
        o.addComponent<TriggerLog>(&ev);
        return o;
    }

    // Kinematic by default, so the body goes only where a test places it and solids do not push
    // it. Pass false to have its velocity and solids move it.
    SceneObject& body(std::string name, Vec3 at, Vec3 size = {1, 1, 1}, bool kinematic = true,
                      std::string tag = "Player") {
        SceneObject& o = engine.createObject(std::move(name));
        o.setTag(std::move(tag));
        o.setPosition(at);
        o.addComponent<Body>().isKinematic = kinematic;
        box(o, size, false);
        o.addComponent<TriggerLog>(&ev);
        return o;
    }
};

// The zone reaches 2 m from its centre along x and the van 0.5 m, so they overlap up to 2.5 m
// between centres: at x = 1 the van is still in, at 10 it is out. The extra steps after each move
// would reveal a repeated enter or leave.
TEST_F(PhysicsTest, KinematicBodyPlacedThroughAZoneEntersOnceAndLeavesOnce) {
    auto tracePath = std::filesystem::path(::testing::TempDir()) / "physics_trigger_trace.jsonl";
    ASSERT_TRUE(engine.trace().open(tracePath.string()));
    zone("finish", {0, 0, 0}, {4, 2, 4}, "Finish");
    SceneObject& van = body("van", {-10, 0, 0});
    fixedSteps(2);
    EXPECT_TRUE(ev.empty());

    van.setPosition({0, 0, 0});
    fixedSteps(3);
    van.setPosition({1, 0, 0});  // still inside
    fixedSteps(2);
    EXPECT_EQ(ev, (Events{"finish enter van:Player", "van enter finish:Finish"}));

    ev.clear();
    van.setPosition({10, 0, 0});
    fixedSteps(3);
    EXPECT_EQ(ev, (Events{"finish leave van:Player", "van leave finish:Finish"}));

    // The trace is closed before it is read back, so that buffered lines are in the file.
    engine.trace().close();
    std::ifstream in(tracePath);
    Events lines;
    // Keeps only trigger records and cuts off whatever precedes the "ev" key, so the comparison
    // does not depend on those leading fields. A meeting makes one record here, though two
    // handlers hear of it.
    for (std::string line; std::getline(in, line);)
        if (line.find("\"ev\":\"trigger\"") != std::string::npos)
            lines.push_back(line.substr(line.find("\"ev\"")));
    EXPECT_EQ(lines, (Events{R"("ev":"trigger","op":"enter","zone":"finish","other":"van"})",
                             R"("ev":"trigger","op":"leave","zone":"finish","other":"van"})"}));
}

// The van has no volume of its own; its body gathers the child's. The expected order is the zone,
// then the object holding the volume, then the object holding the body.
TEST_F(PhysicsTest, VolumeOnAChildTellsItsOwnObjectAndItsBody) {
    for (bool childIsTrigger : {false, true}) {
        SCOPED_TRACE(childIsTrigger ? "trigger child" : "solid child");
        ev.clear();
        SceneObject& z = zone("zone", {50, 0, 0}, {2, 2, 2}, "Pick_point1");
        SceneObject& van = engine.createObject("van");
        van.setTag("Player");
        van.addComponent<Body>().isKinematic = true;
        van.addComponent<TriggerLog>(&ev);
        SceneObject& part = engine.createObject("part", &van);
        part.setTag("Part");
        part.setLocalPosition({3, 0, 0});
        box(part, {1, 1, 1}, childIsTrigger);
        part.addComponent<TriggerLog>(&ev);

        // Puts the part at 47 + 3 = 50, the zone's centre, while the van's origin stays 2 m short
        // of the zone's near side at 49.
        van.setPosition({47, 0, 0});  // the part, not the van's origin, reaches the zone
        fixedSteps();
        EXPECT_EQ(ev, (Events{"zone enter part:Part", "part enter zone:Pick_point1",
                              "van enter zone:Pick_point1"}));
        engine.destroy(z);
        engine.destroy(van);
        fixedSteps();
    }
}

// Volumes that belong to the same body never pair up, neither zone with solid nor zone with zone.
// The door zone spans z -0.5 to 0.5 and the seat 0 to 1, so without that rule they would report
// each other as well as the van.
TEST_F(PhysicsTest, ZoneRidingOnABodyIgnoresThatBodyButSeesOthers) {
    SceneObject& van = body("van", {0, 0, 0}, {2, 2, 5});
    zone("doorzone", {0, 0, 0}, {1, 1, 1}, "Zone", &van);  // inside the van's own box
    zone("seat", {0, 0, 0.5f}, {1, 1, 1}, "Zone", &van);   // overlaps the door zone too
    fixedSteps(2);
    EXPECT_TRUE(ev.empty());

    SceneObject& walker = body("Charactr3", {10, 0, 0}, {0.5f, 1, 0.5f}, true, "enter");
    // The walker covers z -0.65 to -0.15, which reaches the door zone but stops short of the seat
    // at z 0, so just one zone may report it.
    walker.setPosition({0.2f, 0, -0.4f});
    fixedSteps();
    EXPECT_EQ(ev, (Events{"doorzone enter Charactr3:enter", "Charactr3 enter doorzone:Zone"}));
}

// Nothing changes place here. The pair ends because the zone now belongs to the van's own body,
// and unlike a volume switched off, this ending is reported as a leave to both sides.
TEST_F(PhysicsTest, ZoneMovedUnderABodyStopsSeeingIt) {
    SceneObject& z = zone("seat", {0, 0, 0});
    SceneObject& van = body("van", {0, 0, 0});
    fixedSteps();
    ev.clear();
    z.setParent(&van, true);
    fixedSteps();
    EXPECT_EQ(ev, (Events{"seat leave van:Player", "van leave seat:Zone"}));
}

// Both volumes are triggers, so the pair could be found from either side. It must still be
// reported once to each object, and the second step must not repeat it.
TEST_F(PhysicsTest, TwoTriggersOnTwoBodiesMeetOnce) {
    SceneObject& a = body("a", {0, 0, 0});
    SceneObject& b = body("b", {5, 0, 0});
    a.getComponent<BoxVolume>()->isTrigger = true;
    b.getComponent<BoxVolume>()->isTrigger = true;
    b.setPosition({0.5f, 0, 0});
    fixedSteps(2);
    EXPECT_EQ(ev, (Events{"a enter b:Player", "b enter a:Player"}));
}

// One row of the overlap table: the zone stands at the origin with the given size and rotation,
// the body is unrotated, and enters is the expected outcome.
struct Placement {
    const char* name;
    Vec3 zoneSize;
    Quat zoneRotation;
    Vec3 bodyAt;
    Vec3 bodySize;
    bool enters;
};

TEST_F(PhysicsTest, OrientedBoxesOverlapExactly) {
    const Quat pitched = Quat::angleAxis(45, {1, 0, 0});
    // In the first two rows distance counts along the zone's turned axis, whose face is 2 m out.
    // The body reaches 0.25 * sqrt(2) = 0.35 m that way: at 1.2 its centre is 1.70 m out and its
    // near corner 1.34, inside; at 1.8 they are 2.55 and 2.19, outside, though still within the
    // zone's axis-aligned bounds of 2.83. "Touching the top" has 1 + 0.5 = 1.5 m between centres,
    // so exact contact counts as overlap.
    const Placement cases[] = {
        {"turned zone, inside",
         {4, 2, 4},
         Quat::yaw(45),
         {1.2f, 0, 1.2f},
         {0.5f, 0.5f, 0.5f},
         true},
        {"turned zone, in its bounds only",
         {4, 2, 4},
         Quat::yaw(45),
         {1.8f, 0, 1.8f},
         {0.5f, 0.5f, 0.5f},
         false},
        {"above the zone", {4, 2, 4}, Quat{}, {0, 2.2f, 0}, {1, 1, 1}, false},
        {"touching the top", {4, 2, 4}, Quat{}, {0, 1.5f, 0}, {1, 1, 1}, true},
        {"pitched plate, on it", {10, 1, 10}, pitched, pitched.rotate({0, 0, 3}), {1, 1, 1}, true},
        {"pitched plate, off its face",
         {10, 1, 10},
         pitched,
         pitched.rotate({0, 3, 0}),
         {1, 1, 1},
         false},
        {"huge zone, far from its centre",
         {3000, 10, 3000},
         Quat::yaw(10),
         {1000, 0, -800},
         {1, 1, 1},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ev.clear();
        SceneObject& z = zone("zone", {0, 0, 0}, c.zoneSize);
        z.setRotation(c.zoneRotation);
        SceneObject& b = body("van", c.bodyAt, c.bodySize);
        fixedSteps();
        EXPECT_EQ(!ev.empty(), c.enters);
        engine.destroy(z);
        engine.destroy(b);
        fixedSteps();
    }
}

// Switching off or destroying either side drops the pair without a leave, at once and also later,
// when the survivor moves away.
TEST_F(PhysicsTest, SwitchedOffVolumesGoSilentWithoutALeave) {
    struct Case {
        const char* name;
        void (*act)(Engine&, SceneObject& zone, SceneObject& van);
    };
    const Case cases[] = {
        {"zone volume disabled",
         [](Engine&, SceneObject& z, SceneObject&) {
             z.getComponent<BoxVolume>()->setEnabled(false);
         }},
        {"body volume disabled",
         [](Engine&, SceneObject&, SceneObject& v) {
             v.getComponent<BoxVolume>()->setEnabled(false);
         }},
        {"zone deactivated", [](Engine&, SceneObject& z, SceneObject&) { z.setActive(false); }},
        {"body deactivated", [](Engine&, SceneObject&, SceneObject& v) { v.setActive(false); }},
        {"zone destroyed", [](Engine& e, SceneObject& z, SceneObject&) { e.destroy(z); }},
        {"body destroyed", [](Engine& e, SceneObject&, SceneObject& v) { e.destroy(v); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& z = zone("zone", {0, 0, 0});
        SceneObject& van = body("van", {0, 0, 0});
        // Some cases destroy one of the objects, so later code goes through refs, which give null
        // once the object is gone, instead of the plain references.
        Ref<SceneObject> zoneRef = z.ref(), vanRef = van.ref();
        fixedSteps();
        // Confirms that the pair existed, one line from each side, before it is broken; otherwise
        // the silence checked below would prove nothing.
        ASSERT_EQ(ev.size(), 2u);
        ev.clear();
        c.act(engine, z, van);
        fixedSteps();
        // Moves a surviving van out of the zone, which would bring out a late leave if the pair
        // were still remembered.
        if (auto* v = vanRef.get()) v->setPosition({20, 0, 0});
        fixedSteps(2);
        // The message is evaluated only when the check fails, that is when the list has an entry,
        // so front() is never called on an empty list.
        EXPECT_TRUE(ev.empty()) << ev.front();
        for (auto* o : {zoneRef.get(), vanRef.get()})
            if (o) engine.destroy(*o);
        fixedSteps();
    }
}

// No step runs while the zone is off, yet the old pair must be forgotten. A check of only the
// state at each step would see no change and report nothing.
TEST_F(PhysicsTest, ZoneSwitchedOffAndOnBetweenStepsEntersAfresh) {
    SceneObject& z = zone("zone", {0, 0, 0});
    body("van", {0, 0, 0});
    fixedSteps();
    ev.clear();
    z.setActive(false);
    z.setActive(true);
    fixedSteps();
    EXPECT_EQ(ev, (Events{"zone enter van:Player", "van enter zone:Zone"}));
}

TEST_F(PhysicsTest, DynamicBodyMovedByItsVelocityEntersAndLeaves) {
    zone("zone", {0, 0, 0});
    SceneObject& ball = body("ball", {-5, 0, 0}, {1, 1, 1}, false);
    ball.getComponent<Body>()->velocity = {10, 0, 0};  // 0.2 m a step
    std::vector<int> at;
    for (int i = 1; i <= 40; ++i) {
        fixedSteps();
        // Stores the step number once, though an enter or leave adds two lines. Both crossings
        // fall half a step away from a step's end, so float rounding cannot shift the numbers.
        if (!ev.empty()) at.push_back(i);
        ev.clear();
    }
    // Its front reaches -1 m after 17.5 steps; its back passes +1 m after 32.5.
    EXPECT_EQ(at, (std::vector<int>{18, 33}));
}

// Each step divides the velocity by 1 + drag * dt = 1 + 5.5 * 0.02 = 1.11 and then moves the body
// with the result. The first step therefore covers 9.009 * 0.02 = 0.180 m; moving before damping
// would give 0.2.
TEST_F(PhysicsTest, DragDampsTheVelocityBeforeItMovesTheBody) {
    SceneObject& o = engine.createObject("o");
    auto& b = o.addComponent<Body>();
    b.drag = 5.5f;
    b.velocity = {10, 0, 0};
    SceneObject& k = engine.createObject("k");
    auto& kin = k.addComponent<Body>();
    kin.isKinematic = true;
    kin.drag = 5.5f;
    kin.velocity = {10, 0, 0};

    const float speed[] = {9.009009f, 8.116224f, 7.311914f};  // 10 / 1.11^n
    const float x[] = {0.1801802f, 0.3425047f, 0.4887430f};
    for (int i = 0; i < 3; ++i) {
        fixedSteps();
        EXPECT_NEAR(b.velocity.x, speed[i], 1e-5f) << "step " << i + 1;
        EXPECT_NEAR(o.position().x, x[i], 1e-6f) << "step " << i + 1;
    }
    // After the third step the previous position is where the second step ended.
    EXPECT_NEAR(b.previousPosition().x, x[1], 1e-6f);
    EXPECT_EQ(kin.velocity, (Vec3{10, 0, 0}));  // kinematic: neither damped nor moved
    EXPECT_EQ(k.position(), (Vec3{}));
}

// A quarter turn a second is 1.8 degrees a step, so 50 steps make 90 and the previous rotation is
// one step behind, at 88.2. Angular drag is zeroed to keep the rate constant.
TEST_F(PhysicsTest, AngularVelocityTurnsTheBodyAboutY) {
    SceneObject& o = engine.createObject("o");
    auto& b = o.addComponent<Body>();
    b.angularDrag = 0;
    b.angularVelocity = {0, kPi / 2, 0};  // a quarter turn a second
    fixedSteps(50);
    EXPECT_NEAR(o.rotation().yawDegrees(), 90.0f, 1e-2f);
    EXPECT_LT(angleBetween(b.previousRotation(), Quat::yaw(88.2f)), 1e-2f);
}

struct WallCase {
    float speed;      // m/s towards the wall, along +x
    float thickness;  // m
    float bodySize;   // m
};

TEST_F(PhysicsTest, SolidStopsADynamicBodyWhichSlidesAlongIt) {
    // The fast rows guard against tunnelling: at 60 m/s a body moves 1.2 m a step, while body and
    // wall together are only 0.35 m thick, so a test of end positions alone could miss the wall.
    const WallCase cases[] = {{10, 1, 1}, {30, 0.1f, 0.5f}, {30, 0.1f, 2}, {60, 0.05f, 0.3f},
                              {6, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.speed << " m/s, wall " << c.thickness << " m, body "
                                          << c.bodySize << " m");
        SceneObject& wall = engine.createObject("wall");
        // Offsetting by half the thickness keeps the near face at x = 5 in each case, so the
        // checks below need no thickness.
        wall.setPosition({5 + c.thickness / 2, 0, 0});
        box(wall, {c.thickness, 4, 200}, false);
        zone("zone", {4, 0, 0});  // triggers do not stop anything
        SceneObject& floor = engine.createObject("floor");
        floor.setPosition({0, -1, 0});
        // The body starts sunk into the floor, and the z speed expected below has no share for
        // floor friction, so this contact must neither stop nor slow the slide.
        box(floor, {400, 1.2f, 400}, false);  // its top is 0.1 m above the body's base
        SceneObject& o = body("ball", {0, 0, 0}, {c.bodySize, 1, c.bodySize}, false);
        auto& b = *o.getComponent<Body>();
        const float along = 12;
        b.velocity = {c.speed, 0, along};
        fixedSteps(50);  // 1 s
        // Together the two bounds hold the body's front to within 1 mm of the wall's face: it
        // neither sinks in nor is pushed clear.
        EXPECT_LE(o.position().x + c.bodySize / 2, 5.0f + 1e-3f);
        EXPECT_GT(o.position().x + c.bodySize / 2, 5.0f - 1e-3f);
        EXPECT_EQ(b.velocity.x, 0.0f);
        // Slid along the wall, friction taking a share of the speed the wall stopped.
        const float left = std::max(0.0f, along - PhysicsWorld::kSlideFriction * c.speed);
        EXPECT_NEAR(b.velocity.z, left, 1e-4f);
        // The body moves at the full 12 m/s until contact and at the reduced speed after it, so
        // the distance covered in one second lies between the two. In the first case contact comes
        // after 4.5 m, at 0.45 s.
        EXPECT_GE(o.position().z, left - 1e-3f);
        EXPECT_LE(o.position().z, along + 1e-3f);
        EXPECT_EQ(b.contactNormal(), Vec3{});  // resting against it takes nothing more
        engine.destroy(wall);
        engine.destroy(floor);
        engine.destroy(o);
        engine.destroy(*engine.findAny("zone"));
        fixedSteps();
    }
}

TEST_F(PhysicsTest, TurnedSolidPushesOutAlongItsFace) {
    SceneObject& wall = engine.createObject("wall");
    wall.setPosition({6, 0, 0});
    wall.setRotation(Quat::yaw(30));
    box(wall, {1, 4, 40}, false);
    SceneObject& o = body("van", {0, 0, 0}, {2, 1.5f, 2}, false);
    o.getComponent<Body>()->velocity = {30, 0, 0};
    fixedSteps(50);
    Vec3 normal = Quat::yaw(30).right();  // the wall's face normal, pointing away from the van
    // The centre lies on the negative side of the normal and the near face is at -0.5 along it, so
    // adding 0.5 gives the signed distance from that face, negative outside the wall.
    float gap = dot(o.position() - wall.position(), normal) + 0.5f;  // centre to the near face
    // The van's box reaches sqrt(2) * cos(15 deg) = 1.366 m along the normal.
    EXPECT_NEAR(gap, -1.366f, 2e-3f);
    // Bounded on one side only: speed into the wall must be gone, while speed along it or away
    // from it is allowed.
    EXPECT_LT(dot(o.getComponent<Body>()->velocity, normal), 1e-4f);
}

// Casts: a wall 1 m thick whose near face is at x = 5, a zone before it and a turned wall
// beyond; the sphere (or ray) starts at the origin.
TEST_F(PhysicsTest, CastMeetsTheFirstSolidFaceAndSkipsZonesAndIgnoredObjects) {
    SceneObject& wall = engine.createObject("wall");
    wall.setPosition({5.5f, 0, 0});
    box(wall, {1, 4, 6}, false);
    SceneObject& brick = engine.createObject("brick", &wall);  // below the wall
    // In the world the brick covers x 4 to 5 and z 1.5 to 2.5, right against the wall's near face,
    // so a slanting ray can meet the child before its parent.
    brick.setLocalPosition({-1, 0, 2});
    box(brick, {1, 1, 1}, false);
    zone("zone", {2, 0, 0}, {1, 4, 4});
    SceneObject& far = engine.createObject("far");
    far.setPose({12, 0, 0}, Quat::yaw(45));
    box(far, {1, 4, 1}, false);
    SceneObject& rolling = body("rolling", {0, 0, -6}, {1, 1, 1}, false);  // a dynamic body
    fixedSteps();

    // A radius of 0 makes the cast a ray. An empty normal means the normal is not checked, as for
    // the turned box, which the ray meets on an edge where two faces join.
    struct Case {
        const char* name;
        Vec3 to;
        float radius;
        std::vector<const SceneObject*> ignore;
        const SceneObject* hits;  // nullptr: nothing
        float distance;
        Vec3 normal;
    };
    // Half the diagonal of a 1 m square is 0.707 m, so the corner facing the start is at x =
    // 11.293.
    const float corner = 12 - std::sqrt(0.5f);  // the turned box's near corner
    const std::vector<Case> cases = {
        {"ray into the face", {10, 0, 0}, 0, {}, &wall, 5, {-1, 0, 0}},
        {"sphere stops its radius short", {10, 0, 0}, 0.3f, {}, &wall, 4.7f, {-1, 0, 0}},
        {"short of the wall", {4, 0, 0}, 0.3f, {}, nullptr, 0, {}},
        {"the child first, then the wall", {10, 0, 4}, 0, {}, &brick, 0.4f * std::sqrt(116.0f),
         {-1, 0, 0}},
        {"wall ignored: the turned box beyond", {20, 0, 0}, 0, {&wall}, &far, corner, {}},
        {"past the side", {10, 0, 10}, 0.3f, {}, nullptr, 0, {}},
        {"over the top", {10, 2.5f, 0}, 0, {}, nullptr, 0, {}},
        {"a dynamic body's box", {0, 0, -10}, 0, {}, &rolling, 5.5f, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lowering the wall by 2.5 m puts its top at y = -0.5, below the whole ray. At its usual
        // height the top is at y = 2 and the ray, at y = 1.25 when it reaches x = 5, would hit.
        if (std::string(c.name) == "over the top") wall.setPosition({5.5f, -2.5f, 0});
        fixedSteps();
        auto hit = engine.world<PhysicsWorld>().sphereCast({}, c.to, c.radius, c.ignore);
        // Put back before the checks, because the no-hit branch continues with the next case and
        // would skip a later reset.
        wall.setPosition({5.5f, 0, 0});
        if (!c.hits) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(&hit->volume->object(), c.hits);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        // The reported point is the sphere's centre at contact, not the spot touched on the
        // surface: with radius 0.3 it is at x = 4.7 for a face at 5.
        EXPECT_NEAR(distance(hit->point, c.to.normalized() * c.distance), 0, 1e-4f);
        if (c.normal != Vec3{}) {
            EXPECT_NEAR(dot(hit->normal, c.normal), 1, 1e-5f);
        }
    }

    // Starting inside a solid hits at once; a degenerate cast is not an error.
    fixedSteps();
    auto inside = engine.world<PhysicsWorld>().sphereCast({5.5f, 0, 0}, {8, 0, 0}, 0.1f);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->distance, 0.0f);
    EXPECT_EQ(inside->point, (Vec3{5.5f, 0, 0}));
    // A start that is not a number and a cast of zero length both give no hit. The second starts
    // at the origin, outside the solids, so the rule for starting inside one does not apply.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(engine.world<PhysicsWorld>().sphereCast({nan, 0, 0}, {8, 0, 0}, 0.1f));
    EXPECT_FALSE(engine.world<PhysicsWorld>().sphereCast({}, {}, 0.1f));
}

/// A zone handler doing what the game's zones do: switch itself off, hide or drop the visitor.
struct Meddler : Component {
    enum class Act { DisableOwnVolume, DeactivateOther, DestroyOtherAndGrow, DestroySelf };
    Act act;
    std::vector<std::string>* out;
    Meddler(Act a, std::vector<std::string>* o) : act(a), out(o) {}
    void onTriggerEnter(BoxVolume& other) override {
        // Logged before acting, since the action may switch off or destroy one of the two objects.
        out->push_back(object().name() + " meddles with " + other.object().name());
        switch (act) {
            case Act::DisableOwnVolume:
                object().getComponent<BoxVolume>()->setEnabled(false);
                break;
            case Act::DeactivateOther:
                other.object().setActive(false);
                break;
            case Act::DestroyOtherAndGrow:
                engine().destroy(other.object());
                // Adds a volume to the zone while enters are still being delivered, so delivery
                // must not rely on component or volume storage staying put.
                object().addComponent<BoxVolume>().isTrigger = true;
                break;
            case Act::DestroySelf:
                engine().destroy(object());
                break;
        }
    }
};

// State is looked at again before a delivery: a disabled zone volume drops the second pair for
// both sides, and a deactivated visitor does not hear its own enter. Handlers on the zone still
// finish the pair being delivered, and objects marked for destruction keep hearing until the frame
// ends.
TEST_F(PhysicsTest, HandlersMaySwitchOffOrDestroyDuringDelivery) {
    using Act = Meddler::Act;
    struct Case {
        Act act;
        Events expected;  // two bodies enter in the same step
    };
    const Case cases[] = {
        // Disabling its volume keeps the zone from reporting the second arrival.
        {Act::DisableOwnVolume,
         {"zone meddles with a", "zone enter a:Player", "a enter zone:Zone"}},
        {Act::DeactivateOther,
         {"zone meddles with a", "zone enter a:Player", "zone meddles with b",
          "zone enter b:Player"}},
        {Act::DestroyOtherAndGrow,
         {"zone meddles with a", "zone enter a:Player", "a enter zone:Zone", "zone meddles with b",
          "zone enter b:Player", "b enter zone:Zone"}},
        // Destruction waits for the frame's end, so the zone still hears both.
        {Act::DestroySelf,
         {"zone meddles with a", "zone enter a:Player", "a enter zone:Zone", "zone meddles with b",
          "zone enter b:Player", "b enter zone:Zone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.act));
        ev.clear();
        SceneObject& z = engine.createObject("zone");
        z.setTag("Zone");
        box(z, {2, 2, 2}, true);
        // Added before the log so that it runs first; the "zone enter" line after it then shows
        // that the zone's remaining handlers still run after the meddling.
        z.addComponent<Meddler>(c.act, &ev);
        z.addComponent<TriggerLog>(&ev);
        const Ref<SceneObject> refs[] = {z.ref(), body("a", {0, 0, 0}).ref(),
                                         body("b", {0.5f, 0, 0}).ref()};
        fixedSteps();
        EXPECT_EQ(ev, c.expected);
        ev.clear();
        // Moves out whichever bodies still exist; a pair kept by mistake would now give a leave.
        for (auto& r : {refs[1], refs[2]})
            if (auto* o = r.get()) o->setPosition({30, 0, 0});
        fixedSteps(2);
        EXPECT_TRUE(ev.empty()) << ev.front();
        for (auto& r : refs)
            if (auto* o = r.get()) engine.destroy(*o);
        fixedSteps();
    }
}

// The van outlives the scene change while the first zone goes with its scene. The van must hear no
// leave for it, only the enter for the second zone, which is created at the origin where the van
// stands.
TEST_F(PhysicsTest, SceneUnloadDropsPairsWithoutLeaves) {
    engine.registerScene(0, "first", [](Engine& e) {
        SceneObject& z = e.createObject("zone1");
        // This zone has no log, so only the van's line is expected for the first scene.
        z.addComponent<BoxVolume>().isTrigger = true;
    });
    engine.registerScene(1, "second", [this](Engine& e) {
        SceneObject& z = e.createObject("zone2");
        z.addComponent<BoxVolume>().isTrigger = true;
        z.addComponent<TriggerLog>(&ev);
    });
    SceneObject& van = body("van", {0, 0, 0});
    engine.keepAlive(van);
    engine.loadScene(0);
    fixedSteps(2);
    EXPECT_EQ(ev, (Events{"van enter zone1:Untagged"}));

    ev.clear();
    engine.loadScene(1);
    fixedSteps(2);
    EXPECT_EQ(ev, (Events{"zone2 enter van:Player", "van enter zone2:Untagged"}));
}

// The ball has 4.5 m to go at 8 m/s, so it hits in the 29th step, and the remaining steps of the
// loop check that leaning on the wall is not counted again.
TEST_F(PhysicsTest, AHitOnASolidReportsTheSpeedLostIntoItForOneStep) {
    SceneObject& wall = engine.createObject("wall");
    wall.setPosition({5.5f, 0, 0});
    box(wall, {1, 4, 20}, false);
    SceneObject& floor = engine.createObject("floor");
    floor.setPosition({0, -1, 0});
    box(floor, {400, 1.2f, 400}, false);  // ground under the body is no hit
    SceneObject& o = body("ball", {0, 0, 0}, {1, 1, 1}, false);
    auto& b = *o.getComponent<Body>();
    b.velocity = {8, 0, 3};  // hits at an angle: only the part into the wall counts
    std::vector<float> hits;
    for (int i = 0; i < 50; ++i) {
        fixedSteps();
        if (b.impactSpeed() > 0) hits.push_back(b.impactSpeed());
    }
    ASSERT_EQ(hits.size(), 1u) << "resting against the wall is no new hit";
    // The speed lost along the normal is 8, not the full speed of sqrt(73) = 8.54, which would
    // include the sliding part.
    EXPECT_NEAR(hits[0], 8.0f, 1e-4f);
    b.velocity = {2, 0, 0};  // pushed into it again
    fixedSteps();
    EXPECT_NEAR(b.impactSpeed(), 2.0f, 1e-4f);
    // With no new push the value falls back to zero a step later, so code that wants the impact
    // has to read it in the step of the hit.
    fixedSteps();
    EXPECT_EQ(b.impactSpeed(), 0.0f);
}

}  // namespace
}  // namespace vr::testing
