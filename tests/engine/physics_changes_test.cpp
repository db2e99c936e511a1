// A step re-poses only what moved, so each way a volume's place can change between two steps
// must reach it: its object or one above it moved, re-parented or rescaled, a body coming or
// going, a body turning kinematic, and a resting body meeting a zone or a solid that came to it.
#include <functional>

#include "engine/physics.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr::testing {
namespace {

using Events = std::vector<std::string>;

struct EnterLog : Component {
    Events* out;
    explicit EnterLog(Events* o) : out(o) {}
    void onTriggerEnter(BoxVolume& other) override { out->push_back("enter " + other.object().name()); }
    void onTriggerLeave(BoxVolume& other) override { out->push_back("leave " + other.object().name()); }
};

class PhysicsChangesTest : public EngineTest {
protected:
    static constexpr Ticks kStep = kTicksPerSecond / 50;
    void fixedSteps(int n = 1) { step(n, kStep); }

    SceneObject& zone(Vec3 at, SceneObject* parent = nullptr) {
        SceneObject& o = engine.createObject("zone", parent);
        o.setPosition(at);
        auto& v = o.addComponent<BoxVolume>();
        v.isTrigger = true;
        v.size = {2, 2, 2};
        o.addComponent<EnterLog>(&ev);
        return o;
    }
    SceneObject& van(Vec3 at, bool kinematic, SceneObject* parent = nullptr) {
        SceneObject& o = engine.createObject("van", parent);
        o.setPosition(at);
        o.addComponent<Body>().isKinematic = kinematic;
        o.addComponent<BoxVolume>();
        return o;
    }
};

TEST_F(PhysicsChangesTest, AZoneSeesEveryWayABodyComesToIt) {
    struct Case {
        const char* name;
        // Builds the scene (the van 10 m off the zone at x 0), then, after a few steps, brings
        // the van into the zone in one way.
        std::function<void()> build, bring;
    };
    SceneObject* moved = nullptr;
    const std::vector<Case> cases = {
        {"a dynamic body at rest, placed by hand",
         [&] { moved = &van({10, 0, 0}, false); },
         [&] { moved->setPosition({0, 0, 0}); }},
        {"a parent of a kinematic body moved",
         [&] {
             moved = &engine.createObject("carrier");
             van({0, 0, 0}, true, moved);
             moved->setPosition({10, 0, 0});
         },
         [&] { moved->setPosition({0, 0, 0}); }},
        {"a parent of a resting dynamic body turned",
         [&] {
             moved = &engine.createObject("turntable");
             moved->setPosition({5, 0, 0});
             SceneObject& v = van({0, 0, 0}, false, moved);
             v.setLocalPosition({5, 0, 0});
         },
         [&] { moved->setRotation(Quat::yaw(180)); }},
        {"re-parented under an object at the zone",
         [&] {
             moved = &van({10, 0, 0}, true);
             engine.createObject("anchor").setPosition({-10, 0, 0});
         },
         [&] { moved->setParent(engine.findAny("anchor")); }},
        {"a parent scaled",
         [&] {
             moved = &engine.createObject("scaler");
             SceneObject& v = van({0, 0, 0}, true, moved);
             v.setLocalPosition({1, 0, 0});
             moved->setPosition({-10, 0, 0});
         },
         [&] { moved->setLocalScale({10, 1, 1}); }},
        {"a resting body under a zone that is moved onto it",
         [&] {
             van({10, 0, 0}, false);
             moved = engine.findAny("zone");
         },
         [&] { moved->setPosition({10, 0, 0}); }},
        {"a volume added to a resting body, reaching the zone",
         [&] { moved = &van({2.5f, 0, 0}, false); },
         [&] { moved->addComponent<BoxVolume>().size = {4, 1, 1}; }},
        {"a body given to a volume resting in the zone",
         [&] {
             moved = &engine.createObject("crate");
             moved->addComponent<BoxVolume>();
         },
         [&] { moved->addComponent<Body>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ev.clear();
        zone({0, 0, 0});
        c.build();
        fixedSteps(3);
        EXPECT_EQ(ev, Events{});
        c.bring();
        fixedSteps();
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev.front().substr(0, 5), "enter");
        for (auto& o : engine.roots()) engine.destroy(*o);
        fixedSteps();
    }
}

// A moving van keeps the zones listed in its grid cells and a box moved without turning is
// only shifted; neither shortcut may hide a zone that comes to its cells or a turn.
TEST_F(PhysicsChangesTest, AMovingBodySeesAZoneMadeInItsCellsAndItsTurnedShape) {
    SceneObject& v = van({0.5f, 0, 0.5f}, true);
    for (int i = 0; i < 3; ++i) {
        v.setPosition({0.5f + 0.1f * static_cast<float>(i), 0, 0.5f});
        fixedSteps();
    }
    zone({3, 0, 0.5f});  // the same 8 m cell, 1.3 m ahead of the van's front
    int enteredAt = 0;
    for (int i = 3; i < 20 && !enteredAt; ++i) {
        v.setPosition({0.5f + 0.1f * static_cast<float>(i), 0, 0.5f});
        fixedSteps();
        if (!ev.empty()) enteredAt = i;
    }
    // Front at x + 0.5 meets the zone's side at 2 m when x reaches 1.5.
    EXPECT_EQ(enteredAt, 10);
    EXPECT_EQ(ev, (Events{"enter van"}));

    // A long thin box beside a zone: turned a quarter, then moved along, it reaches in.
    ev.clear();
    SceneObject& pole = engine.createObject("pole");
    pole.setPosition({-20, 0, 0});
    pole.addComponent<Body>().isKinematic = true;
    pole.addComponent<BoxVolume>().size = {0.2f, 1, 6};
    SceneObject& far = zone({-20, 0, 0});
    far.setPosition({-17, 0, 0});  // 2 m clear of the pole's side
    fixedSteps();
    pole.setPosition({-19.9f, 0, 0});
    fixedSteps();
    EXPECT_EQ(ev, Events{});
    pole.setRotation(Quat::yaw(90));  // now 6 m along x: its end at -16.9
    fixedSteps();
    pole.setPosition({-19.8f, 0, 0});
    fixedSteps();
    EXPECT_EQ(ev, (Events{"enter pole"}));
}

TEST_F(PhysicsChangesTest, AVolumeLeftInAZoneStaysInUntilItOrTheZoneGoes) {
    SceneObject& z = zone({0, 0, 0});
    SceneObject& v = van({0, 0, 0}, false);
    fixedSteps(3);
    EXPECT_EQ(ev, (Events{"enter van"}));
    fixedSteps(5);  // at rest: no leave, no second enter
    EXPECT_EQ(ev, (Events{"enter van"}));
    z.getComponent<BoxVolume>()->setEnabled(false);
    z.getComponent<BoxVolume>()->setEnabled(true);
    fixedSteps();
    EXPECT_EQ(ev, (Events{"enter van", "enter van"}));  // switched off silently, then in afresh
    v.getComponent<Body>()->isKinematic = true;
    fixedSteps(2);
    v.setPosition({5, 0, 0});
    fixedSteps();
    EXPECT_EQ(ev, (Events{"enter van", "enter van", "leave van"}));
}

TEST_F(PhysicsChangesTest, ARestingBodyIsPushedOutOfASolidThatComesToIt) {
    SceneObject& o = van({0, 0, 0}, false);
    SceneObject& wall = engine.createObject("wall");
    wall.setPosition({10, 0, 0});
    wall.addComponent<BoxVolume>().size = {1, 4, 10};
    fixedSteps(3);
    EXPECT_EQ(o.position(), (Vec3{}));
    wall.setPosition({0.9f, 0, 0});  // overlaps the body's right half by 0.1 m
    fixedSteps();
    EXPECT_NEAR(o.position().x, -0.1f, 1e-5f);

    // Dynamic bodies pass through each other; one turned kinematic is a solid that pushes the
    // other out at the next step, unmoved itself.
    SceneObject& other = van({-0.8f, 0, 0}, false);  // overlaps o by 0.3 m
    fixedSteps(3);
    EXPECT_EQ(other.position(), (Vec3{-0.8f, 0, 0}));
    o.getComponent<Body>()->isKinematic = true;
    fixedSteps();
    EXPECT_NEAR(other.position().x, -1.1f, 1e-5f);
}

}  // namespace
}  // namespace vr::testing
