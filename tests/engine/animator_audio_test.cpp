/*
 * Checks the engine's animator flags and pose driver, its audio sources, and the synthesised
 * sounds, mostly by counting frames. A step is one sixtieth of a second, so durations turn into
 * exact frame counts, and many tests look one frame before an end and again on it. The pose tests
 * set flags and read the door's local pose; the audio tests compare the source's state with the
 * trace file and with the queue meant for a mixer. The synthesis tests need no engine, but share
 * clips kept for the whole process, so their seeds matter.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/animator.hpp"
#include "engine/audio.hpp"
#include "engine/sound_synth.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace vr::testing {
namespace {

// Animator and PoseDriver -----------------------------------------------------------------------

TEST_F(EngineTest, AnimatorFlagsReadFalseOrZeroUntilSet) {
    auto& a = engine.createObject("passenger").addComponent<Animator>();
    EXPECT_FALSE(a.getBool("walk"));
    EXPECT_EQ(a.getFloat("speed"), 0.0f);
    a.setBool("walk", true);
    a.setBool("idle", false);
    a.setFloat("speed", 1.5f);
    EXPECT_TRUE(a.getBool("walk"));
    EXPECT_FALSE(a.getBool("idle"));
    EXPECT_EQ(a.getFloat("speed"), 1.5f);
    a.setBool("walk", false);
    EXPECT_FALSE(a.getBool("walk"));
    // Setting a flag again replaces it, and the float is not counted here: only walk and idle
    // remain.
    EXPECT_EQ(a.bools().size(), 2u);
}

// A door under a van that carries the animator, with one rule: while "open" is true, go to kOpen
// turned by 80 degrees. The members depend on their order: the van comes before the door, and the
// door before its driver. The constructor body sets the rules once all of them exist.
class PoseDriverTest : public EngineTest {
protected:
    PoseDriverTest() {
        driver.rules = {{"open", true, kOpen, Quat::yaw(80)}};
        driver.transitionSeconds = 0.5f;
    }
    static constexpr Vec3 kClosed{1, 0, 0};
    static constexpr Vec3 kOpen{1.2f, 0, 0.4f};
    SceneObject& van = engine.createObject("van");
    Animator& animator = van.addComponent<Animator>();
    SceneObject& door = [this]() -> SceneObject& {
        SceneObject& d = engine.createObject("door", &van);  // the animator sits above it
        d.setLocalPosition(kClosed);  // before the driver takes it as its default
        return d;
    }();
    PoseDriver& driver = door.addComponent<PoseDriver>();
};

TEST_F(PoseDriverTest, ReachesTargetExactlyAfterTransitionAndReturnsFromWhereItIs) {
    // One frame with no flag set, so the door starts from its settled default pose.
    step();
    animator.setBool("open", true);
    step();  // the change is seen in this frame; the transition starts here
    EXPECT_EQ(door.localPosition(), kClosed);
    step(15);  // 0.25 s: half way, linear in time
    EXPECT_NEAR(door.localPosition().z, 0.2f, 1e-5f);
    EXPECT_NEAR(angleBetween(door.localRotation(), Quat::identity()), 40.0f, 0.01f);
    // 29 of the 30 frames have passed, so the door must still be short of its target.
    step(14);
    EXPECT_NE(door.localPosition(), kOpen);
    step();  // 0.5 s
    EXPECT_EQ(door.localPosition(), kOpen);
    EXPECT_EQ(door.localRotation(), Quat::yaw(80));
    EXPECT_TRUE(driver.settled());
    step(10);
    EXPECT_EQ(door.localPosition(), kOpen);

    // Closed half way back, then opened again: each leg starts from the pose it finds.
    animator.setBool("open", false);
    // One frame to see the change and 15 to move: half of the 0.5 s, so z falls from 0.4 to 0.2.
    step(16);
    Vec3 between = door.localPosition();
    EXPECT_NEAR(between.z, 0.2f, 1e-5f);
    animator.setBool("open", true);
    // The new leg lasts the full 0.5 s although it covers only part of the distance.
    step(16);
    EXPECT_NEAR(door.localPosition().z, 0.3f, 1e-5f);  // half of the way from 0.2 to 0.4
    animator.setBool("open", false);
    // One frame to see the change and 30 to move. The exact comparisons below need the driver to
    // land on the default pose itself, not merely near it.
    step(31);
    EXPECT_EQ(door.localPosition(), kClosed);
    EXPECT_EQ(door.localRotation(), Quat::identity());
    // -1 means that no rule matches and the default pose is the target.
    EXPECT_EQ(driver.targetRule(), -1);
}

TEST_F(PoseDriverTest, LastMatchingRuleWinsAndPausedTimeFreezesIt) {
    const Vec3 bent{0, 0.8f, 0.2f}, seated{0, 0.5f, 0};
    driver.rules = {{"bend", true, bent, Quat::euler(30, 0, 0)},
                    {"sit", true, seated, Quat::identity()}};
    driver.transitionSeconds = 0;  // snaps
    step();
    animator.setBool("bend", true);
    step();
    EXPECT_EQ(door.localPosition(), bent);
    animator.setBool("sit", true);
    step();
    EXPECT_EQ(door.localPosition(), seated);
    // Both flags are true here; index 1 is the later rule.
    EXPECT_EQ(driver.targetRule(), 1);

    driver.transitionSeconds = 1.0f;
    animator.setBool("sit", false);
    engine.setTimeScale(0);
    // The driver sees the change during these frozen frames but makes no progress. That is why
    // exactly 60 frames, with none extra for noticing, complete the 1 s transition once time runs
    // again.
    step(120);
    EXPECT_EQ(door.localPosition(), seated);
    engine.setTimeScale(1);
    step(59);
    EXPECT_NE(door.localPosition(), bent);
    step();
    EXPECT_EQ(door.localPosition(), bent);
}

TEST_F(EngineTest, PoseDriverFollowsWhicheverAnimatorIsAboveIt) {
    const Vec3 closed{1, 0, 0}, open{2, 0, 0};
    SceneObject& van = engine.createObject("van");
    SceneObject& shed = engine.createObject("shed");
    SceneObject& door = engine.createObject("door", &van);
    door.setLocalPosition(closed);
    auto& d = door.addComponent<PoseDriver>();
    d.rules = {{"open", true, open, Quat::identity()}};
    // With no transition time, a single step shows which pose the driver chose.
    d.transitionSeconds = 0;
    step();
    EXPECT_EQ(door.localPosition(), closed);  // no animator yet

    van.addComponent<Animator>().setBool("open", true);
    step();
    EXPECT_EQ(door.localPosition(), open);
    // The van's flag is still true, but the van is no longer above the door, so its animator must
    // stop counting.
    door.setParent(&shed);
    step();
    EXPECT_EQ(door.localPosition(), closed);  // nothing above it says open now
    auto& shedFlags = shed.addComponent<Animator>();
    step();
    EXPECT_EQ(door.localPosition(), closed);
    shedFlags.setBool("open", true);
    step();
    EXPECT_EQ(door.localPosition(), open);
    // Destroying only the component leaves the shed as the door's parent, so the return to the
    // closed pose comes from the missing animator alone.
    engine.destroy(shedFlags);
    step(2);
    EXPECT_EQ(door.localPosition(), closed);
    EXPECT_EQ(d.targetRule(), -1);
}

TEST_F(EngineTest, PoseDriverWithoutAnimatorMatchesNoRule) {
    SceneObject& o = engine.createObject("prop");
    o.setLocalPosition({3, 0, 0});
    auto& d = o.addComponent<PoseDriver>();
    d.rules = {{"open", false, {9, 9, 9}, Quat::identity()}};  // would match an absent flag
    // Moved after the driver took its default at (3, 0, 0). Were the rule to match, the door would
    // head for (9, 9, 9); were the default enforced on every frame, it would go back to 3.
    o.setLocalPosition({4, 0, 0});
    step(40);
    EXPECT_EQ(o.localPosition(), (Vec3{4, 0, 0}));  // already settled: nothing pulls it back
    EXPECT_EQ(d.defaultPosition(), (Vec3{3, 0, 0}));
}

// Audio -----------------------------------------------------------------------------------------

class AudioTest : public EngineTest {
protected:
    // The trace is named after the running test, so tests do not share a file. It is opened before
    // the clip is set, and the expected lists still begin with "play horn": giving a silent source
    // its first clip writes no sound line.
    AudioTest() {
        path = std::filesystem::path(::testing::TempDir()) /
               (std::string("audio_trace_") +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl");
        EXPECT_TRUE(engine.trace().open(path.string()));
        source.setClip(horn);
    }
    ~AudioTest() override {
        // Closed first, so the file is no longer being written when it is removed.
        engine.trace().close();
        std::filesystem::remove(path);
    }

    /// "op clip" of each sound line of the source, in order.
    std::vector<std::string> sounds() {
        // Reads the file from its start on each call while the trace may still be open, so the
        // result is everything since the test began, and lines must reach the file as they are
        // written.
        std::vector<std::string> out;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            if (j["ev"] != "sound") continue;
            EXPECT_EQ(j["source"], "car");
            out.push_back(j["op"].get<std::string>() + " " + j["clip"].get<std::string>());
        }
        return out;
    }
    // Draining empties the queue, so each call returns only the events since the previous one,
    // unlike sounds(), which accumulates.
    std::vector<AudioEvent::Kind> drainedKinds() {
        std::vector<AudioEvent::Kind> out;
        for (auto& e : engine.world<AudioSystem>().drainEvents()) {
            EXPECT_EQ(e.source, source.id());
            out.push_back(e.kind);
        }
        return out;
    }

    // The constructor body uses these members, and source is a component of car, so car must be
    // declared before it.
    std::filesystem::path path;
    AudioClipRef horn = makeSilentClip("horn", 1.0);
    AudioClipRef thunder = makeSilentClip("thunder", 0.5);
    SceneObject& car = engine.createObject("car");
    AudioSource& source = car.addComponent<AudioSource>();
};

using Kind = AudioEvent::Kind;
using Lines = std::vector<std::string>;

TEST_F(AudioTest, EachOperationWritesATraceLineAndQueuesAMixerEvent) {
    source.play();
    source.pause();
    source.unPause();
    source.playOneShot(thunder);
    EXPECT_EQ(source.clip(), horn);  // a one-shot leaves the clip alone
    EXPECT_EQ(source.oneShotsPlaying(), 1);
    source.stop();
    // Stopping the source ends its one-shots along with its own clip.
    EXPECT_EQ(source.oneShotsPlaying(), 0);
    EXPECT_EQ(sounds(),
              (Lines{"play horn", "pause horn", "unpause horn", "oneshot thunder", "stop horn"}));
    EXPECT_EQ(drainedKinds(),
              (std::vector{Kind::Play, Kind::Pause, Kind::UnPause, Kind::OneShot, Kind::Stop}));
    EXPECT_EQ(engine.world<AudioSystem>().queuedEvents(), 0u);

    // Calls with nothing to act on are still traced, but give the mixer nothing.
    source.pause();
    source.stop();
    EXPECT_TRUE(drainedKinds().empty());
}

TEST_F(AudioTest, NonLoopingClipEndsAfterItsLengthNotCountingPausedTime) {
    source.play();
    step(30);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_DOUBLE_EQ(source.time(), 0.5);
    source.pause();
    // Two seconds, twice the clip's length: if paused time counted, the sound would be over.
    step(120);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(source.isPaused());
    EXPECT_DOUBLE_EQ(source.time(), 0.5);
    source.unPause();
    // 30 frames were played before the pause, so 29 more make 59 of the 60 in a 1 s clip.
    step(29);
    EXPECT_TRUE(source.isPlaying());
    step();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FALSE(source.isPaused());
    EXPECT_EQ(source.time(), 0.0);
    source.unPause();  // over: nothing comes back
    EXPECT_FALSE(source.isPlaying());

    source.play();  // restarts from 0
    step(30);
    // Played again half way through. Without a restart the clip would end 30 frames later, not 60.
    source.play();
    step(59);
    EXPECT_TRUE(source.isPlaying());
    step();
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, LoopingClipWrapsAndIgnoresTheTimeScale) {
    source.loop = true;
    source.play();
    engine.setTimeScale(0);  // sound runs on real time
    // 150 frames are 2.5 s: two whole turns of the 1 s clip and 0.5 s into the third.
    step(150);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_DOUBLE_EQ(source.time(), 0.5);
}

TEST_F(AudioTest, OneShotEndsOnItsOwnAndWaitsOutAPause) {
    source.playOneShot(thunder);
    EXPECT_FALSE(source.isPlaying());  // the source's own clip was never played
    // The 0.5 s clip lasts 30 frames: 15 before the pause, then 14 and 1 after it. The 60 paused
    // frames alone would outlast it.
    step(15);
    source.pause();
    step(60);
    EXPECT_EQ(source.oneShotsPlaying(), 1);
    source.unPause();
    step(14);
    EXPECT_EQ(source.oneShotsPlaying(), 1);
    step();
    EXPECT_EQ(source.oneShotsPlaying(), 0);
}

TEST_F(AudioTest, ChangingTheClipOfASoundingSourceStopsIt) {
    source.play();
    source.setClip(horn);  // the same clip: nothing happens
    EXPECT_TRUE(source.isPlaying());
    source.setClip(thunder);
    EXPECT_FALSE(source.isPlaying());
    source.play();
    // The stop line names the old clip, so the source has to stop before the new clip replaces it.
    EXPECT_EQ(sounds(), (Lines{"play horn", "stop horn", "play thunder"}));
}

TEST_F(AudioTest, DeactivationStopsAndUnregistersAndAnInactiveSourceCannotPlay) {
    auto& audio = engine.world<AudioSystem>();
    source.loop = true;
    source.play();
    ASSERT_EQ(audio.sources(), (std::vector<AudioSource*>{&source}));
    // Discards the play event, so that the next drain shows only what the deactivation caused.
    drainedKinds();

    car.setActive(false);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(audio.sources().empty());
    EXPECT_EQ(drainedKinds(), (std::vector{Kind::Stop}));
    LogCapture logged(log);
    source.play();
    source.playOneShot(thunder);
    EXPECT_TRUE(logged.contains("cannot play horn"));
    EXPECT_TRUE(logged.contains("cannot play thunder"));
    EXPECT_FALSE(source.isPlaying());
    // The two refused calls left no trace line, only log messages.
    EXPECT_EQ(sounds(), (Lines{"play horn", "stop horn"}));

    // Play on awake restarts it every time the source comes back.
    source.playOnAwake = true;
    car.setActive(true);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(audio.sources().size(), 1u);

    // Destroying it while it plays stops it the same way.
    engine.destroy(car);
    // The destruction is given a frame to take effect. The source reference must not be used after
    // this; only the audio system and the trace are checked.
    step();
    EXPECT_TRUE(audio.sources().empty());
    EXPECT_EQ(sounds(), (Lines{"play horn", "stop horn", "play horn", "stop horn"}));
}

TEST_F(AudioTest, UndrainedQueueKeepsOnlyTheNewestEvents) {
    auto& audio = engine.world<AudioSystem>();
    // Closed so that the loop does not write a trace line for each play.
    engine.trace().close();
    for (std::size_t i = 0; i < AudioSystem::kMaxQueuedEvents + 10; ++i) source.play();
    source.stop();
    auto events = audio.drainEvents();
    ASSERT_EQ(events.size(), AudioSystem::kMaxQueuedEvents);
    // The stop was queued last, after more plays than the queue holds, so finding it at the end
    // shows that older events made room for it.
    EXPECT_EQ(events.back().kind, Kind::Stop);
}

// Sound synthesis -------------------------------------------------------------------------------

struct Promise {
    SoundKind kind;
    double seconds;
};

// Lengths in seconds, one row for each sound kind. A new kind needs a row here, or the size check
// in the next test fails.
constexpr Promise kPromised[] = {
    {SoundKind::Horn, 0.7},     {SoundKind::DoorOpen, 0.6},   {SoundKind::DoorClose, 0.45},
    {SoundKind::SideDoor, 1.3}, {SoundKind::Boarding, 4.0},   {SoundKind::Victory, 2.2},
    {SoundKind::Thunder, 4.5},  {SoundKind::EngineLoop, 2.0}, {SoundKind::Click, 0.06},
    {SoundKind::Coin, 0.4},     {SoundKind::SpinTick, 0.035}, {SoundKind::Music1, 8.0},
    {SoundKind::Music2, 10.0},  {SoundKind::Music3, 13.714},  {SoundKind::Thump, 0.35},
};

TEST(SoundSynthTest, EverySoundIsDeterministicInRangeAndAsLongAsPromised) {
    ASSERT_EQ(std::size(kPromised), kAllSoundKinds.size());
    std::set<std::string> names;
    for (const Promise& p : kPromised) {
        SCOPED_TRACE(std::string(soundName(p.kind)));
        AudioClipRef a = makeSound(p.kind), b = makeSound(p.kind);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->sampleData(), b->sampleData());
        EXPECT_EQ(a->name, soundName(p.kind));
        names.insert(a->name);
        EXPECT_EQ(a->sampleRate, kSynthSampleRate);
        EXPECT_NEAR(a->length, p.seconds, 0.001);
        EXPECT_DOUBLE_EQ(a->length, static_cast<double>(a->sampleData().size()) / kSynthSampleRate);
        // Looping sounds may last up to 20 s, the others up to 5 s.
        EXPECT_LE(a->length, soundLoops(p.kind) ? 20.0 : 5.0);

        // maxStep is the largest jump between neighbouring samples. It serves as the limit for the
        // seam of a loop: if no step inside exceeds 0.1, the jump from the end back to the start
        // may not either.
        float peak = 0, maxStep = 0;
        for (std::size_t i = 0; i < a->sampleData().size(); ++i) {
            float s = a->sampleData()[i];
            // Must come before the maxima: std::max(peak, NaN) returns peak, so a NaN would pass
            // unnoticed.
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::fabs(s));
            if (i > 0) maxStep = std::max(maxStep, std::fabs(s - a->sampleData()[i - 1]));
        }
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(peak, 0.3f);     // not silent
        if (soundLoops(p.kind)) {  // the jump from the last sample to the first is no click
            EXPECT_LE(std::fabs(a->sampleData().front() - a->sampleData().back()), maxStep);
        }
    }
    // Fewer names than kinds would mean that two kinds share a name or that a row of the table is
    // repeated.
    EXPECT_EQ(names.size(), kAllSoundKinds.size());
}

TEST(SoundSynthTest, SeedsGiveVariantsAndANameCanBeGiven) {
    AudioClipRef one = makeSound(SoundKind::Thunder, 1);
    AudioClipRef two = makeSound(SoundKind::Thunder, 2, "thunder2");
    EXPECT_NE(one->sampleData(), two->sampleData());
    EXPECT_EQ(two->name, "thunder2");
    // The default name gives the same samples, so the name has no part in the synthesis.
    EXPECT_EQ(makeSound(SoundKind::Thunder, 2)->sampleData(), two->sampleData());
}

TEST(SoundSynthTest, AClipIsMadeOncePerProcessAndItsSamplesOnlyWhenAsked) {
    // A seed no other test uses, so nothing has asked for these samples yet.
    AudioClipRef a = makeSound(SoundKind::Music3, 424242);
    EXPECT_EQ(makeSound(SoundKind::Music3, 424242), a);  // the same clip: a mixer keys on it
    AudioClipRef renamed = makeSound(SoundKind::Music3, 424242, "music_6");
    ASSERT_TRUE(a->generated);
    // Has to be checked before sampleData() is called below, since that call makes the samples.
    EXPECT_FALSE(a->generated->made());
    EXPECT_NEAR(a->length, 13.714, 0.001);  // known without the samples
    // The length in seconds times the rate may miss a whole number slightly, hence the rounding.
    EXPECT_EQ(a->sampleData().size(), static_cast<std::size_t>(std::lround(a->length * a->sampleRate)));
    EXPECT_TRUE(renamed->generated->made());  // one set of samples under both names
    EXPECT_EQ(&renamed->sampleData(), &a->sampleData());
}

TEST(SoundSynthTest, AMixersWorkerCanSynthesiseEverySoundMadeSoFar) {
    // The count covers the whole process, including sounds from earlier tests, so only the
    // difference is compared. The seed must be unused elsewhere, or the clips would already exist
    // and the count would not rise by 2.
    const std::size_t before = soundsMade();
    AudioClipRef a = makeSound(SoundKind::Boarding, 535353), b = makeSound(SoundKind::Horn, 535353);
    EXPECT_EQ(soundsMade(), before + 2);
    EXPECT_FALSE(a->generated->made() || b->generated->made());
    synthesiseMadeSounds();
    EXPECT_TRUE(a->generated->made() && b->generated->made());
}

}  // namespace
}  // namespace vr::testing
