// The autoplay pilot plays the real scenes headless from the start scene, on a fresh store.
#include "app/autoplay.hpp"
#include "app/systems.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"
#include "engine/ui.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/gameplay/level_facts.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/motion/character_controller.hpp"
#include "platform/vehicle/control_mode.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "scenes/back_on_road.hpp"
#include "scenes/level_data.hpp"
#include "scenes/scenes.hpp"

namespace {

constexpr vr::Ticks kFrame = vr::kTicksPerSecond / 60;
constexpr std::uint64_t kMaxFrames = 60ull * 60 * 30;  // half an hour of play

/// The first level whose driver starts at the wheel.
int levelAtTheWheel() {
    for (int L = 0; L < game::kLevelCount; ++L)
        if (game::levelFacts(L).driverAtWheel) return L;
    return -1;
}

// The tables the scene is built from and the pilot drives by.
TEST(LevelTables, TheRoadIsClearAndEveryWalkEndsOnItsSeat) {
    for (int L = 0; L < scenes::kLevelCount; ++L) {
        const scenes::LevelData& d = scenes::level(L);
        EXPECT_GT(d.buildings.size(), 10u) << L;
        for (const auto& b : d.buildings)
            for (float u : {-0.5f, 0.5f})
                for (float v : {-0.5f, 0.5f}) {
                    vr::Vec3 corner = b.pose.toWorld({u * b.size.x, 0, v * b.size.z});
                    EXPECT_GE(scenes::distanceToRoute(d.route, corner), 9.9f) << "level " << L;
                }
        for (const auto& car : d.parkedCars)
            EXPECT_GE(scenes::distanceToRoute(d.route, car.position), 6.5f) << "level " << L;
        // The van boards and drops on a straight stretch, beside the zone that stopped it.
        for (float at : {d.pickAt, d.finishAt}) {
            scenes::Pose zone = scenes::routePose(d.route, at);
            scenes::Pose after = scenes::routePose(d.route, at + 12);
            EXPECT_EQ(zone.yaw, after.yaw) << "level " << L << " at " << at;
        }
        EXPECT_LT(d.pickAt, d.finishAt);
        const game::LevelFacts& facts = d.facts();
        ASSERT_EQ(static_cast<int>(d.walks.size()), facts.passengers) << L;
        EXPECT_EQ(static_cast<int>(d.dropSpots.size()), facts.passengers) << L;
        for (int i = 0; i < facts.passengers; ++i) {
            const auto& w = d.walks[static_cast<std::size_t>(i)];
            EXPECT_EQ(w.name, "Charactr" + std::to_string(i + 1));
            vr::Vec3 seat = d.boarding.toWorld(scenes::seatPosition(facts.pickDoor, i));
            EXPECT_LT(distance(w.waypoints.back(), seat), 1e-4f) << w.name << " level " << L;
            // Through the door zone of the door they board by.
            vr::Vec3 door = d.boarding.toWorld(
                facts.pickDoor == scenes::Door::Side ? scenes::kSideDoorZone : scenes::kBackDoorZone);
            bool throughDoor = false;
            for (vr::Vec3 p : w.waypoints)
                throughDoor =
                    throughDoor || (std::abs(p.x - door.x) < 0.3f && std::abs(p.z - door.z) < 0.3f);
            EXPECT_TRUE(throughDoor) << w.name << " level " << L;
        }
    }
}

class AutoplayTest : public ::testing::Test {
protected:
    AutoplayTest() {
        settings.openInMemory();
        app::registerSystems(engine);
        vr::vehicle::ControlSettings::setMobileControlMode(vr::vehicle::ControlMode::TouchButtons);
        scenes::registerAll(engine);
        engine.loadScene(scenes::kStartScene);
    }

    /// Runs the pilot until it is done; the frames it took.
    std::uint64_t play(app::AutoPilot& pilot) {
        std::uint64_t n = 0;
        for (; n < kMaxFrames && !engine.quitRequested(); ++n) {
            pilot.beforeFrame();
            engine.frame(kFrame);
        }
        return n;
    }

    int stored(const std::string& key) { return settings.getInt(key); }

    void press(const char* name) {
        ASSERT_EQ(engine.world<vr::UiSystem>().press(name), vr::PressResult::Clicked) << name;
    }

    /// As a player would: level 1 straight from the level index, the introduction skipped, the
    /// driver walked in and the engine started.
    void startLevel1ByHand() {
        game::Menu_manager::VanLevels(engine) = 1;
        engine.loadScene(scenes::kGameplayScene);
        engine.frame(kFrame);
        press("Skip");
        engine.frame(kFrame);
        auto* walker = engine.find("thirdperson")->getComponent<vr::motion::CharacterController>();
        walker->autopilotTarget = engine.find("doorpoint1")->position();
        for (int i = 0; i < 60 * 10; ++i) engine.frame(kFrame);
        press("Start_engin");
    }

    std::ostringstream out;
    vr::Log log;
    vr::SettingsStore settings{log};
    vr::SettablePlatformServices platform;
    vr::Engine engine{log, settings, platform};
};

TEST_F(AutoplayTest, PlaysAllFiveLevelsAndReturnsToTheMenu) {
    vr::LogCapture errors(log);
    app::AutoPilot pilot(engine, {0, false, &out});
    play(pilot);
    ASSERT_TRUE(pilot.done()) << out.str();
    EXPECT_EQ(pilot.exitStatus(), 0) << out.str();
    EXPECT_EQ(pilot.levelsCompleted(), 5) << out.str();
    EXPECT_EQ(stored("coins"), 2500);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stored("Quorlix" + std::to_string(i)), 1) << i;
    EXPECT_EQ(engine.activeSceneName(), "Van_menu");

    // Every milestone of every level, in mission order.
    const std::string text = out.str();
    for (int level = 0; level < 5; ++level) {
        std::size_t from = 0;
        for (const char* m :
             {"introduction ended", "driver seated", "engine started", "pick point reached",
              "boarding done", "finish reached", "complete panel shown"}) {
            auto at = text.find("level " + std::to_string(level) + ": " + m, from);
            ASSERT_NE(at, std::string::npos) << "level " << level << ": " << m << "\n" << text;
            from = at;
        }
    }
    EXPECT_NE(text.find("5 of 5 levels completed"), std::string::npos) << text;
    // The content is complete: nothing the components reach for is missing.
    for (const auto& [level, line] : errors.lines) EXPECT_NE(level, vr::LogLevel::Error) << line;
}

TEST_F(AutoplayTest, WatchesTheIntroductionOfALockedLevelChosenByIndex) {
    app::AutoPilot pilot(engine, {4, true, &out});
    play(pilot);
    ASSERT_TRUE(pilot.done()) << out.str();
    EXPECT_EQ(pilot.exitStatus(), 0) << out.str();
    EXPECT_EQ(pilot.levelsCompleted(), 1);
    EXPECT_EQ(stored("coins"), 500);
    EXPECT_EQ(stored("Quorlix4"), 1);
    EXPECT_EQ(stored("Quorlix0"), 0);
    // Level 4's introduction runs its full length.
    const std::string text = out.str();
    const auto line = text.find("level 4: introduction ended at");
    ASSERT_NE(line, std::string::npos) << text;
    const std::string ended = text.substr(line, text.find('\n', line) - line);
    char full[32];
    std::snprintf(full, sizeof full, "(+%.2f s)", game::levelFacts(4).introSeconds);
    EXPECT_NE(ended.find(full), std::string::npos) << ended;
}

TEST_F(AutoplayTest, TakesOverALevelThatAPlayerIsDriving) {
    // A player drives off, then hands over.
    startLevel1ByHand();
    engine.input().throttle = 1;
    for (int i = 0; i < 60 * 3; ++i) engine.frame(kFrame);
    ASSERT_GT(engine.find("PlayerVan1")->getComponent<vr::vehicle::VanController>()->speedKmh(),
              20);

    app::AutoPilot pilot(engine, {1, false, &out});
    play(pilot);
    EXPECT_EQ(pilot.exitStatus(), 0) << out.str();
    EXPECT_EQ(pilot.levelsCompleted(), 4) << out.str();
    EXPECT_NE(out.str().find("level 1 taken over"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("level 1: pick point reached"), std::string::npos) << out.str();
    EXPECT_EQ(stored("coins"), 2000);
}

TEST_F(AutoplayTest, TakesOverUnderAPauseThatThePlayerResumesFirst) {
    // Driving level 1, the player pauses and opens the options; the pilot takes over (and
    // closes them), then the player resumes before the pilot can.
    startLevel1ByHand();
    for (int i = 0; i < 60; ++i) engine.frame(kFrame);
    press("Game_Pause");
    for (int i = 0; i < 60 * 5; ++i) engine.frame(kFrame);
    press("open_optionspnl");
    engine.frame(kFrame);

    app::AutoPilot pilot(engine, {1, false, &out});
    pilot.beforeFrame();
    engine.frame(kFrame);
    press("Game_resume");
    play(pilot);
    EXPECT_EQ(pilot.exitStatus(), 0) << out.str();
    EXPECT_NE(out.str().find("level 1: pick point reached"), std::string::npos) << out.str();
}

TEST_F(AutoplayTest, AWalkingKeyHeldAsTheDriverGetsInIsLetGo) {
    // The on-foot pad hides under the finger, so the release never reaches it: a back key
    // left down would brake the van for good, with no pad left to lift it.
    game::Menu_manager::VanLevels(engine) = 1;
    engine.loadScene(scenes::kGameplayScene);
    engine.frame(kFrame);
    auto& ui = engine.world<vr::UiSystem>();
    ASSERT_EQ(ui.press("Skip"), vr::PressResult::Clicked);
    engine.frame(kFrame);
    const vr::UiRect r = engine.find("walk_back")->getComponent<vr::RectTransform>()->screenRect();
    const vr::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    ui.pointerDown(centre);
    ASSERT_TRUE(engine.input().key(vr::Key::S));
    const vr::Ref<vr::SceneObject> pad = engine.find("char_control")->ref();
    engine.find("thirdperson")->setPosition(engine.find("doorpoint1")->position());
    for (int i = 0; i < 10 && pad->activeSelf(); ++i) engine.frame(kFrame);
    ASSERT_FALSE(pad->activeSelf());
    EXPECT_FALSE(engine.input().key(vr::Key::S));
    ui.pointerUp(centre);
    EXPECT_FALSE(engine.input().key(vr::Key::S));
}

TEST_F(AutoplayTest, LetsGoOfThePedalsWhileAFullScreenAdCoversTheLevel) {
    // Held under the ad, the van would drive on blind off the road.
    engine.frame(kFrame);  // the start scene brings the ads up
    game::Menu_manager::VanLevels(engine) = 1;
    engine.loadScene(scenes::kGameplayScene);
    engine.frame(kFrame);
    app::AutoPilot pilot(engine, {1, false, &out});
    auto& ads = engine.world<vr::ads::AdsSandbox>();
    auto* van = engine.find("PlayerVan1")->getComponent<vr::vehicle::VanController>();
    auto run = [&](auto until) {
        for (int i = 0; i < 60 * 60 && !until(); ++i) {
            pilot.beforeFrame();
            engine.frame(kFrame);
        }
        return until();
    };
    ASSERT_TRUE(run([&] { return van->engineRunning && engine.input().throttle > 0; })) << out.str();
    ads.setAppState(vr::ads::AppState::Background);
    ads.setAppState(vr::ads::AppState::Foreground);
    ASSERT_TRUE(run([&] { return ads.displayState().fullScreen.has_value(); })) << out.str();
    pilot.beforeFrame();
    EXPECT_EQ(engine.input().throttle, 0);
    EXPECT_EQ(engine.input().steer, 0);
    EXPECT_TRUE(run([&] { return !ads.displayState().fullScreen; }));
    EXPECT_TRUE(run([&] { return engine.input().throttle > 0; }));  // and on once it is gone
}

TEST_F(AutoplayTest, ALevelOverItsTimeLimitFailsWithTheLastMilestone) {
    app::AutoPilotOptions options{0, false, &out};
    options.levelTimeLimit = 5;  // walking in and the boarding shot take longer
    app::AutoPilot pilot(engine, options);
    play(pilot);
    ASSERT_TRUE(pilot.done());
    EXPECT_EQ(pilot.exitStatus(), 1);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_NE(out.str().find("level 0 FAILED"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("last milestone: introduction ended"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("0 of 5 levels completed"), std::string::npos) << out.str();
}

}  // namespace

TEST(BackOnRoad, PutsALostVanBackBeforeItsNextGoalAtRestAndOnlyWhileDriving) {
    vr::Log log;
    vr::SettingsStore settings{log};
    settings.openInMemory();
    vr::SettablePlatformServices platform;
    vr::Engine engine{log, settings, platform};
    vr::vehicle::ControlSettings::setMobileControlMode(vr::vehicle::ControlMode::TouchButtons);
    scenes::registerAll(engine);
    const int level = levelAtTheWheel();
    ASSERT_GE(level, 0);
    game::Menu_manager::VanLevels(engine) = level;
    engine.loadScene(scenes::kGameplayScene);
    engine.frame(kFrame);
    auto& ui = engine.world<vr::UiSystem>();
    ASSERT_EQ(ui.press("Skip"), vr::PressResult::Clicked);
    for (int i = 0; i < 60 && !engine.find("startbtn"); ++i) engine.frame(kFrame);

    const scenes::LevelData& d = scenes::level(level);
    vr::SceneObject& van = *engine.find("PlayerVan1");
    auto& body = *van.getComponent<vr::Body>();
    const vr::Ref<vr::SceneObject> pick =
        engine.find("pickpoint" + std::to_string(level))->ref();
    // Behind the row of buildings, beside a stretch of road near the start.
    auto lose = [&](float at) {
        van.setPosition(scenes::routePose(d.route, at).toWorld({28, 0, 0}));
        body.velocity = {3, 0, 1};
    };

    // Before the engine runs the control is not there to press, and nothing moves.
    lose(15);
    const vr::Vec3 parked = van.position();
    EXPECT_NE(ui.press("Back_on_road"), vr::PressResult::Clicked);
    EXPECT_EQ(van.position().x, parked.x);

    ASSERT_EQ(ui.press("Start_engin"), vr::PressResult::Clicked);
    engine.frame(kFrame);
    struct Case {
        const char* what;
        float lostAt;  // metres along the route the van is lost beside
        float backAt;  // and where it is put back; < 0 for anywhere short of the pick point
    };
    // Lost beside the road near the start, and far past the pick point near the finish: either
    // way the van comes back short of the pick point it has not reached.
    const float shortOfPick = d.pickAt - scenes::kBackOnRoadShort;
    for (const Case c : {Case{"near the start", 15, 15},
                         Case{"past the pick point", d.finishAt - 5, -1}}) {
        SCOPED_TRACE(c.what);
        lose(c.lostAt);
        ASSERT_EQ(ui.press("Back_on_road"), vr::PressResult::Clicked);
        const float at = scenes::routeProgress(d.route, van.position(), 0, d.finishAt);
        EXPECT_LT(scenes::distanceToRoute(d.route, van.position()), 0.1f);
        EXPECT_LE(at, shortOfPick + 0.1f);
        if (c.backAt >= 0) {
            EXPECT_NEAR(at, c.backAt, 1.0f);
        }
        EXPECT_NEAR(van.rotation().yawDegrees(), scenes::routePose(d.route, at).yaw, 0.5f);
        EXPECT_EQ(body.velocity.length(), 0);
        EXPECT_TRUE(pick->activeSelf());
    }

    // In the pick zone the glide takes the van and boarding begins: the control does nothing.
    van.setPosition(scenes::routePose(d.route, d.pickAt).position);
    for (int i = 0; i < 60 * 5 && engine.find("controlpnl"); ++i) engine.frame(kFrame);
    ASSERT_EQ(engine.find("controlpnl"), nullptr);
    EXPECT_NE(ui.press("Back_on_road"), vr::PressResult::Clicked);
    engine.frame(kFrame);
    EXPECT_GT(scenes::routeProgress(d.route, van.position(), 0, d.finishAt), shortOfPick + 5);
}
