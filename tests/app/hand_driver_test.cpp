// A driver by hand: every level played with the keys a player holds and the buttons a player
// clicks, steering by a table of corners read off each level's map. No pilot and no autopilot:
// the driver walks with the walking keys, clicks at the buttons' centres, and drives with the
// arrow keys alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/ui.hpp"
#include "engine/ui_widgets.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/gameplay/van_manager.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/motion/character_controller.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "tests/app/level_engine.hpp"

namespace {

constexpr vr::Ticks kFrame = vr::kTicksPerSecond / 60;
constexpr int kLevelFrames = 60 * 400;  // the pilot's own time limit for a level

/// Where to steer, in metres from where the van stands at the start, as a player reads the
/// level's map: the corners on the way to the pick point, then on to the finish, and a point
/// past the finish to aim at.
struct Corners {
    std::vector<vr::Vec2> toPick, toFinish;
};

// x right of the start, z ahead of it.
const Corners kLevels[] = {
    {{{0, 120}, {100, 120}}, {{100, 120}, {100, 260}}},
    {{{0, 90}, {-110, 90}, {-110, 200}}, {{-110, 200}, {10, 200}}},
    {{{0, 150}}, {{0, 150}, {120, 150}, {120, 80}, {250, 80}}},
    {{{0, 100}, {90, 100}}, {{90, 100}, {90, 180}, {-60, 180}}},
    {{{0, 60}, {-80, 60}, {-80, 160}}, {{-80, 160}, {40, 160}, {40, 260}}},
};

constexpr float kCruiseKmh = 32;
constexpr float kCornerKmh = 16;
constexpr float kSlowFrom = 30;  // metres before a corner
constexpr float kTurnAt = 8;     // metres from a corner: aim at the next one

float wrapDegrees(float d) {
    return std::remainder(d, 360.0f);
}

class HandDriver {
public:
    HandDriver(vr::Engine& engine, int level) : engine_(engine), level_(level) {}

    /// One frame of play; true once the level's complete panel is up.
    bool act() {
        game::Van_manager* vm = game::Van_manager::Instance.get();
        if (!vm) return false;
        vr::InputState& in = engine_.input();
        if (engine_.world<vr::ads::AdsSandbox>().displayState().fullScreen.has_value()) {
            letGo(in);  // the advert has the screen
            return false;
        }
        if (shown(vm->completepnl)) return true;
        auto* van = vm->PlayerVan1->getComponent<vr::vehicle::VanController>();
        auto* body = vm->PlayerVan1->getComponent<vr::Body>();
        if (!started_) {
            start_ = vm->PlayerVan1->position();
            started_ = true;
        }
        if (!skipped_) {
            skipped_ = click("Skip");
            return false;
        }
        if (!van->engineRunning) {
            if (!click("startbtn")) walkTo(in, *vm);
            return false;
        }
        if (body->isKinematic) {
            // Gliding in to the kerb, or waiting at it: the door buttons.
            letGo(in);
            if (click("sidedoorbtn") || click("backdoor_forpick") || click("sidedoor_closbtn") ||
                click("backdoor_close"))
                picked_ = true;
            return false;
        }
        const auto& corners = picked_ ? kLevels[level_].toFinish : kLevels[level_].toPick;
        if (picked_ != leg_) {  // a new leg starts at its first corner
            leg_ = picked_;
            next_ = 0;
        }
        drive(in, *vm->PlayerVan1, *van, corners);
        return false;
    }

private:
    static bool shown(const vr::Ref<vr::SceneObject>& o) { return o && o->activeInHierarchy(); }

    /// A click at the centre of the button, if it is up.
    bool click(const char* name) {
        vr::UiSystem& ui = engine_.world<vr::UiSystem>();
        const vr::SceneObject* o = engine_.find(name);
        if (!o || !o->activeInHierarchy()) return false;
        const auto* rect = o->getComponent<vr::RectTransform>();
        if (!rect) return false;
        const vr::UiRect r = rect->screenRect();
        const vr::Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
        if (ui.hitTest(centre) == nullptr) return false;
        ui.pointerDown(centre);
        ui.pointerUp(centre);
        return true;
    }

    static void letGo(vr::InputState& in) {
        for (vr::Key k : {vr::Key::Up, vr::Key::Down, vr::Key::Left, vr::Key::Right, vr::Key::W,
                          vr::Key::A, vr::Key::S, vr::Key::D})
            in.setKey(k, false);
    }

    /// The walking keys towards the van's door, in the walking camera's frame.
    void walkTo(vr::InputState& in, game::Van_manager& vm) {
        letGo(in);
        vr::SceneObject* walker = vm.thirdperson.get();
        const auto L = static_cast<std::size_t>(level_);
        vr::SceneObject* door = L < vm.doorpoint.size() ? vm.doorpoint[L].get() : nullptr;
        if (!walker || !door || !walker->activeInHierarchy()) return;
        auto* legs = walker->getComponent<vr::motion::CharacterController>();
        const vr::Vec3 to = door->position() - walker->position();
        float yaw = 0;
        if (legs)
            if (vr::SceneObject* cam = legs->camera.get()) yaw = cam->rotation().yawDegrees();
        const vr::Vec3 local = vr::Quat::yaw(-yaw).rotate({to.x, 0, to.z}).normalized();
        in.setKey(vr::Key::W, local.z > 0.38f);
        in.setKey(vr::Key::S, local.z < -0.38f);
        in.setKey(vr::Key::D, local.x > 0.38f);
        in.setKey(vr::Key::A, local.x < -0.38f);
    }

    void drive(vr::InputState& in, vr::SceneObject& van, const vr::vehicle::VanController& c,
               const std::vector<vr::Vec2>& corners) {
        const vr::Vec3 at = van.position() - start_;
        auto away = [&](std::size_t i) {
            return std::hypot(corners[i].x - at.x, corners[i].y - at.z);
        };
        while (next_ + 1 < corners.size() && away(next_) < kTurnAt) ++next_;
        const vr::Vec2 aim = corners[next_];
        const float want = std::atan2(aim.x - at.x, aim.y - at.z) * vr::kRadToDeg;
        const float heading = van.rotation().yawDegrees();
        // Where the nose will point a moment after letting go, as a driver feels it.
        const float yawRate =
            wrapDegrees(heading - lastHeading_) / static_cast<float>(vr::Engine::kFixedStep);
        lastHeading_ = heading;
        const float error = wrapDegrees(want - heading);
        const float ahead = wrapDegrees(want - (heading + yawRate * 0.25f));
        in.setKey(vr::Key::Right, ahead > 3 && error > 0);
        in.setKey(vr::Key::Left, ahead < -3 && error < 0);

        const bool last = next_ + 1 == corners.size();
        float target = kCruiseKmh;
        if (!last && away(next_) < kSlowFrom) target = kCornerKmh;
        if (std::abs(error) > 30) target = kCornerKmh;
        const float speed = c.speedKmh();
        readSpeedometer(speed);
        in.setKey(vr::Key::Up, speed < target - 1);
        in.setKey(vr::Key::Down, speed > target + 4);
    }

    /// What the speedometer shows against the van's speed; it reads a few times a second.
    void readSpeedometer(float kmh) {
        const vr::SceneObject* dial = engine_.find("speed_value");
        const auto* text = dial ? dial->getComponent<vr::Text>() : nullptr;
        if (!text || !dial->activeInHierarchy()) return;
        ++speedometerSeen;
        speedometerWorst = std::max(speedometerWorst, std::abs(std::stof(text->text()) - kmh));
    }

public:
    int speedometerSeen = 0;
    float speedometerWorst = 0;  // km/h

private:
    vr::Engine& engine_;
    int level_;
    vr::Vec3 start_{};
    bool started_ = false, skipped_ = false, picked_ = false, leg_ = false;
    std::size_t next_ = 0;
    float lastHeading_ = 0;
};

using HandDriverTest = app::testing::LevelEngineTest;

TEST_P(HandDriverTest, FinishesTheLevelWithKeysAndClicks) {
    const int level = GetParam();
    startLevel(level, kFrame);
    HandDriver driver(engine, level);
    int frame = 0;
    bool done = false;
    for (; frame < kLevelFrames && !done; ++frame) {
        done = driver.act();
        engine.frame(kFrame);
    }
    const vr::SceneObject* van = engine.find("PlayerVan1");
    ASSERT_TRUE(done) << "level " << level + 1 << " not finished; the van is at "
                      << van->position().x << ", " << van->position().z;
    // The speedometer was up all the way and kept up with the van: no further behind than a
    // fifth of a second of full braking, and the rounding.
    EXPECT_GT(driver.speedometerSeen, 60 * 30);
    EXPECT_LT(driver.speedometerWorst, 6.0f);
}

INSTANTIATE_TEST_SUITE_P(Levels, HandDriverTest, ::testing::Range(0, 5),
                         [](const auto& info) { return "Level" + std::to_string(info.param + 1); });

}  // namespace
