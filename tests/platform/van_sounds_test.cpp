// The van's sounds: the engine loop follows the engine, and knocks on solids thump by their force.
#include <cmath>
#include <vector>

#include "engine/audio.hpp"
#include "engine/physics.hpp"
#include "platform/vehicle/control_mode.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "platform/vehicle/van_sounds.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr::vehicle {
namespace {

using vr::testing::EngineTest;

// Builds one van with body, hull, controller and sounds, plus one child source for the loop and
// one for the thumps, so a test can tell the two apart by source id.
class VanSoundsTest : public EngineTest {
protected:
    VanSoundsTest() {
        // The mode is a static setting that outlives a fixture, so it is set here instead of
        // relying on what ran before.
        ControlSettings::setMobileControlMode(ControlMode::TouchButtons);
        body.drag = 0.01f;
        // Centred on the origin lengthwise, a 5 m hull has its nose at z = 2.5.
        hull.size = {2, 2, 5};
        hull.center = {0, 1, 0};
        sounds.engineClip = makeSilentClip("engine_loop", 2.0);
        sounds.thumpClip = makeSilentClip("thump", 0.35);
        sounds.engineSource = engineSource.ref<AudioSource>();
        sounds.impactSource = impactSource.ref<AudioSource>();
        step();
    }

    // Steps are 1/60 s, so 0.5 s is 30 of them; rounding keeps a product just under a whole number
    // from losing one.
    void run(double seconds) { step(static_cast<int>(std::lround(seconds * 60))); }

    /// The thumps' volumes queued since the last call.
    std::vector<float> thumps() {
        std::vector<float> out;
        // Draining also discards the events of other sources, so a call whose result is ignored
        // serves as a reset.
        for (const AudioEvent& e : engine.world<AudioSystem>().drainEvents())
            if (e.kind == AudioEvent::Kind::OneShot && e.source == impactSource.id())
                out.push_back(e.volumeScale);
        return out;
    }

    /// Coasts the van, engine off, into a wall 1 m ahead at this speed; the thumps it made.
    std::vector<float> hitWallAt(float kmh) {
        SceneObject& wall = engine.createObject("wall");
        // A wall 1 m deep centred at z = 4 has its near face at 3.5, 1 m beyond the nose.
        wall.setPosition({0, 0, 4});
        wall.addComponent<BoxVolume>().size = {20, 4, 1};
        // A test calls this more than once, so the van goes back to the start, facing the wall.
        object.setPose({}, Quat::identity());
        van.engineRunning = false;
        body.velocity = {0, 0, kmh / 3.6f};
        thumps();
        run(3);  // there and pressed against it
        engine.destroy(wall);
        step();
        return thumps();
    }

    // References initialise in declaration order: the object has to stand above the components
    // added to it.
    SceneObject& object = engine.createObject("PlayerVan1");
    Body& body = object.addComponent<Body>();
    BoxVolume& hull = object.addComponent<BoxVolume>();
    VanController& van = object.addComponent<VanController>();
    VanSounds& sounds = object.addComponent<VanSounds>();
    AudioSource& engineSource = engine.createObject("engine_sound", &object).addComponent<AudioSource>();
    AudioSource& impactSource = engine.createObject("impact_sound", &object).addComponent<AudioSource>();
};

TEST_F(VanSoundsTest, EngineLoopIsSilentWhileOffAndRisesWithTheEngine) {
    run(2);
    EXPECT_FALSE(engineSource.isPlaying()) << "a parked van makes no engine sound";
    EXPECT_EQ(engineSource.volume, 0.0f);

    van.engineRunning = true;
    run(1);
    ASSERT_TRUE(engineSource.isPlaying());
    EXPECT_TRUE(engineSource.loop);
    EXPECT_EQ(engineSource.clip(), sounds.engineClip);
    EXPECT_NEAR(engineSource.pitch, sounds.idlePitch, 0.01f);
    EXPECT_NEAR(engineSource.volume, sounds.idleVolume, 0.01f);

    // Pitch and volume climb with the pedal and the speed, never back while they do.
    engine.input().throttle = 1;
    float pitch = engineSource.pitch, volume = engineSource.volume;
    // Sampled once a second; equal values pass, since both may level off at their top.
    for (int s = 0; s < 20; ++s) {
        run(1);
        ASSERT_GE(engineSource.pitch, pitch) << "second " << s;
        ASSERT_GE(engineSource.volume, volume) << "second " << s;
        pitch = engineSource.pitch;
        volume = engineSource.volume;
    }
    EXPECT_GT(van.speedKmh(), 60.0f);
    EXPECT_GT(pitch, sounds.idlePitch + 0.7f * (sounds.topPitch - sounds.idlePitch));
    EXPECT_GT(volume, sounds.idleVolume + 0.5f * (sounds.topVolume - sounds.idleVolume));

    // Letting off brings it down; switching off silences and holds the loop.
    engine.input().throttle = 0;
    run(1);
    EXPECT_LT(engineSource.pitch, pitch);
    van.engineRunning = false;
    run(1);
    EXPECT_EQ(engineSource.volume, 0.0f);
    EXPECT_FALSE(engineSource.isPlaying());
    EXPECT_TRUE(engineSource.isPaused());
    van.engineRunning = true;
    run(0.5);
    EXPECT_TRUE(engineSource.isPlaying()) << "starting again picks the loop up";
}

TEST_F(VanSoundsTest, ThumpVolumeFollowsTheImpact) {
    struct Case {
        float impact;  // m/s
        float volume;
    };
    // From 1.5 to 9 m/s the volume rises in a line from 0.15 to 1: 5.25 is halfway, hence 0.575.
    // Below that range and for NaN it is 0, above it stays 1.
    const Case cases[] = {{0, 0}, {1.4f, 0}, {NAN, 0}, {1.5f, 0.15f}, {5.25f, 0.575f}, {9, 1}, {40, 1}};
    for (const Case& c : cases) EXPECT_NEAR(sounds.thumpVolume(c.impact), c.volume, 1e-4f) << c.impact;
}

TEST_F(VanSoundsTest, AHitOnAWallThumpsOnceAndHarderForAFasterVan) {
    // 12 km/h is 3.33 m/s, about 0.36 on that line; 40 km/h is 11.1 m/s and already at full
    // volume, while the 4 km/h below is 1.11 m/s and under the threshold.
    const std::vector<float> slow = hitWallAt(12), fast = hitWallAt(40);
    ASSERT_EQ(slow.size(), 1u) << "pressed against the wall, the van thumps no more";
    ASSERT_EQ(fast.size(), 1u);
    EXPECT_GT(fast[0], slow[0] + 0.3f);
    EXPECT_NEAR(slow[0], sounds.thumpVolume(12 / 3.6f), 0.05f);
    EXPECT_TRUE(hitWallAt(4).empty()) << "a nudge makes no sound";
}

TEST_F(VanSoundsTest, ThumpsKeepTheirInterval) {
    sounds.minImpact = 0.5f;
    SceneObject& wall = engine.createObject("wall");
    wall.setPosition({0, 0, 3.5f});
    wall.addComponent<BoxVolume>().size = {20, 4, 1};
    thumps();
    // Shoved at the wall every physics step: at most one thump per interval.
    int steps = 0;
    // The wall takes the speed away, so it is set again before each 0.02 s step; 50 steps make 1
    // s.
    for (; steps < 50; ++steps) {
        body.velocity = {0, 0, 5};
        step(1, kTicksPerSecond / 50);
    }
    const auto heard = thumps();
    EXPECT_GE(heard.size(), 3u);
    EXPECT_LE(heard.size(), static_cast<std::size_t>(std::ceil(steps * 0.02 / sounds.minThumpInterval)));
}

}  // namespace
}  // namespace vr::vehicle
