// A crude driver who knows nothing of the route: after the player's presses (skip, walk to the
// van, start, the doors) it steers only by the guide's arrow and slows by the distance the guide
// shows, with plain throttle, brake and steering, as a new player would. No pilot, no "back on
// the road": the guide and the town's fences must be enough.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/ui.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/gameplay/van_manager.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/motion/character_controller.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "scenes/level_data.hpp"
#include "scenes/route_guide.hpp"
#include "tests/app/level_engine.hpp"

namespace {

constexpr vr::Ticks kFrame = vr::kTicksPerSecond / 60;
constexpr int kMaxFrames = 60 * 60 * 8;  // eight minutes of play a level

// The driver's habits: nothing here is read from the level.
constexpr float kCruise = 9.0f;     // m/s
constexpr float kTurning = 4.5f;    // m/s while the arrow points well off the bonnet
constexpr float kFullLock = 35.0f;  // degrees of arrow for full steering
constexpr float kArriving = 1.2f;   // m/s² the driver slows at towards the shown distance
constexpr float kStuck = 0.3f;      // m/s under throttle: against something
constexpr double kStuckSeconds = 1.5;
constexpr double kBackUpSeconds = 2.0;

class GuideDriver {
public:
    explicit GuideDriver(vr::Engine& e) : engine_(e) {}

    /// One frame's input from what the guide shows.
    void drive(const scenes::RouteGuide& guide, const vr::vehicle::VanController& van) {
        vr::InputState& in = engine_.input();
        const double now = engine_.time().time();
        const float arrow = guide.arrowDegrees();
        const float speed = van.forwardSpeed();
        float steer = std::clamp(arrow / kFullLock, -1.0f, 1.0f);
        float target = std::abs(arrow) > 30 ? kTurning : kCruise;
        // Arrive at a walking pace: what is left, as the guide shows it.
        target = std::min(target, 2.0f + std::sqrt(2 * kArriving * guide.reading().remaining));
        const float error = target - speed;
        in.throttle = error > 0 ? std::clamp(0.3f + 0.5f * error, 0.0f, 1.0f) : 0.0f;
        in.brake = error < -0.5f ? std::clamp(-0.4f * error, 0.0f, 1.0f) : 0.0f;

        if (std::abs(speed) > kStuck || in.throttle == 0) stuckSince_ = now;
        if (now - stuckSince_ > kStuckSeconds) backUntil_ = now + kBackUpSeconds;
        if (now < backUntil_) {
            stuckSince_ = now;
            in.throttle = 0;
            in.brake = 1;  // from a stand the brake backs up
            steer = -steer;
        }
        in.steer = steer;
    }
    void release() {
        vr::InputState& in = engine_.input();
        in.throttle = in.brake = in.steer = 0;
    }

private:
    vr::Engine& engine_;
    double stuckSince_ = 0, backUntil_ = 0;
};

bool shown(const vr::Ref<vr::SceneObject>& o) {
    return o && o->activeInHierarchy();
}

using GuideDriverTest = app::testing::LevelEngineTest;

TEST_P(GuideDriverTest, FinishesTheLevelByTheArrowAlone) {
    const int L = GetParam();
    startLevel(L, kFrame);
    game::Van_manager& vm = *game::Van_manager::Instance;
    auto& ui = engine.world<vr::UiSystem>();
    const auto& ads = engine.world<vr::ads::AdsSandbox>();
    auto* van = vm.PlayerVan1->getComponent<vr::vehicle::VanController>();
    vr::SceneObject* holder = engine.findAny("route_guide");
    ASSERT_NE(holder, nullptr);
    auto* guide = holder->getComponent<scenes::RouteGuide>();
    ASSERT_NE(guide, nullptr);
    GuideDriver driver(engine);
    const auto L_ = static_cast<std::size_t>(L);

    bool skipped = false, walking = false, seated = false, boarded = false;
    bool sawGuide = false;
    int frame = 0;
    for (; frame < kMaxFrames && !shown(vm.completepnl); ++frame) {
        engine.frame(kFrame);
        if (ads.fullScreenAdUp()) {
            driver.release();  // the advert takes the screen, and the player's hands
            continue;
        }
        if (!skipped) skipped = ui.press("Skip") == vr::PressResult::Clicked;
        if (!walking && shown(vm.doorpoint[L_])) {
            auto* legs = vm.thirdperson->getComponent<vr::motion::CharacterController>();
            legs->autopilotTarget = vm.doorpoint[L_]->position();
            walking = true;
        }
        if (!seated && shown(vm.startbtn))
            seated = ui.press("Start_engin") == vr::PressResult::Clicked;
        if (shown(vm.sidedoorbtn) || shown(vm.backdoor_forpick)) ui.press("Pickpasangr");
        if (shown(vm.sidedoor_closbtn) || shown(vm.backdoor_close))
            boarded = ui.press("Closebtn") == vr::PressResult::Clicked || boarded;
        // The guide drives whenever it is up; in between the van is the level's.
        if (guide->isActiveAndEnabled() && shown(vm.controlpnl)) {
            sawGuide = true;
            driver.drive(*guide, *van);
        } else {
            driver.release();
        }
    }
    EXPECT_TRUE(sawGuide);
    EXPECT_TRUE(boarded) << "never boarded at level " << L;
    EXPECT_TRUE(shown(vm.completepnl))
        << "level " << L << " not finished; the van at " << vm.PlayerVan1->position().x << ", "
        << vm.PlayerVan1->position().z;
    EXPECT_EQ(settings.getInt("Quorlix" + std::to_string(L)), 1);
}

INSTANTIATE_TEST_SUITE_P(FirstThreeLevels, GuideDriverTest, ::testing::Values(0, 1, 2));

}  // namespace
