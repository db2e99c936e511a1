// World ambience: weather presets, the lightning cycle, traffic cars, the music player, spinning
// props, the orbit-camera drag area, and the content that wires them into a scene.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "game/world/lightning.hpp"
#include "game/world/random_sounds_script.hpp"
#include "game/world/rotation.hpp"
#include "game/world/traffic_behavior.hpp"
#include "game/world/ui_drag_handler.hpp"
#include "game/world/weather_setting.hpp"
#include "platform/vehicle/orbit_camera.hpp"
#include "scenes/world_content.hpp"
#include "tests/engine/engine_fixture.hpp"

namespace game {
namespace {

using vr::Color;
using vr::LightShadows;
using vr::SceneObject;
using Bytes = std::array<int, 3>;

// The lightning tests turn ticks into frame numbers with this length, so it has to equal what a
// plain step() advances.
constexpr vr::Ticks kFrame = vr::kTicksPerSecond / 60;

// Bytes run from 0 to 255 and alpha is fixed at 1. For example, 51 becomes 0.2.
Color rgb(Bytes b) {
    return {static_cast<float>(b[0]) / 255.0f, static_cast<float>(b[1]) / 255.0f,
            static_cast<float>(b[2]) / 255.0f, 1.0f};
}

// Compares with == and no tolerance, so a preset that is off by a single byte fails. The message
// scales the channels back to bytes to be read against the table.
void expectColor(Color actual, Bytes expected, const char* what) {
    const Color e = rgb(expected);
    EXPECT_TRUE(actual.r == e.r && actual.g == e.g && actual.b == e.b && actual.a == e.a)
        << what << ": " << actual.r * 255 << ", " << actual.g * 255 << ", " << actual.b * 255
        << ", alpha " << actual.a;
}

// A file that can't be opened gives an empty list, which the caller's comparison then reports as
// missing presets.
std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class WorldTest : public vr::testing::EngineTest {
protected:
    vr::RenderSettings& render() { return engine.world<vr::RenderState>().settings(); }
    // Callers drain after single steps when they need to tie an event to the frame it happened in.
    std::vector<vr::AudioEvent> drainAudio() { return engine.world<vr::AudioSystem>().drainEvents(); }
};

// Weather -------------------------------------------------------------------------------------

struct PresetCase {
    const char* name;
    void (WeatherSetting::*apply)();  // nullptr: the start preset, applied when it starts
    bool rain;
    // Index into Skybox in the order rig() fills it: 0 clear, 1 rainy, 2 evening.
    std::size_t sky;
    Bytes sun;
    LightShadows shadows;
    float intensity;
    Bytes ambientSky, ambientEquator, ambientGround, fog;
};

// The row order is also the order that the trace check expects. The day row differs from the start
// row in the sun's colour and the ambient sky alone, so those two columns tell them apart.
const PresetCase kPresets[] = {
    {"start", nullptr, false, 0, {255, 255, 244}, LightShadows::Soft, 1.5f, {255, 255, 255},
     {214, 214, 214}, {188, 188, 188}, {224, 217, 202}},
    {"day", &WeatherSetting::Day_Weather, false, 0, {245, 245, 245}, LightShadows::Soft, 1.5f,
     {217, 201, 185}, {214, 214, 214}, {188, 188, 188}, {224, 217, 202}},
    {"rain", &WeatherSetting::Rain_Weather, true, 1, {229, 229, 229}, LightShadows::None, 1.0f,
     {138, 138, 138}, {125, 125, 125}, {94, 94, 94}, {106, 106, 106}},
    {"evening", &WeatherSetting::Evining_Weather, false, 2, {255, 255, 255}, LightShadows::Soft,
     1.0f, {240, 214, 192}, {202, 193, 188}, {188, 188, 188}, {219, 199, 199}},
};

class WeatherTest : public WorldTest {
protected:
    struct Rig {
        SceneObject* rain;
        vr::Light* sun;
        WeatherSetting* weather;
        SceneObject* holder;  // inactive until started
    };

    // Builds a fresh set of objects under the same names, and earlier sets stay in the scene.
    // Tests should therefore use the returned pointers, as a search by name could find an older
    // set.
    Rig rig() {
        SceneObject& sunObject = engine.createObject("directionallight");
        auto& sun = sunObject.addComponent<vr::Light>();
        SceneObject& rain = engine.createObject("rain");
        SceneObject& holder = engine.createObject("WeatherSetting");
        // Switched off before the component is added, so the start preset waits until the test has
        // scrambled the scene and activates the holder.
        holder.setActive(false);
        auto& w = holder.addComponent<WeatherSetting>();
        w.directionallight = sunObject.ref();
        w.rain = rain.ref();
        for (const char* n : {"clear", "rainy", "evening"})
            w.Skybox.push_back(vr::makeMaterial(n, vr::kWhite));
        return {&rain, &sun, &w, &holder};
    }

    /// Everything a preset sets, set to something no preset uses; fog on/off, mode and density
    /// to values the presets must keep.
    void scramble(const Rig& r, bool rain) {
        r.rain->setActive(rain);
        r.sun->color = Color::fromBytes(1, 2, 3);
        r.sun->shadows = LightShadows::Hard;
        r.sun->intensity = 7;
        auto& s = render();
        // A null sky matches none of the Skybox entries, so a preset that forgot to set its sky is
        // caught even when it wants the one already shown.
        s.skyMaterial = nullptr;
        s.ambientSky = s.ambientEquator = s.ambientGround = s.fogColor = Color::fromBytes(9, 9, 9);
        s.fog = true;
        s.fogMode = vr::FogMode::Linear;
        s.fogDensity = 0.123f;
    }
};

TEST_F(WeatherTest, EachPresetSetsItsColumnExactlyAndTracesItInOrder) {
    const auto tracePath = std::filesystem::path(::testing::TempDir()) / "world_weather.jsonl";
    ASSERT_TRUE(engine.trace().open(tracePath.string()));
    for (const PresetCase& c : kPresets) {
        SCOPED_TRACE(c.name);
        Rig r = rig();
        // The holder is still inactive, so this frame applies no preset.
        step();
        scramble(r, true);
        r.holder->setActive(true);
        step();  // the start preset
        // The start row is checked as activation left it. The other rows are scrambled again
        // first, because values they share with the start preset, such as day's fog of 224, 217,
        // 202, would otherwise pass without being set.
        if (c.apply) {
            // Rain begins opposite to what the preset wants, so the call has to flip it. The trace
            // check further down looks for that switch.
            scramble(r, !c.rain);
            (r.weather->*c.apply)();
        }
        EXPECT_EQ(r.rain->activeSelf(), c.rain);
        // Compares the material itself, not its name, so it has to be this rig's own sky and not
        // the equally named one of an earlier round.
        EXPECT_EQ(render().skyMaterial, r.weather->Skybox[c.sky]);
        expectColor(r.sun->color, c.sun, "sun");
        EXPECT_EQ(r.sun->shadows, c.shadows);
        EXPECT_EQ(r.sun->intensity, c.intensity);
        expectColor(render().ambientSky, c.ambientSky, "ambient sky");
        expectColor(render().ambientEquator, c.ambientEquator, "ambient equator");
        expectColor(render().ambientGround, c.ambientGround, "ambient ground");
        expectColor(render().fogColor, c.fog, "fog");
        EXPECT_TRUE(render().fog);
        EXPECT_EQ(render().fogMode, vr::FogMode::Linear);
        EXPECT_EQ(render().fogDensity, 0.123f);
    }
    // Closed before the file is read back, so that no lines are still waiting to be written.
    engine.trace().close();

    // Each preset traced once, after its rain switch.
    std::vector<std::string> presets;
    const auto lines = readLines(tracePath);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The key ends at the opening quote of the preset's name. The text from there to the next
        // quote is the name, so "preset":"rain" gives rain.
        static const std::string kKey = R"("ev":"weather","preset":")";
        const auto at = lines[i].find(kKey);
        if (at == std::string::npos) continue;
        const auto from = at + kKey.size();
        presets.push_back(lines[i].substr(from, lines[i].find('"', from) - from));
        // Guards the reads of the line before, which the rain switch must occupy.
        ASSERT_GT(i, 0u);
        // Of the four presets, rain alone switches the rain object on. The others must have traced
        // it going off.
        const bool raining = presets.back() == "rain";
        EXPECT_NE(lines[i - 1].find(std::string(R"("ev":"active","obj":"rain")")), std::string::npos)
            << lines[i - 1];
        EXPECT_NE(lines[i - 1].find(raining ? R"("value":true)" : R"("value":false)"),
                  std::string::npos)
            << lines[i - 1];
    }
    // The start preset of every rig, then the three public ones on theirs.
    EXPECT_EQ(presets, (std::vector<std::string>{"start", "start", "day", "start", "rain", "start",
                                                 "evening"}));
}

TEST_F(WeatherTest, ALowMemoryDeviceKeepsTheSunWithoutShadowsWhateverThePreset) {
    struct Case {
        int mb;
        bool shadows;  // the presets' own shadows come through
    };
    // The limit lies between 2048 and 2049 MB, and 2048 still counts as low memory.
    for (const Case m : {Case{1024, false}, Case{2048, false}, Case{2049, true}}) {
        // Set before the rig is built, so both the start preset and the one called later run under
        // this amount.
        platform.memoryMb = m.mb;
        for (const PresetCase& c : kPresets) {
            SCOPED_TRACE(std::to_string(m.mb) + " MB, " + c.name);
            Rig r = rig();
            step();
            r.sun->shadows = LightShadows::None;  // as the level's memory tier leaves it
            r.holder->setActive(true);
            step();  // the start preset
            if (c.apply) (r.weather->*c.apply)();
            // The sun begins without shadows, so at 2049 MB the soft presets have to switch them
            // on. The rain row expects none at either size and can't tell the tiers apart.
            EXPECT_EQ(r.sun->shadows, m.shadows ? c.shadows : LightShadows::None);
            expectColor(r.sun->color, c.sun, "sun");  // the rest of the preset as ever
        }
    }
}

// Three parts are absent: the rain reference is unset, Skybox is empty although rain wants entry
// 1, and the sun object carries no light. Each must cost one log line and stop nothing else.
TEST_F(WeatherTest, MissingPartsAreLoggedAndTheRestIsApplied) {
    SceneObject& bare = engine.createObject("bare_sun");  // no light on it
    auto& w = engine.createObject("WeatherSetting").addComponent<WeatherSetting>();
    w.directionallight = bare.ref();
    vr::LogCapture logs(log);
    const auto before = render().skyMaterial;

    // Called before any step, so the start preset has not run and its own complaints don't add to
    // the three lines counted below.
    w.Rain_Weather();

    EXPECT_EQ(logs.lines.size(), 3u);
    EXPECT_TRUE(logs.contains("no rain object"));
    EXPECT_TRUE(logs.contains("no sky material 1"));
    EXPECT_TRUE(logs.contains("bare_sun has no light"));
    // With no material to put in its place, the current sky stays instead of being cleared.
    EXPECT_EQ(render().skyMaterial, before);
    expectColor(render().ambientSky, {138, 138, 138}, "ambient sky");
    expectColor(render().fogColor, {106, 106, 106}, "fog");
}

// Lightning -----------------------------------------------------------------------------------

class LightningTest : public WorldTest {
protected:
    // The storm is put together while inactive, because activation is what starts the cycle and
    // each test picks that frame itself. The flash is a separate object, so switching it off
    // doesn't stop the storm's cycle.
    LightningTest() {
        flash = &engine.createObject("lightning");
        flash->setActive(false);
        storm = &engine.createObject("storm");
        storm->setActive(false);
        storm->addComponent<vr::AudioSource>();
        lightning = &storm->addComponent<Lightning>();
        lightning->lightning = flash->ref();
        for (const char* n : {"t0", "t1", "t2"})
            lightning->Thunder.push_back(vr::makeSilentClip(n, 0.1));
    }

    /// Steps frames and returns what happened, as "<frame> on|off|<clip>".
    std::vector<std::string> run(int frames) {
        std::vector<std::string> out;
        for (int i = 0; i < frames; ++i) {
            step();
            const auto f = std::to_string(engine.time().frameCount());
            // Compared with the last state seen, which is a member and carries over from one run()
            // to the next. A test can split its time over several calls without a change being
            // reported twice.
            if (flash->activeSelf() != lit) {
                lit = flash->activeSelf();
                out.push_back(f + (lit ? " on" : " off"));
            }
            // Thunder is a one-shot, so other audio events are drained and dropped. Within a
            // frame, a change of the flash is listed ahead of a clip.
            for (const auto& ev : drainAudio())
                if (ev.kind == vr::AudioEvent::Kind::OneShot) out.push_back(f + " " + ev.clip->name);
        }
        return out;
    }

    // The conversion stops at the first character that isn't a digit, so "660 on" gives 660.
    static std::uint64_t frameOf(const std::string& event) { return std::stoull(event); }

    SceneObject* flash;
    SceneObject* storm;
    Lightning* lightning;
    bool lit = false;
};

TEST_F(LightningTest, DefaultsAndCycleFollowTheRandomDrawsToTheFrame) {
    EXPECT_EQ(lightning->offMin, 5.0f);
    EXPECT_EQ(lightning->offMax, 30.0f);
    EXPECT_EQ(lightning->onMin, 0.05f);
    EXPECT_EQ(lightning->onMax, 0.1f);

    // Starting some frames in shows that waits count from the activation and not from frame zero.
    step(7);
    // The cycle's draws, made in advance on a copy of the engine's generator.
    vr::Random draws = engine.random();
    std::uint64_t frame = engine.time().frameCount();
    vr::Ticks clock = engine.time().scaledTicks();
    // Predicts the frame on which a wait ends: rounded up to a whole frame and at least one frame
    // on. From frame 7, a wait of 5.01 s is 300.6 frames, due at 307.6, so it ends on frame 308.
    // The clock then moves to that frame, so the next wait starts from the late time and not from
    // the exact one.
    auto wait = [&](float seconds) {
        const vr::Ticks wake = clock + vr::secondsToTicks(seconds);
        frame = std::max(frame + 1, static_cast<std::uint64_t>((wake + kFrame - 1) / kFrame));
        clock = static_cast<vr::Ticks>(frame) * kFrame;
        return std::to_string(frame);
    };
    std::vector<std::string> expected;
    expected.push_back(wait(draws.range(5.0f, 30.0f)) + " on");
    // The draws must be made in the cycle's own order: delay to the thunder, clip, rest of the
    // flash, dark pause. All come from one generator, so swapping two of them would change every
    // value after them.
    for (int cycle = 0; cycle < 3; ++cycle) {
        const std::string thunderAt = wait(draws.range(0.25f, 2.0f));
        expected.push_back(thunderAt + " t" + std::to_string(draws.index(3)));
        expected.push_back(wait(draws.range(0.05f, 0.1f)) + " off");
        expected.push_back(wait(draws.range(5.0f, 30.0f)) + " on");
    }

    // No frame has passed since the generator and the clock were copied, so the cycle starts from
    // the same state as the prediction.
    storm->setActive(true);
    // Runs exactly to the last predicted event, so an extra event on the way or a late one shows
    // up as a difference.
    const auto seen = run(static_cast<int>(frame - engine.time().frameCount()));
    EXPECT_EQ(seen, expected);
}

TEST_F(LightningTest, FlashesLastPointThreeToTwoPointOneSecondsAndPausesFiveToThirty) {
    storm->setActive(true);
    const auto seen = run(60 * 60 * 12);  // twelve minutes: some thirty cycles
    // Twenty full cycles. Even if each wait took its longest, about 32.1 s a cycle, twelve minutes
    // would hold 22 of them, so the bound doesn't depend on the seed.
    ASSERT_GE(seen.size(), 60u);
    const double dt = 1.0 / 60;
    std::set<std::string> clips;
    // Events come in threes: on, clip, off. The bound leaves out a cycle cut short by the end of
    // the run.
    for (std::size_t i = 0; i + 2 < seen.size(); i += 3) {
        ASSERT_NE(seen[i].find(" on"), std::string::npos) << seen[i];
        ASSERT_NE(seen[i + 2].find(" off"), std::string::npos) << seen[i + 2];
        clips.insert(seen[i + 1].substr(seen[i + 1].find(' ') + 1));
        // Each wait ends on the first frame at or after its end: up to a frame late per wait.
        const double flash = static_cast<double>(frameOf(seen[i + 2]) - frameOf(seen[i])) * dt;
        const double toThunder = static_cast<double>(frameOf(seen[i + 1]) - frameOf(seen[i])) * dt;
        // The shortest flash is 0.25 s to the thunder plus 0.05 s after it. The 1e-9 absorbs the
        // rounding in multiplying frames by dt.
        EXPECT_GE(flash, 0.3 - 1e-9);
        // The longest is 2.0 s plus 0.1 s, with up to a frame more for each of the two waits.
        EXPECT_LT(flash, 2.1 + 2 * dt);
        EXPECT_GE(toThunder, 0.25 - 1e-9);
        EXPECT_LT(toThunder, 2.0 + dt);
        // The dark pause is measured to the next flash, which the last cycle may not have.
        if (i + 3 < seen.size()) {
            const double dark = static_cast<double>(frameOf(seen[i + 3]) - frameOf(seen[i + 2])) * dt;
            EXPECT_GE(dark, 5.0 - 1e-9);
            EXPECT_LT(dark, 30.0 + dt);
        }
    }
    // Equal sets mean that each of the three clips was heard and no other.
    EXPECT_EQ(clips, (std::set<std::string>{"t0", "t1", "t2"}));
}

TEST_F(LightningTest, TimeScaleZeroFreezesTheCycle) {
    // Equal bounds make the first pause exactly one second, whatever is drawn.
    lightning->offMin = lightning->offMax = 1.0f;
    storm->setActive(true);  // at frame 0: the first flash is due one second of game time later
    engine.setTimeScale(0);
    // Ten seconds of frames with no game time: the frame counter runs on to 600 while the wait
    // stands still.
    EXPECT_TRUE(run(600).empty());
    engine.setTimeScale(1);
    const auto seen = run(60);
    ASSERT_FALSE(seen.empty());
    // 600 frozen frames and then the full 60 of the pause. A wait on real time would have ended
    // during the freeze.
    EXPECT_EQ(seen.front(), "660 on");
}

TEST_F(LightningTest, DeactivationEndsTheCycleAndReactivationStartsItOver) {
    lightning->offMin = lightning->offMax = 1.0f;
    storm->setActive(true);
    std::vector<std::string> seen;
    // Steps one frame at a time so that the loop stops on the frame the flash goes off, from which
    // the half pause is counted.
    while (seen.size() < 3) {  // one flash: on, thunder, off
        const auto more = run(1);
        seen.insert(seen.end(), more.begin(), more.end());
    }
    EXPECT_EQ(seen[0], "60 on");
    ASSERT_NE(seen[2].find(" off"), std::string::npos);
    // Half way through the dark pause.
    run(static_cast<int>(frameOf(seen[2]) + 30 - engine.time().frameCount()));
    storm->setActive(false);
    // Five seconds is far more than the half second that was left, so a cycle still running would
    // show here.
    EXPECT_TRUE(run(300).empty());

    const auto again = engine.time().frameCount();
    storm->setActive(true);
    // Seventy frames cover the new 60-frame pause with a little to spare. A cycle resumed where it
    // stopped would flash after about 30.
    seen = run(70);
    ASSERT_FALSE(seen.empty());
    // A full pause from the activation, not what was left of the old one.
    EXPECT_EQ(seen.front(), std::to_string(again + 60) + " on");
}

// Traffic -------------------------------------------------------------------------------------

class TrafficTest : public WorldTest {
protected:
    // With a physics step in each frame, a move is reported in the frame that follows it, and
    // seconds turn into frames at 50 to one.
    static constexpr vr::Ticks kStep = vr::kTicksPerSecond / 50;  // one physics step per frame

    struct Car {
        SceneObject* blinker;
        vr::AudioSource* horn;
    };

    // The trigger box reaches 6 m ahead of and behind the car. A mover 4.5 m long set at z 3 spans
    // 0.75 to 5.25 and is inside, while at z 100 it is far out.
    Car car(vr::Vec3 at) {
        SceneObject& o = engine.createObject("trafficcar");
        o.setPosition(at);
        auto& zone = o.addComponent<vr::BoxVolume>();
        zone.isTrigger = true;
        zone.size = {10, 3, 12};
        SceneObject& blinker = engine.createObject("Blinker", &o);
        blinker.setActive(false);
        auto& horn = engine.createObject("horn", &o).addComponent<vr::AudioSource>();
        horn.setClip(vr::makeSilentClip("horn", 0.7));
        auto& t = o.addComponent<TrafficBehavior>();
        t.Blinker = blinker.ref();
        t.horn = horn.ref<vr::AudioSource>();
        return {&blinker, &horn};
    }

    // Kinematic, so the mover stays where setPosition puts it and isn't pushed or pulled by the
    // physics.
    SceneObject& mover(const std::string& tag, vr::Vec3 at) {
        SceneObject& o = engine.createObject("mover_" + tag);
        o.setTag(tag);
        o.setPosition(at);
        o.addComponent<vr::Body>().isKinematic = true;
        o.addComponent<vr::BoxVolume>().size = {2, 2, 4.5f};
        return o;
    }

    /// One frame of one physics step; returns how often the horn was played in it.
    int frame(const Car& c) {
        step(1, kStep);
        int plays = 0;
        // Filtered by this horn's id, because cars from earlier cases are still in the scene and
        // report to the same queue.
        for (const auto& ev : drainAudio())
            if (ev.kind == vr::AudioEvent::Kind::Play && ev.source == c.horn->id()) ++plays;
        return plays;
    }
    int frames(const Car& c, int n) {
        int plays = 0;
        for (int i = 0; i < n; ++i) plays += frame(c);
        return plays;
    }
    std::uint64_t now() const { return engine.time().frameCount(); }
};

TEST_F(TrafficTest, OnlyThePlayerLightsTheBlinkerAndHonks) {
    struct Case {
        const char* tag;
        bool reacts;
    };
    // The lower-case "player" shows that the tag must match in case as well.
    const Case cases[] = {{"Player", true}, {"Untagged", false}, {"Passenger", false},
                          {"player", false}};
    float x = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tag);
        // The pairs of earlier cases aren't removed, so distance keeps a mover out of another
        // car's zone.
        x += 1000;  // each pair far from the others
        Car c = car({x, 0, 0});
        SceneObject& m = mover(k.tag, {x, 0, 100});
        // Lets the physics see the mover outside first, so that the jump to z 3 counts as an
        // entry.
        frames(c, 2);
        m.setPosition({x, 0, 3});
        EXPECT_EQ(frames(c, 2), k.reacts ? 1 : 0);
        EXPECT_EQ(c.blinker->activeSelf(), k.reacts);
        m.setPosition({x, 0, 100});
        frames(c, 2);
        // Holds in each case: the player's exit puts the blinker out, and for the other tags it
        // was never lit.
        EXPECT_FALSE(c.blinker->activeSelf());
    }
}

TEST_F(TrafficTest, HornOncePerApproachAndReadyFiveSecondsAfterTheFirstExit) {
    Car c = car({0, 0, 0});
    SceneObject& van = mover("Player", {0, 0, 100});
    auto in = [&] { van.setPosition({0, 0, 3}); };
    auto out = [&] { van.setPosition({0, 0, 100}); };
    frames(c, 2);

    in();
    // The horn sounds in the same frame that sees the van arrive.
    EXPECT_EQ(frame(c), 1);
    EXPECT_EQ(frames(c, 50), 0);  // staying in the zone: one honk only
    out();
    frame(c);
    ASSERT_FALSE(c.blinker->activeSelf());
    // The five seconds run from this frame. Later exits start timers of their own but don't put
    // this one off.
    const std::uint64_t firstExit = now();

    // Two quick returns: the blinker lights, the horn stays quiet; two re-arm timers run.
    for (int round = 0; round < 2; ++round) {
        // A round takes 98 frames, so the two later exits fall 98 and 196 frames after the first.
        // The horn is due again 54 frames after the last of them.
        frames(c, 48);
        in();
        EXPECT_EQ(frame(c), 0);
        EXPECT_TRUE(c.blinker->activeSelf());
        frames(c, 48);
        out();
        frame(c);
        EXPECT_FALSE(c.blinker->activeSelf());
    }
    // 5 s = 250 frames after the first exit, though the last exit was only 3 s ago.
    frames(c, static_cast<int>(firstExit + 250 - now()));
    in();
    // This is frame 251 after the first exit, one past the frame in which the timer ends.
    EXPECT_EQ(frame(c), 1);
    EXPECT_TRUE(c.blinker->activeSelf());
}

TEST_F(TrafficTest, ReturningJustBeforeTheFiveSecondsStaysQuiet) {
    struct Case {
        int framesAfterExit;  // of the frame that sees the van back
        int honks;
    };
    // The re-arm lands in frame 250, after that frame's trigger reports.
    const Case cases[] = {{250, 0}, {251, 1}};
    float x = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.framesAfterExit);
        x += 1000;
        Car c = car({x, 0, 0});
        SceneObject& van = mover("Player", {x, 0, 100});
        frames(c, 2);
        van.setPosition({x, 0, 3});
        ASSERT_EQ(frame(c), 1);
        van.setPosition({x, 0, 100});
        frame(c);
        const std::uint64_t exit = now();
        // Stops one frame short of the wanted one, since the van is moved next and the following
        // frame() sees it. For 250 it runs 249 frames here.
        frames(c, static_cast<int>(exit + k.framesAfterExit - 1 - now()));
        van.setPosition({x, 0, 3});
        EXPECT_EQ(frame(c), k.honks);
    }
}

// Music ---------------------------------------------------------------------------------------

class MusicTest : public WorldTest {
protected:
    // The script's own source is left unassigned, for Start to find. Tracks last 30 s, so the
    // half-second steps in the tests below don't reach a track's end.
    RandomSoundsScript& player(int tracks) {
        SceneObject& o = engine.createObject("musicplayer");
        auto& source = o.addComponent<vr::AudioSource>();
        auto& m = o.addComponent<RandomSoundsScript>();
        for (int i = 0; i < tracks; ++i)
            m.musicList.push_back(vr::makeSilentClip("track" + std::to_string(i), 30));
        (void)source;
        return m;
    }
};

TEST_F(MusicTest, StartTakesTheOwnSourceAndBecomesTheInstance) {
    auto& elsewhere = engine.createObject("speaker").addComponent<vr::AudioSource>();
    auto& first = player(1);
    auto& second = player(1);
    // Points at another object's source beforehand, so the check shows that starting replaces a
    // reference already set.
    first.audioSource = elsewhere.ref<vr::AudioSource>();
    step();
    EXPECT_EQ(first.audioSource.get(), first.object().getComponent<vr::AudioSource>());
    // Both players start in the same step, and the one created later takes the shared instance.
    EXPECT_EQ(RandomSoundsScript::Instannce.get(), &second);
}

TEST_F(MusicTest, PlaysAChosenTrackFromItsStartAndLogsPlay) {
    for (int tracks : {1, 3}) {
        SCOPED_TRACE(tracks);
        auto& m = player(tracks);
        step();
        vr::AudioSource& source = *m.audioSource;
        // Copied after the start-up step and drawn from once per play. With three tracks, a player
        // that drew more or less than once per call would soon fall out of line with the copy.
        vr::Random draws = engine.random();
        std::set<std::string> heard;
        for (int i = 0; i < 60; ++i) {
            vr::LogCapture logs(log);
            m.PlayRandomMusic();
            const int pick = draws.index(tracks);
            ASSERT_EQ(source.clip(), m.musicList[static_cast<std::size_t>(pick)]);
            EXPECT_TRUE(source.isPlaying());
            EXPECT_EQ(source.time(), 0.0);
            ASSERT_EQ(logs.lines.size(), 1u);
            EXPECT_EQ(logs.lines[0].second, "play");
            heard.insert(source.clip()->name);
            // Half a second. When the same track is picked twice running, the zero time checked
            // above holds only if the play starts it over.
            step(30);  // into the track, so a replay must rewind it
        }
        // Over 60 plays each track must come up at least once.
        EXPECT_EQ(heard.size(), static_cast<std::size_t>(tracks));
    }
}

TEST_F(MusicTest, AnEmptyListIsSilent) {
    auto& m = player(0);
    step();
    vr::LogCapture logs(log);
    // With nothing to choose from, the call ends before both the log line and the play, and leaves
    // the source as it was.
    m.PlayRandomMusic();
    EXPECT_TRUE(logs.lines.empty());
    EXPECT_FALSE(m.audioSource->isPlaying());
    EXPECT_TRUE(drainAudio().empty());
}

// Rotation ------------------------------------------------------------------------------------

void expectQuat(vr::Quat a, vr::Quat b) {
    // Compares component by component, so the sign counts: q and -q are the same rotation but
    // would not match here.
    EXPECT_NEAR(a.w, b.w, 1e-5f);
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(WorldTest, RotationTurnsAboutItsOwnAxesXThenYThenZ) {
    const vr::Quat start = vr::Quat::euler(10, 90, 0);
    const vr::Quat qx = vr::Quat::angleAxis(90, {1, 0, 0});
    const vr::Quat qy = vr::Quat::angleAxis(90, {0, 1, 0});
    const vr::Quat qz = vr::Quat::angleAxis(90, {0, 0, 1});
    struct Case {
        bool x, y, z;
        vr::Quat turn;  // one frame's turn, after the start rotation
    };
    // The first row sets no axis and expects the identity, so a prop with a speed but no axis must
    // stay still.
    const Case cases[] = {
        {false, false, false, {}}, {true, false, false, qx},     {false, true, false, qy},
        {true, true, false, qx * qy}, {false, true, true, qy * qz}, {true, true, true, qx * qy * qz},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x ? "x" : "") + (c.y ? "y" : "") + (c.z ? "z" : ""));
        SceneObject& parent = engine.createObject("parent");
        // A parent turned by 45 degrees makes local and world axes differ, so a turn about the
        // world's axes would miss the expected result.
        parent.setRotation(vr::Quat::yaw(45));  // own axes are local ones
        SceneObject& prop = engine.createObject("prop", &parent);
        prop.setLocalRotation(start);
        auto& r = prop.addComponent<Rotation>();
        r.speed = 5400;  // 90 degrees in a 1/60 s frame
        r.x = c.x;
        r.y = c.y;
        r.z = c.z;
        step();
        // The turn multiplies on the right of the start rotation, which makes it a turn about the
        // prop's own axes. The start is tilted as well as yawed, so the reverse order gives a
        // different result.
        expectQuat(prop.localRotation(), start * c.turn);
        // Stops this prop, which stays in the scene while later cases step.
        r.setEnabled(false);
    }
    // The order matters at these angles.
    EXPECT_GT(vr::angleBetween(qx * qy, qy * qx), 1.0f);
}

TEST_F(WorldTest, RotationFollowsScaledTime) {
    SceneObject& prop = engine.createObject("prop");
    auto& r = prop.addComponent<Rotation>();
    r.speed = 60;
    r.y = true;
    // One frame at full speed turns 1 degree. The 30 frames at half speed then add 15 and the 30
    // at zero add none, for 16 in all.
    step();
    engine.setTimeScale(0.5);
    step(30);  // 0.25 s of game time
    engine.setTimeScale(0);
    step(30);
    EXPECT_NEAR(prop.rotation().yawDegrees(), 60.0f / 60 + 15.0f, 1e-3f);
}

// Orbit drag ----------------------------------------------------------------------------------

TEST_F(WorldTest, DragsOnTheAreaTurnTheOrbitCameraWhenOneIsSet) {
    enum class Camera { Set, Unset, Destroyed };
    for (Camera which : {Camera::Set, Camera::Unset, Camera::Destroyed}) {
        SCOPED_TRACE(static_cast<int>(which));
        auto& camera = engine.createObject("orbitcamera").addComponent<vr::vehicle::OrbitCamera>();
        SceneObject& canvas = engine.createObject("canvas");
        canvas.addComponent<vr::Canvas>();
        canvas.addComponent<vr::RectTransform>().stretch();
        SceneObject& area = engine.createObject("orbit_drag_area", &canvas);
        area.addComponent<vr::RectTransform>().stretch();
        auto& handler = area.addComponent<UIDragHandler>();
        if (which != Camera::Unset) handler.cameraController = camera.ref<vr::vehicle::OrbitCamera>();
        // The drag is scaled by the length of the last frame, so one has to pass before the
        // pointer moves.
        step();  // a frame of 1/60 s: one pixel turns by the sensitivity
        if (which == Camera::Destroyed) {
            // Destroyed after the handler took its reference, so the drag meets a reference whose
            // target is gone. The camera variable can't be read from here on, which is why this
            // case checks only that nothing is logged.
            engine.destroy(camera.object());
            step();
        }
        vr::LogCapture logs(log);
        auto& ui = engine.world<vr::UiSystem>();
        ui.pointerDown({100, 100});
        ui.pointerMove({140, 120});  // begins the drag: the first drag event carries (40, 20)
        ui.pointerMove({150, 120});  // (10, 0)
        ui.pointerUp({150, 120});
        EXPECT_TRUE(logs.lines.empty());
        if (which == Camera::Set) {
            // The two moves add up to 40 + 10 pixels across and 20 up. Yaw starts at 0 and pitch
            // at 20, as the unset case confirms.
            EXPECT_FLOAT_EQ(camera.yaw(), 50 * camera.yawSensitivity);
            EXPECT_FLOAT_EQ(camera.pitch(), 20 + 20 * camera.pitchSensitivity);
        } else if (which == Camera::Unset) {
            EXPECT_EQ(camera.yaw(), 0.0f);
            EXPECT_EQ(camera.pitch(), 20.0f);
        }
        // Takes this round's full-screen area out of the way, so the next round's pointer lands on
        // its own.
        canvas.setActive(false);
    }
}

// Content -------------------------------------------------------------------------------------

class ContentTest : public WorldTest {
protected:
    /// Builds a scene with the ambience and starts it.
    void load(std::function<void(vr::Engine&)> build) {
        // The builder runs inside load(), so a lambda may capture the test's locals by reference.
        engine.registerScene(0, "world", std::move(build));
        vr::LogCapture logs(log);
        engine.loadScene(0);
        step();
        // Error lines alone fail the test. Warnings and plain messages are let through.
        for (const auto& [level, text] : logs.lines) EXPECT_NE(level, vr::LogLevel::Error) << text;
    }
    // Throws when the name is missing, so callers can use the result without a null check.
    SceneObject& named(std::string_view name) {
        SceneObject* o = engine.findAny(name);
        if (!o) throw std::runtime_error("no object " + std::string(name));
        return *o;
    }
};

TEST_F(ContentTest, GameplayAmbienceIsWiredUp) {
    // Declared outside the builder because the camera is created while the scene loads and its yaw
    // is read after the drag at the end.
    vr::Ref<vr::vehicle::OrbitCamera> orbit;
    load([&](vr::Engine& e) {
        auto& cam = e.createObject("orbitcamera").addComponent<vr::vehicle::OrbitCamera>();
        orbit = cam.ref<vr::vehicle::OrbitCamera>();
        scenes::WorldAmbienceHooks hooks;
        // The spots become trafficcar0 at z 20 and trafficcar1 at z 60. The 40 m between them let
        // the van set off one without the other.
        hooks.trafficSpots = {{{10, 0, 20}, 90}, {{-10, 0, 60}, 0}};
        hooks.orbitCamera = orbit;
        scenes::buildWorldAmbience(e, hooks);
    });
    auto* weather = named("WeatherSetting").getComponent<WeatherSetting>();
    ASSERT_NE(weather, nullptr);
    ASSERT_EQ(weather->Skybox.size(), 3u);
    EXPECT_EQ(render().skyMaterial, weather->Skybox[0]);  // the start preset
    EXPECT_EQ(weather->directionallight.get()->getComponent<vr::Light>()->type,
              vr::LightType::Directional);
    auto* lightning = named("storm").getComponent<Lightning>();
    ASSERT_NE(lightning, nullptr);
    EXPECT_EQ(lightning->Thunder.size(), 3u);
    EXPECT_FALSE(named("lightning").activeSelf());
    EXPECT_TRUE(named("storm").getComponent<vr::AudioSource>());

    auto& ui = engine.world<vr::UiSystem>();
    EXPECT_EQ(ui.press("Rain_Weather"), vr::PressResult::Clicked);
    EXPECT_TRUE(named("rain").activeSelf());
    EXPECT_EQ(render().skyMaterial, weather->Skybox[1]);
    EXPECT_EQ(ui.press("Evining_Weather"), vr::PressResult::Clicked);
    EXPECT_EQ(render().skyMaterial, weather->Skybox[2]);
    EXPECT_EQ(ui.press("Day_Weather"), vr::PressResult::Clicked);
    EXPECT_FALSE(named("rain").activeSelf());
    EXPECT_EQ(ui.press("PlayRandomMusic"), vr::PressResult::Clicked);
    EXPECT_TRUE(named("musicplayer").getComponent<vr::AudioSource>()->isPlaying());

    // The van coming up beside the second car lights its blinker and sounds its horn.
    SceneObject& car = named("trafficcar1");
    auto* traffic = car.getComponent<TrafficBehavior>();
    ASSERT_NE(traffic, nullptr);
    ASSERT_TRUE(traffic->Headlights && traffic->BrakeLights);
    SceneObject& van = engine.createObject("PlayerVan1");
    van.setTag("Player");
    van.setPosition({-13.5f, 0, 60});  // alongside the car, 1.5 m off its flank
    van.addComponent<vr::Body>().isKinematic = true;
    van.addComponent<vr::BoxVolume>().size = {2, 2, 4.5f};
    // A frame of 1/60 s is shorter than a physics step of 1/50 s and may hold none. Three frames
    // hold at least two, enough for the entry to be reported.
    step(3);
    EXPECT_TRUE(traffic->Blinker->activeSelf());
    EXPECT_TRUE(traffic->horn->isPlaying());
    // The first car stays dark, so the blinker answers to its own zone and not to the van merely
    // being in the scene.
    EXPECT_FALSE(named("trafficcar0").getComponent<TrafficBehavior>()->Blinker->activeSelf());

    // A drag anywhere on the screen turns the orbit camera; the weather strip keeps its clicks.
    ui.pointerDown({640, 500});
    ui.pointerMove({680, 500});
    ui.pointerUp({680, 500});
    EXPECT_GT(orbit->yaw(), 0.0f);

    // Searched from the prop downwards, as the turning part may be a child of the named object.
    EXPECT_NE(named("prop0").getComponentInChildren<Rotation>(), nullptr);
    EXPECT_NE(named("prop1").getComponentInChildren<Rotation>(), nullptr);
}

TEST_F(ContentTest, WeatherButtonsGoIntoTheGivenParentAndNoCameraIsNeeded) {
    load([](vr::Engine& e) {
        SceneObject& canvas = e.createObject("PauseCanvas");
        canvas.addComponent<vr::Canvas>();
        canvas.addComponent<vr::RectTransform>().stretch();
        scenes::WorldAmbienceHooks hooks;
        // A given parent takes the place of the ambience's own canvas. The camera and the traffic
        // spots stay at their defaults, empty.
        hooks.uiParent = &canvas;
        scenes::buildWorldAmbience(e, hooks);
    });
    EXPECT_EQ(engine.findAny("WeatherCanvas"), nullptr);
    SceneObject* button = engine.findAny("Rain_Weather");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isDescendantOf(named("PauseCanvas")));
    auto& ui = engine.world<vr::UiSystem>();
    // The same drag as in the test above, now with no camera to turn. It has to pass without harm.
    ui.pointerDown({640, 500});
    ui.pointerMove({680, 500});
    ui.pointerUp({680, 500});
    // No spots were given, so no cars are made.
    EXPECT_EQ(engine.findAny("trafficcar0"), nullptr);
}

TEST_F(ContentTest, MenuAmbiencePlaysMusicAndTurnsItsProp) {
    load([](vr::Engine& e) { scenes::buildMenuAmbience(e); });
    auto* source = named("menumusic").getComponent<vr::AudioSource>();
    ASSERT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->loop);
    SceneObject& table = named("turntable");
    // Read after load() has already stepped once, so the difference covers exactly the 30 frames
    // below.
    const float before = table.rotation().yawDegrees();
    step(30);
    // Half a second of turning, so the table runs at 20 degrees a second.
    EXPECT_NEAR(table.rotation().yawDegrees() - before, 10.0f, 0.01f);
}

}  // namespace
}  // namespace game
