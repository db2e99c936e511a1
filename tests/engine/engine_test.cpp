/*
 * Steps an engine by hand and checks at frame boundaries what its objects, refs, scenes, clock and
 * systems have done. Small components and systems append a line to a shared list from their hooks,
 * and the tests compare the whole list, so a missing, extra or misplaced call fails. Activation
 * and enabling act at once, while destruction, scene loads and posted work wait for the next
 * frame, so tests look at the state both before and after a step. The tests of random numbers and
 * of per-engine values do without the fixture and make what they need themselves.
 */
#include <algorithm>
#include <thread>
#include <utility>

#include "engine/audio.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr::testing {
namespace {

/// Records every lifecycle hook as "<name>.<hook>".
struct Recorder : Component {
    // Not owned. Hooks also run while an engine is torn down, so the list must be destroyed after
    // the engine.
    std::vector<std::string>* events;
    std::string id;
    Recorder(std::vector<std::string>* e, std::string name) : events(e), id(std::move(name)) {}
    void onCreate() override { events->push_back(id + ".create"); }
    void onEnable() override { events->push_back(id + ".enable"); }
    void onStart() override { events->push_back(id + ".start"); }
    void onUpdate() override { events->push_back(id + ".update"); }
    void onDisable() override { events->push_back(id + ".disable"); }
    void onDestroy() override { events->push_back(id + ".destroy"); }
};

using Events = std::vector<std::string>;

TEST_F(EngineTest, LifecycleRunsInOrderAndFollowsParentActivation) {
    SceneObject& parent = engine.createObject("parent");
    SceneObject& child = engine.createObject("child", &parent);
    child.addComponent<Recorder>(&ev, "c");
    // Create and enable run inside addComponent because the object is active; start waits for the
    // next frame, just before the first update.
    EXPECT_EQ(ev, (Events{"c.create", "c.enable"}));

    step();
    EXPECT_EQ(ev, (Events{"c.create", "c.enable", "c.start", "c.update"}));

    ev.clear();
    parent.setActive(false);
    // The child's own flag stays set; its effective state also takes in the parent, which is why
    // turning the parent back on restores the child without touching it.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    step();
    EXPECT_EQ(ev, (Events{"c.disable"}));

    ev.clear();
    parent.setActive(true);
    step();
    EXPECT_EQ(ev, (Events{"c.enable", "c.update"}));  // created and started only once

    ev.clear();
    engine.destroy(parent);
    EXPECT_FALSE(ev.size());  // not before the frame ends
    step();
    // Destroying the parent takes the child along. The child still has its update in that frame,
    // and disable comes before destroy at the frame's end.
    EXPECT_EQ(ev, (Events{"c.update", "c.disable", "c.destroy"}));
}

TEST_F(EngineTest, InactiveObjectIsCreatedOnlyWhenFirstActive) {
    SceneObject& o = engine.createObject("o");
    o.setActive(false);
    auto& r = o.addComponent<Recorder>(&ev, "r");
    // Create needs the object active, enable needs the component enabled as well, and start waits
    // for both, so the switches are thrown one at a time.
    r.setEnabled(false);
    step();
    EXPECT_TRUE(ev.empty());
    o.setActive(true);
    EXPECT_EQ(ev, (Events{"r.create"}));  // created even though disabled; not enabled
    r.setEnabled(true);
    step();
    EXPECT_EQ(ev, (Events{"r.create", "r.enable", "r.start", "r.update"}));
}

TEST_F(EngineTest, DisabledComponentGetsNoUpdates) {
    auto& r = engine.createObject("o").addComponent<Recorder>(&ev, "r");
    step();
    r.setEnabled(false);
    // Cleared after the switch-off, which logs a disable of its own; what is left to see is
    // whether the three frames add anything.
    ev.clear();
    step(3);
    EXPECT_TRUE(ev.empty());
}

TEST_F(EngineTest, RefsReadAbsentAfterDestruction) {
    SceneObject& o = engine.createObject("o");
    auto& r = o.addComponent<Recorder>(&ev, "r");
    Ref<SceneObject> objectRef = o.ref();
    Ref<Recorder> componentRef = r.ref<Recorder>();
    // Converting to the base type makes another ref to the same component, which must go absent
    // along with it.
    Ref<Component> baseRef = componentRef;
    engine.destroy(o);
    EXPECT_TRUE(objectRef);  // still there until the frame ends
    step();
    EXPECT_FALSE(objectRef);
    EXPECT_EQ(componentRef.get(), nullptr);
    EXPECT_FALSE(baseRef);
    EXPECT_THROW(componentRef->id, AbsentReference);
}

struct CallsThroughAbsent : Component {
    Ref<SceneObject> target;
    bool after = false;
    void onUpdate() override {
        target->setActive(false);
        // Reached only if the call returns; the throw from the absent ref leaves the hook first.
        after = true;
    }
};

TEST_F(EngineTest, CallThroughAbsentRefIsLoggedNotFatal) {
    LogCapture capture(log);
    auto& c = engine.createObject("caller").addComponent<CallsThroughAbsent>();
    step(2);
    EXPECT_FALSE(c.after);
    // The engine catches the throw at the hook, logs it and carries on with its frames. The
    // message names the component type, the hook, the object and the type of the missing target.
    EXPECT_TRUE(capture.contains("CallsThroughAbsent.onUpdate on caller: call through an absent "
                                 "reference to SceneObject"));
}

TEST_F(EngineTest, SceneLoadAppliesNextFrameAndKeepsKeptAliveObjects) {
    engine.registerScene(0, "first", [&](Engine& e) {
        SceneObject& keeper = e.createObject("keeper");
        keeper.addComponent<Recorder>(&ev, "keeper");
        e.keepAlive(keeper);
        e.createObject("plain").addComponent<Recorder>(&ev, "plain");
    });
    engine.registerScene(1, "second",
                         [&](Engine& e) { e.createObject("fresh").addComponent<Recorder>(&ev, "fresh"); });
    engine.loadScene(0);
    EXPECT_TRUE(ev.empty());  // not yet
    step();
    EXPECT_EQ(engine.activeSceneIndex(), 0);
    // The lifecycle runs after the whole scene is built.
    EXPECT_EQ(ev, (Events{"keeper.create", "keeper.enable", "plain.create", "plain.enable",
                          "keeper.start", "plain.start", "keeper.update", "plain.update"}));

    ev.clear();
    engine.loadScene("second");
    EXPECT_NE(engine.find("plain"), nullptr);
    step();
    EXPECT_EQ(engine.activeSceneName(), "second");
    EXPECT_EQ(engine.find("plain"), nullptr);
    EXPECT_NE(engine.find("keeper"), nullptr);
    // The old scene is taken down before the new one is built. The keeper is neither created nor
    // started again, and being older it updates before "fresh".
    EXPECT_EQ(ev, (Events{"plain.disable", "plain.destroy", "fresh.create", "fresh.enable",
                          "fresh.start", "keeper.update", "fresh.update"}));
}

TEST_F(EngineTest, UnknownSceneIsLoggedAndIgnored) {
    LogCapture capture(log);
    engine.loadScene("nowhere");
    engine.loadScene(7);
    step();
    // Still -1, the index while no scene is loaded: both bad requests were dropped.
    EXPECT_EQ(engine.activeSceneIndex(), -1);
    EXPECT_TRUE(capture.contains("no scene named \"nowhere\""));
    EXPECT_TRUE(capture.contains("no scene with build index 7"));
}

TEST_F(EngineTest, MainThreadQueueRunsPostedWorkAtFrameStart) {
    std::vector<int> seen;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) engine.mainThread().post([&seen, i] { seen.push_back(i); });
    });
    // Joined before `seen` is read: all 100 posts are in the queue by then, yet none has run, as
    // the work waits for the frame and runs on this thread.
    worker.join();
    EXPECT_TRUE(seen.empty());
    step();
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST_F(EngineTest, ClockIsExactAndTimeScaleOnlyScalesGameTime) {
    step(210);
    // Ticks compare exactly: 210 frames of 1/60 s are 3.5 s. The 60 frames at scale 0 add 1 s to
    // real time and 60 to the frame count, but nothing to game time.
    EXPECT_EQ(engine.time().scaledTicks(), secondsToTicks(3.5));
    engine.setTimeScale(0);
    step(60);
    EXPECT_EQ(engine.time().scaledTicks(), secondsToTicks(3.5));
    EXPECT_EQ(engine.time().realTicks(), secondsToTicks(4.5));
    EXPECT_EQ(engine.time().frameCount(), 270u);
}

struct FixedCounter : Component {
    int steps = 0;
    void onFixedUpdate() override { ++steps; }
};

TEST_F(EngineTest, FixedStepsFollowScaledTime) {
    auto& c = engine.createObject("o").addComponent<FixedCounter>();
    step(60);  // one second: 50 steps of 0.02 s (the first frame only starts the component)
    EXPECT_GE(c.steps, 49);
    EXPECT_LE(c.steps, 50);
    engine.setTimeScale(0);
    int before = c.steps;
    step(60);
    EXPECT_EQ(c.steps, before);
}

TEST(Random, RangesIncludeBothBoundsAndStayInside) {
    // A seed gives the same numbers everywhere, so these seeds' first floats are the range's
    // very ends; found by search, since an end comes up once in 16 million draws.
    constexpr std::uint64_t kFirstIsHi = 3138459;
    constexpr std::uint64_t kFirstIsLo = 5322908;
    for (const auto& [lo, hi] : {std::pair{0.0f, 1.0f}, {-3.0f, 9.0f}, {-250.5f, -0.25f}}) {
        SCOPED_TRACE(::testing::Message() << lo << ".." << hi);
        // Compared exactly, so an end missed by one rounding step would fail. The three ranges
        // start at zero, straddle it and lie wholly below it.
        EXPECT_EQ(Random(kFirstIsHi).range(lo, hi), hi);
        EXPECT_EQ(Random(kFirstIsLo).range(lo, hi), lo);
    }

    Random random(7);
    float least = 1, most = 0;
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 200000; ++i) {
        const float f = random.range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
        least = std::min(least, f);
        most = std::max(most, f);
        const int k = random.index(3);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 3);
        // index(n) leaves out its bound: index(3) gives 0, 1 or 2, so 2 is the top value to wait
        // for.
        sawLo |= k == 0;
        sawHi |= k == 2;
    }
    // Spread over the whole range, not a part of it.
    EXPECT_LT(least, 1e-4f);
    EXPECT_GT(most, 1 - 1e-4f);
    EXPECT_TRUE(sawLo && sawHi);
    // Empty ranges have a defined answer: index(0) is 0, and a range of no width gives its one
    // value.
    EXPECT_EQ(random.index(0), 0);
    EXPECT_EQ(random.range(5.0f, 5.0f), 5.0f);
    Random a(42), b(42);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(-3.0f, 9.0f), b.range(-3.0f, 9.0f));
}

// What the layers above keep per engine: one value of each type, its own to each engine, still
// there for the components' last hooks and gone with the engine.
TEST(EngineSession, IsEachEnginesOwnAndGoesWithIt) {
    struct Kept {
        int value = 0;
        std::vector<std::string>* gone = nullptr;
        ~Kept() {
            if (gone) gone->push_back("session");
        }
    };
    struct ReadsOnDestroy : Component {
        std::vector<std::string>* gone = nullptr;
        void onDestroy() override {
            gone->push_back("object saw " + std::to_string(engine().session<Kept>().value));
        }
    };
    // Declared outside the engines' block, as destructors write to it when the block closes.
    std::vector<std::string> gone;
    Log log;
    SettingsStore settings{log};
    settings.openInMemory();
    SettablePlatformServices platform;
    {
        Engine a{log, settings, platform};
        Engine b{log, settings, platform};
        a.session<Kept>().value = 5;
        a.session<Kept>().gone = &gone;
        EXPECT_EQ(&a.session<Kept>(), &a.session<Kept>());
        EXPECT_EQ(b.session<Kept>().value, 0);
        EXPECT_EQ(a.session<int>(), 0) << "one value of each type";
        a.createObject("reader").addComponent<ReadsOnDestroy>().gone = &gone;
        a.frame(kTicksPerSecond / 60);
        EXPECT_TRUE(gone.empty());
    }
    // Engine b goes first and logs nothing, its `gone` being null. As a closes, its object's
    // onDestroy can still read the session value, 5, which is destroyed after it.
    EXPECT_EQ(gone, (std::vector<std::string>{"object saw 5", "session"}));
}

// A subclass of an engine type that overrides its hooks and never calls the base is still on
// the lists while effective and off them when not. (The physics types are final.)
TEST_F(EngineTest, EngineTypesStayRegisteredWhateverHooksASubclassOverrides) {
    struct Mesh : MeshRenderer {
        void onEnable() override {}
        void onDisable() override {}
        void onDestroy() override {}
    };
    struct Lens : Camera {
        void onEnable() override {}
        void onDisable() override {}
    };
    struct Layer : Canvas {
        void onCreate() override {}
        void onDestroy() override {}
    };
    struct Speaker : AudioSource {
        void onEnable() override {}
        void onDisable() override {}
    };
    SceneObject& o = engine.createObject("o");
    auto& mesh = o.addComponent<Mesh>();
    auto& lens = o.addComponent<Lens>();
    auto& layer = o.addComponent<Layer>();
    auto& speaker = o.addComponent<Speaker>();
    o.addComponent<RectTransform>();
    step();
    auto& render = engine.world<RenderState>();
    auto on = [](const auto& list, const auto* item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    // Plain auto returns a copy of the list as it stands at the call, so it is fetched anew for
    // each check.
    auto canvases = [&] { return engine.world<UiSystem>().canvases(); };
    EXPECT_TRUE(on(render.renderers(), &mesh));
    EXPECT_TRUE(on(render.cameras(), &lens));
    EXPECT_EQ(render.activeCamera(), &lens);
    EXPECT_TRUE(on(canvases(), &layer));
    EXPECT_TRUE(on(engine.world<AudioSystem>().sources(), &speaker));

    o.setActive(false);
    // Checked without a step: the lists follow setActive at once, whereas the destroy below needs
    // the frame to end.
    EXPECT_FALSE(on(render.renderers(), &mesh));
    EXPECT_FALSE(on(render.cameras(), &lens));
    EXPECT_FALSE(on(engine.world<AudioSystem>().sources(), &speaker));
    o.setActive(true);
    EXPECT_TRUE(on(render.renderers(), &mesh));

    engine.destroy(o);
    step();
    EXPECT_TRUE(render.renderers().empty());
    EXPECT_TRUE(render.cameras().empty());
    EXPECT_TRUE(canvases().empty());
    EXPECT_TRUE(engine.world<AudioSystem>().sources().empty());
}

// Systems step in the order registered, whatever is made first; one nobody registered goes after
// them, in the order of first use; registering twice or late is logged and changes nothing.
TEST_F(EngineTest, SystemsStepInTheRegisteredOrderWhateverIsMadeFirst) {
    struct Stepper : EngineSystem {
        std::vector<std::string>* steps = nullptr;
        std::string name;
        void fixedStep(double) override { steps->push_back(name); }
        void lateFrame() override { steps->push_back(name + ".late"); }
    };
    struct A : Stepper {
        explicit A(Engine&) {}
    };
    struct B : Stepper {
        explicit B(Engine&) {}
    };
    struct C : Stepper {
        explicit C(Engine&) {}
    };
    struct D : Stepper {
        explicit D(Engine&) {}
    };
    LogCapture lines(log);
    // B is registered before A, while the systems are made below in the order C, A, D, B, so the
    // expected order cannot come from names or creation.
    engine.registerSystem<B>();
    engine.registerSystem<A>();
    engine.registerSystem<B>();
    // Must be called on a system before the first frame: until then `steps` is null and its hooks
    // would write through it.
    auto name = [&](Stepper& s, const char* n) {
        s.steps = &ev;
        s.name = n;
    };
    name(engine.world<C>(), "C");  // unregistered: after the registered ones
    name(engine.world<A>(), "A");
    name(engine.world<D>(), "D");
    name(engine.world<B>(), "B");
    // C has been made above, so this comes too late to move it ahead of D or the others; like the
    // second registration of B, it logs one line.
    engine.registerSystem<C>();
    // One frame of exactly one fixed step, so each system logs its fixed step once, and the late
    // calls follow after the last of them.
    engine.frame(secondsToTicks(Engine::kFixedStep));
    EXPECT_EQ(ev, (std::vector<std::string>{"B", "A", "C", "D", "B.late", "A.late", "C.late",
                                            "D.late"}));
    ASSERT_EQ(lines.lines.size(), 2u);
    EXPECT_NE(lines.lines[0].second.find("registerSystem: B is registered already"),
              std::string::npos)
        << lines.lines[0].second;
    EXPECT_NE(lines.lines[1].second.find("registerSystem: C is in use already"), std::string::npos)
        << lines.lines[1].second;
}

}  // namespace
}  // namespace vr::testing
