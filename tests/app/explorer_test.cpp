// The explorer: each invariant check fires on a fault planted in a real level, the shrinker
// keeps the fewest whole units that still break, and a session's script replays its violation.
#include "app/explorer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/settings_store.hpp"
#include "engine/ui.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/ads/ads_controller.hpp"
#include "game/gameplay/van_manager.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "scenes/ui_kit.hpp"
#include "tests/test_files.hpp"

namespace {

using Plant = std::function<void(vr::Engine&)>;

std::filesystem::path scratch(const std::string& name) {
    auto dir = std::filesystem::path(::testing::TempDir()) / ("explorer_" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

/// Level 1 from its start with the invariants checked and `plant` before every frame.
std::optional<app::Violation> runPlanted(const std::string& name, const Plant& plant, int memoryMb = 4096,
                                         bool pilot = false, double seconds = 45, bool offline = false) {
    app::Options o;
    o.headless = true;
    o.level = 0;
    o.memoryMb = memoryMb;
    o.offline = offline;
    o.autoplay = pilot;
    o.checkInvariants = true;
    o.frames = static_cast<std::uint64_t>(seconds * 60);
    o.dataDir = scratch(name);
    std::optional<app::Violation> found;
    app::RunHooks hooks;
    hooks.quiet = true;
    hooks.beforeFrame = plant;
    hooks.onViolation = [&](const app::Violation& v) { found = v; };
    app::runGame(o, hooks);
    return found;
}

game::Van_manager& level() { return *game::Van_manager::Instance; }

template <class T>
T* on(const vr::Ref<vr::SceneObject>& o) {
    return o ? o->getComponent<T>() : nullptr;
}

/// Skips the introduction at 0.5 s, when the van is placed and the driver still walks.
void skipEarly(vr::Engine& e) {
    if (e.time().frameCount() == 30) e.world<vr::UiSystem>().press("Skip");
}

/// The van driven (engine on, driving controls up) from 1 s on, without throttle.
void driving(vr::Engine& e) {
    skipEarly(e);
    if (e.time().frameCount() < 60) return;
    game::Van_manager& vm = level();
    on<vr::vehicle::VanController>(vm.PlayerVan1)->engineRunning = true;
    vm.controlpnl->setActive(true);
}

struct PlantCase {
    const char* invariant;
    Plant plant;
    int memoryMb = 4096;
    bool pilot = false;
    double seconds = 45;
    bool offline = false;  // no ads at all
};

TEST(ExplorerChecks, EachInvariantFiresOnAPlantedFault) {
    auto at = [](std::uint64_t frame, std::function<void(vr::Engine&)> f) {
        return [frame, f](vr::Engine& e) {
            if (e.time().frameCount() == frame) f(e);
        };
    };
    const PlantCase cases[] = {
        {"coins", at(60, [](vr::Engine& e) { e.settings().setInt("coins", 7); })},
        {"unlock-key", at(60, [](vr::Engine& e) { e.settings().setInt("Quorlix3", 1); })},
        {"error-log", at(60, [](vr::Engine& e) { e.log().error("planted"); })},
        {"backdrop", at(60, [](vr::Engine&) { game::AdsController::Instance->BlackBackgroundImage->setActive(true); })},
        {"van-power",
         [](vr::Engine& e) {
             skipEarly(e);
             if (e.time().frameCount() < 60) return;
             on<vr::vehicle::VanController>(level().PlayerVan1)->engineRunning = true;
             e.input().throttle = 1;  // nobody at the wheel
         }},
        {"banner-while-driving",
         [](vr::Engine& e) {
             driving(e);
             if (e.time().frameCount() == 120) game::AdsController::Instance->ShowBannerAd_Admob(0);
         }},
        {"dead-screen",
         at(60,
            [](vr::Engine& e) {
                // A pointer-catching sheet over everything, that nothing removes.
                vr::SceneObject& sheet = scenes::makeCanvas(e, "sheet", 5000);
                scenes::panel(e, sheet, "cover");
            })},
        {"fullscreen-ad",
         [wasUp = std::make_shared<bool>(false)](vr::Engine& e) {
             // The skip's interstitial ends, and the ad code never hears of it.
             if (e.time().frameCount() == 300) e.world<vr::UiSystem>().press("Skip");
             const bool up = e.world<vr::ads::AdsSandbox>().fullScreenAdUp();
             if (*wasUp && !up) game::AdsController::Instance->_admobManager->isShowingInterstitial = true;
             *wasUp = up;
         }},
        {"low-memory-picture",
         at(60, [](vr::Engine&) { on<vr::Light>(level().directionallight)->shadows = vr::LightShadows::Soft; }), 2048},
        {"one-music",
         at(60,
            [](vr::Engine& e) {
                for (const char* name : {"radio_a", "radio_b"}) {
                    auto& source = e.createObject(name).addComponent<vr::AudioSource>();
                    source.setClip(vr::makeSilentClip(std::string("music_") + name, 100));
                    source.play();
                }
            })},
        // The van never moves for the pilot: it gives up on the level (offline, so that no
        // banner can come in between).
        {"recoverable", [](vr::Engine&) {
             if (auto* van = on<vr::vehicle::VanController>(game::Van_manager::Instance ? level().PlayerVan1 : nullptr))
                 van->handsOff = true;
         }, 4096, true, 500, true},
    };
    for (const PlantCase& c : cases) {
        auto found = runPlanted(c.invariant, c.plant, c.memoryMb, c.pilot, c.seconds, c.offline);
        ASSERT_TRUE(found) << c.invariant;
        EXPECT_EQ(found->invariant, c.invariant) << found->detail;
    }
}

app::ScriptStep keyStep(vr::Key key, bool down, double at) {
    app::ScriptStep s;
    s.verb = app::ScriptStep::Verb::Key;
    s.code = static_cast<int>(key);
    s.on = down;
    s.at = vr::secondsToTicks(at);
    return s;
}

TEST(ExplorerShrink, KeepsTheFewestWholePressesThatStillBreak) {
    // Presses of E and H, each with its release, among many; it breaks only with both.
    std::vector<app::ScriptStep> steps;
    const vr::Key keys[] = {vr::Key::Up, vr::Key::E, vr::Key::Left, vr::Key::Up, vr::Key::H, vr::Key::D, vr::Key::Space};
    double t = 0;
    for (int round = 0; round < 4; ++round)
        for (vr::Key k : keys) {
            steps.push_back(keyStep(k, true, t += 0.1));
            steps.push_back(keyStep(k, false, t += 0.1));
        }
    auto has = [](const std::vector<app::ScriptStep>& kept, vr::Key k) {
        for (const auto& s : kept)
            if (s.code == static_cast<int>(k) && s.on) return true;
        return false;
    };
    int tries = 0;
    auto kept = app::shrinkSteps(steps, [&](const std::vector<app::ScriptStep>& kept) {
        ++tries;
        return has(kept, vr::Key::E) && has(kept, vr::Key::H);
    });
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_TRUE(kept[0].on && kept[0].code == static_cast<int>(vr::Key::E));
    EXPECT_TRUE(!kept[1].on && kept[1].code == static_cast<int>(vr::Key::E));
    EXPECT_TRUE(kept[2].on && kept[2].code == static_cast<int>(vr::Key::H));
    EXPECT_TRUE(!kept[3].on && kept[3].code == static_cast<int>(vr::Key::H));
    EXPECT_LT(tries, 100);

    // A fault that needs nothing the player did keeps no step.
    EXPECT_TRUE(app::shrinkSteps(steps, [](const std::vector<app::ScriptStep>&) { return true; }).empty());
}

TEST(ExplorerShrink, PairsPressesWithTheirReleases) {
    using V = app::ScriptStep::Verb;
    std::vector<app::ScriptStep> steps(6);
    steps[0].verb = V::Background;
    steps[1] = keyStep(vr::Key::W, true, 0);
    steps[2].verb = V::Pointer;  // down
    steps[3].verb = V::Pointer;
    steps[3].code = static_cast<int>(app::ScriptStep::Pointer::Up);
    steps[4] = keyStep(vr::Key::W, false, 0);
    steps[5].verb = V::Foreground;
    const auto units = app::stepUnits(steps);
    const std::vector<std::vector<std::size_t>> expected = {{0, 5}, {1, 4}, {2, 3}};
    EXPECT_EQ(units, expected);
}

// A planted fault that only the player's keys set off: the explorer finds it, writes a script
// of little more than the key press, and the script replays the violation.
TEST(Explorer, FindsShrinksAndReplaysAPlantedFault) {
    const Plant plant = [](vr::Engine& e) {
        if (e.input().key(vr::Key::H) && e.activeSceneName() == "Van-gameplay") e.settings().setInt("coins", 1);
    };
    std::optional<std::uint64_t> seed;
    for (std::uint64_t s = 1; s <= 40 && !seed; ++s) {
        auto r = app::exploreSession(s, plant);
        if (r.violation && r.violation->invariant == "coins") seed = s;
    }
    ASSERT_TRUE(seed) << "no session pressed H in a level";

    const auto dir = scratch("found");
    app::Options o;
    o.explore = 1;
    o.seed = *seed;
    o.exploreDir = dir.string();
    EXPECT_EQ(app::explore(o, plant), 1);
    const auto file = dir / ("explore-" + std::to_string(*seed) + "-coins.txt");
    ASSERT_TRUE(std::filesystem::exists(file));
    auto script = app::loadScript(file.string());
    ASSERT_TRUE(std::holds_alternative<app::Script>(script)) << std::get<std::string>(script);
    const auto& steps = std::get<app::Script>(script).steps;
    // The key press, and the pilot's stretch into a level when the session began in the menu.
    ASSERT_LE(steps.size(), 3u) << test_files::readFile(file);
    EXPECT_EQ(steps.back().verb, app::ScriptStep::Verb::Key);
    EXPECT_EQ(steps.back().code, static_cast<int>(vr::Key::H));

    // As `vanride --headless --script FILE` replays it: the header asks for the checks.
    auto parsed = app::parseWithScript({"--headless", "--script", file.string(), "--data-dir", scratch("replay").string()});
    ASSERT_TRUE(parsed.options) << parsed.error;
    EXPECT_TRUE(parsed.options->checkInvariants);
    std::optional<app::Violation> replayed;
    app::RunHooks hooks;
    hooks.quiet = true;
    hooks.beforeFrame = plant;
    hooks.onViolation = [&](const app::Violation& v) { replayed = v; };
    EXPECT_EQ(app::runGame(*parsed.options, hooks), 1);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(replayed->invariant, "coins");
}

}  // namespace
