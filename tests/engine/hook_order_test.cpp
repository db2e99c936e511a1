// The order of the frame's per-component hooks while hooks switch components on and off: each
// walk goes in creation order and asks each component at its turn whether it is still started,
// enabled and active, so a change made by an earlier hook is seen by a later component in the
// same walk, and never by one already passed.
#include <functional>

#include "tests/engine/engine_fixture.hpp"

namespace vr::testing {
namespace {

using Events = std::vector<std::string>;

/// Logs its fixed, frame and late updates as "<id>.fixed|update|late"; `act` runs in its update
/// on the frame `actFrame` counts down to.
struct Probe : Component {
    Events* events;
    std::string id;
    std::function<void()> act;
    int actFrame = -1;
    Probe(Events* e, std::string name) : events(e), id(std::move(name)) {}
    void onFixedUpdate() override { events->push_back(id + ".fixed"); }
    void onUpdate() override {
        events->push_back(id + ".update");
        if (actFrame-- == 0 && act) act();
    }
    void onLateUpdate() override { events->push_back(id + ".late"); }
};

/// Only a late update; the frame update is the base class's.
struct LateOnly : Component {
    Events* events;
    explicit LateOnly(Events* e) : events(e) {}
    void onLateUpdate() override { events->push_back("late-only.late"); }
};

/// Takes its update from a base class of its own.
struct Derived : Probe {
    using Probe::Probe;
};

class HookOrderTest : public EngineTest {
protected:
    static constexpr Ticks kFrame = kTicksPerSecond / 50;  // one fixed step a frame

    HookOrderTest() {
        for (const char* name : {"a", "b", "c", "d"}) {
            SceneObject& o = engine.createObject(name);
            probes.push_back(o.addComponent<Probe>(&ev, name).ref<Probe>());
        }
        frame();
        ev.clear();
    }
    void frame() { engine.frame(kFrame); }
    Probe& probe(char name) { return *probes[static_cast<std::size_t>(name - 'a')]; }
    std::vector<Ref<Probe>> probes;
};

TEST_F(HookOrderTest, EachWalkSeesTheChangesOfEarlierHooks) {
    struct Case {
        const char* name;
        char actor;  // acts in its update of the next frame
        std::function<void()> act;
        Events nextFrame, frameAfter;
    };
    const Events all = {"a.fixed", "b.fixed", "c.fixed", "d.fixed", "a.update", "b.update",
                        "c.update", "d.update", "a.late", "b.late", "c.late", "d.late"};
    const std::vector<Case> cases = {
        {"an earlier one disables a later one", 'b',
         [this] { probe('d').setEnabled(false); },
         {"a.fixed", "b.fixed", "c.fixed", "d.fixed", "a.update", "b.update", "c.update",
          "a.late", "b.late", "c.late"},
         {"a.fixed", "b.fixed", "c.fixed", "a.update", "b.update", "c.update", "a.late",
          "b.late", "c.late"}},
        {"a later one disables an earlier one", 'c',
         [this] { probe('a').setEnabled(false); },
         {"a.fixed", "b.fixed", "c.fixed", "d.fixed", "a.update", "b.update", "c.update",
          "d.update", "b.late", "c.late", "d.late"},
         {"b.fixed", "c.fixed", "d.fixed", "b.update", "c.update", "d.update", "b.late",
          "c.late", "d.late"}},
        {"a component disables itself; the next one still runs", 'b',
         [this] { probe('b').setEnabled(false); },
         {"a.fixed", "b.fixed", "c.fixed", "d.fixed", "a.update", "b.update", "c.update",
          "d.update", "a.late", "c.late", "d.late"},
         {"a.fixed", "c.fixed", "d.fixed", "a.update", "c.update", "d.update", "a.late",
          "c.late", "d.late"}},
        {"an earlier one deactivates a later one's object", 'a',
         [this] { probe('c').object().setActive(false); },
         {"a.fixed", "b.fixed", "c.fixed", "d.fixed", "a.update", "b.update", "d.update",
          "a.late", "b.late", "d.late"},
         {"a.fixed", "b.fixed", "d.fixed", "a.update", "b.update", "d.update", "a.late",
          "b.late", "d.late"}},
        {"switched off and on again in one walk, it keeps its turn", 'a',
         [this] {
             probe('c').setEnabled(false);
             probe('b').setEnabled(false);
             probe('c').setEnabled(true);
             probe('b').setEnabled(true);
         },
         all, all},
        {"destroyed during the frame, it still has its turns in that frame", 'a',
         [this] { engine.destroy(probe('b')); },
         all,
         {"a.fixed", "c.fixed", "d.fixed", "a.update", "c.update", "d.update", "a.late",
          "c.late", "d.late"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ev.clear();
        for (auto& p : probes)
            if (p) p->actFrame = -1;
        Probe& actor = probe(c.actor);
        actor.act = c.act;
        actor.actFrame = 0;
        frame();
        EXPECT_EQ(ev, c.nextFrame);
        ev.clear();
        frame();
        EXPECT_EQ(ev, c.frameAfter);
        // Back to four enabled probes for the next case.
        actor.act = nullptr;
        for (char n : {'a', 'b', 'c', 'd'}) {
            auto& p = probes[static_cast<std::size_t>(n - 'a')];
            if (!p) p = engine.createObject(std::string(1, n)).addComponent<Probe>(&ev, std::string(1, n)).ref<Probe>();
            probe(n).object().setActive(true);
            probe(n).setEnabled(true);
        }
        frame();
    }
}

TEST_F(HookOrderTest, ReenabledLaterOneRunsInTheSameWalkAnEarlierOneFromTheNextFrame) {
    probe('a').setEnabled(false);
    probe('d').setEnabled(false);
    frame();
    ev.clear();
    probe('b').act = [this] {
        probe('a').setEnabled(true);
        probe('d').setEnabled(true);
    };
    probe('b').actFrame = 0;
    frame();
    EXPECT_EQ(ev, (Events{"b.fixed", "c.fixed", "b.update", "c.update", "d.update", "a.late",
                          "b.late", "c.late", "d.late"}));
}

TEST_F(HookOrderTest, NewComponentsStartNextFrameAndRunInCreationOrder) {
    // Made during a's update: not updated in this frame, then in creation order, after d.
    probe('a').act = [this] {
        probes.push_back(probe('a').object().addComponent<Derived>(&ev, "e").ref<Probe>());
        probe('a').object().addComponent<LateOnly>(&ev);
    };
    probe('a').actFrame = 0;
    frame();
    EXPECT_EQ(ev, (Events{"a.fixed", "b.fixed", "c.fixed", "d.fixed", "a.update", "b.update",
                          "c.update", "d.update", "a.late", "b.late", "c.late", "d.late"}));
    ev.clear();
    frame();
    EXPECT_EQ(ev, (Events{"a.fixed", "b.fixed", "c.fixed", "d.fixed", "e.fixed", "a.update",
                          "b.update", "c.update", "d.update", "e.update", "a.late", "b.late",
                          "c.late", "d.late", "e.late", "late-only.late"}));
    // Disabled and enabled again, the derived one keeps its place in the order.
    probes[4]->setEnabled(false);
    probe('b').setEnabled(false);
    probe('b').setEnabled(true);
    probes[4]->setEnabled(true);
    ev.clear();
    frame();
    EXPECT_EQ(ev, (Events{"a.fixed", "b.fixed", "c.fixed", "d.fixed", "e.fixed", "a.update",
                          "b.update", "c.update", "d.update", "e.update", "a.late", "b.late",
                          "c.late", "d.late", "e.late", "late-only.late"}));
}

}  // namespace
}  // namespace vr::testing
