#include "app/autoplay.hpp"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "app/explorer_checks.hpp"
#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/settings_store.hpp"
#include "engine/ui.hpp"
#include "engine/ui_widgets.hpp"
#include "game/gameplay/van_manager.hpp"
#include "game/rewards/daily_reward.hpp"
#include "game/rewards/spin_wheel.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/motion/character_controller.hpp"
#include "platform/vehicle/van_controller.hpp"
#include "scenes/level_data.hpp"

namespace app {
namespace {

// Driving: pure pursuit of a point ahead on the route, with speeds that leave room to slow
// for the corners and the zone the van must roll into.
constexpr float kCruise = 12.5f;         // m/s (45 km/h), under every top speed the zones set
constexpr float kCornerSpeed = 5.5f;     // m/s at a right-angle corner
constexpr float kZoneSpeed = 4.5f;       // m/s entering a pick or finish zone
constexpr float kComfortBrake = 2.5f;    // m/s², what the speed plan allows for slowing down
constexpr float kLookAheadMin = 6.0f;    // metres
constexpr float kLookAheadMax = 12.0f;   // metres
constexpr float kProgressBack = 5.0f;    // metres the progress search may look behind
constexpr float kProgressAhead = 25.0f;  // and ahead
constexpr float kStuckSpeed = 0.3f;      // m/s: slower than this under throttle, the van is held
constexpr double kStuckSeconds = 2.0;    // scaled seconds held before backing up
constexpr double kReverseSeconds = 2.5;  // scaled seconds of backing up
constexpr double kLostSeconds = 9.0;     // scaled seconds without progress before "back on road"
constexpr float kOffRoad = 12.0f;        // metres from the centreline: left the road

const char* const kLevelScene = "Van-gameplay";
const char* const kMenuScene = "Van_menu";

bool shown(const vr::Ref<vr::SceneObject>& o) {
    const vr::SceneObject* p = o.get();
    return p && p->activeInHierarchy();
}

template <class T>
T* part(const vr::Ref<vr::SceneObject>& o) {
    vr::SceneObject* p = o.get();
    return p ? p->getComponent<T>() : nullptr;
}

/// A pick-point or finish zone hides its marker (child 0) when the van has arrived.
bool markerGone(const vr::Ref<vr::SceneObject>& zone) {
    const vr::SceneObject* z = zone.get();
    const vr::SceneObject* marker = z ? z->child(0) : nullptr;
    return marker && !marker->activeSelf();
}

float wrapDegrees(float d) {
    d = std::fmod(d + 180.0f, 360.0f);
    if (d < 0) d += 360.0f;
    return d - 180.0f;
}

std::string seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", s);
    return buf;
}

}  // namespace

const char* AutoPilot::milestoneName(Milestone m) {
    switch (m) {
        case Milestone::None:
            return "none";
        case Milestone::IntroductionEnded:
            return "introduction ended";
        case Milestone::DriverSeated:
            return "driver seated";
        case Milestone::EngineStarted:
            return "engine started";
        case Milestone::PickPointReached:
            return "pick point reached";
        case Milestone::BoardingDone:
            return "boarding done";
        case Milestone::FinishReached:
            return "finish reached";
        case Milestone::CompletePanelShown:
            return "complete panel shown";
    }
    return "?";
}

AutoPilot::AutoPilot(vr::Engine& engine, AutoPilotOptions options)
    : engine_(engine), options_(options) {
    options_.startLevel = std::clamp(options_.startLevel, 0, scenes::kLevelCount - 1);
    nextLevel_ = options_.startLevel;
    phaseStart_ = now();
}

double AutoPilot::now() const {
    return engine_.time().time();
}

bool AutoPilot::reachable(std::string_view name) const {
    vr::UiSystem& ui = engine_.world<vr::UiSystem>();
    const vr::Button* button = ui.findButton(name);
    const auto* rect = button ? button->object().getComponent<vr::RectTransform>() : nullptr;
    if (!rect) return button != nullptr;
    const vr::UiRect r = rect->screenRect();
    return clickTarget(ui.hitTest({r.x + r.width / 2, r.y + r.height / 2})) == &button->object();
}

bool AutoPilot::press(std::string_view name) {
    // Only what a pointer could reach: a button under a panel takes no press from a player.
    return reachable(name) && engine_.world<vr::UiSystem>().press(name) == vr::PressResult::Clicked;
}

void AutoPilot::beforeFrame() {
    if (phase_ == Phase::Done || engine_.sceneLoadPending()) return;
    const std::string& scene = engine_.activeSceneName();
    game::Van_manager* vm = scene == kLevelScene ? game::Van_manager::Instance.get() : nullptr;
    if (vm && vm != manager_.get()) startLevel(*vm);
    // A full-screen ad covers the screen: like a player, let go of the pedals and the wheel
    // (the overlay takes the touch) and wait until it is gone.
    const bool covered = engine_.world<vr::ads::AdsSandbox>().displayState().fullScreen.has_value();
    if (covered && !std::exchange(covered_, true)) releaseControls();
    if (covered) return;
    covered_ = false;

    if (scene == kMenuScene && phase_ == Phase::Leaving) {
        // Next on the last level comes back here.
        finish();
        return;
    }
    if (scene == kMenuScene && phase_ != Phase::Menu && phase_ != Phase::Loading) {
        // Someone else left the level for the menu: choose it again from there.
        nextLevel_ = std::clamp(level_, 0, scenes::kLevelCount - 1);
        phase_ = Phase::Menu;
        phaseStart_ = now();
    }
    if (vm && phase_ != Phase::Menu && phase_ != Phase::Loading) {
        inLevel(*vm);
        return;
    }
    if (now() - phaseStart_ > options_.menuTimeLimit) {
        fail("no level started within " + seconds(options_.menuTimeLimit) + " of play");
        return;
    }
    if (scene == kMenuScene && phase_ == Phase::Menu) inMenu();
}

void AutoPilot::inMenu() {
    // The first start shows the privacy note in place of the home panel.
    const bool privacyStays = engine_.find("privacypnl") && !press("close_privacypnl");
    if (!privacyStays && options_.collectRewards && !rewardRound()) return;
    if (privacyStays || (engine_.find("homepnl") && !reachable("Play_van") && !reachable("Buttons"))) {
        // Someone left a panel over the privacy note or the home panel: close it, as Escape
        // does (the profile goes on to its flags, which close).
        vr::UiSystem& ui = engine_.world<vr::UiSystem>();
        const vr::Button* back = ui.backButton();
        const auto name = back ? ui.pressName(back->object()) : std::nullopt;
        if (!(name && press(*name))) press("Save_new");
        return;
    }
    if (engine_.find("homepnl")) press("Play_van");
    press("Buttons");  // touch controls: the pilot steers with the steering input
    const std::string button = "lvlbuttons" + std::to_string(nextLevel_);
    if (!press(button.c_str())) {
        // A level not unlocked yet: choose any level, then the one asked for.
        press("lvlbuttons0");
        game::Menu_manager::VanLevels(engine_) = nextLevel_;
    }
    if (press("selectlvl")) {
        phase_ = Phase::Loading;
        phaseStart_ = now();
    }
}

bool AutoPilot::rewardRound() {
    switch (rewards_) {
        case Rewards::Calendar: {
            // The calendar shows a claim button on the day that is due; none means no reward
            // yet (or the calendar is used up).
            rewards_ = Rewards::Wheel;
            const vr::SceneObject* holder = engine_.find("DailyReward");
            const auto* daily = holder ? holder->getComponent<game::DailyReward>() : nullptr;
            if (!daily) break;
            for (std::size_t i = 0; i < daily->ClaimButton.size(); ++i) {
                const auto* claim = part<vr::Button>(daily->ClaimButton[i]);
                if (claim && claim->object().activeSelf() && claim->interactable()) {
                    rewardDay_ = static_cast<int>(i);
                    break;
                }
            }
            if (rewardDay_ >= 0 && press("open_rewardpnl")) rewards_ = Rewards::Claiming;
            break;
        }
        case Rewards::Claiming:
            rewards_ = press(("ClaimButton" + std::to_string(rewardDay_)).c_str())
                           ? Rewards::Collecting
                           : Rewards::LeavingCalendar;
            break;
        case Rewards::Collecting:
            // The coins were added by the claim; the collect button takes the display away.
            if (press(("Exit_reward" + std::to_string(rewardDay_)).c_str()))
                rewards_ = Rewards::LeavingCalendar;
            break;
        case Rewards::LeavingCalendar:
            if (!engine_.find("poornetloading0") && press("close_rewardpnl"))
                rewards_ = Rewards::Wheel;
            break;
        case Rewards::Wheel:
            // The wheel starts when its panel first opens: look at its button a frame later.
            rewards_ = press("open_spinpnl") ? Rewards::Spinning : Rewards::Done;
            break;
        case Rewards::Spinning: {
            game::Spin_wheel* wheel = game::Spin_wheel::Instance.get();
            if (!wheel) {
                rewards_ = Rewards::LeavingWheel;
            } else if (!wheel->spinning()) {
                // Not spun yet: spin if the button takes it. Spun: the coins went in as the
                // wheel stopped.
                const vr::Button* spin = wheel->spinButton.get();
                if (!(spin && spin->interactable() && press("spinButton")))
                    rewards_ = Rewards::LeavingWheel;
            }
            break;
        }
        case Rewards::LeavingWheel:
            if (press("Back_Button")) rewards_ = Rewards::Done;
            break;
        case Rewards::Done:
            return true;
    }
    return rewards_ == Rewards::Done;
}

void AutoPilot::startLevel(game::Van_manager& vm) {
    manager_ = vm.ref<game::Van_manager>();
    finishZone_.reset();
    level_ = game::Menu_manager::VanLevels(engine_);
    levelStart_ = phaseStart_ = now();
    last_ = Milestone::None;
    progress_ = 0;
    skipped_ = false;
    releaseControls();
    phase_ = phaseFromScene(vm);
    if (options_.out)
        *options_.out << "autoplay: level " << level_
                      << (phase_ == Phase::Introduction ? " started" : " taken over") << " at "
                      << seconds(levelStart_) << "\n";
}

AutoPilot::Phase AutoPilot::phaseFromScene(game::Van_manager& vm) {
    const scenes::LevelData& data = scenes::level(level_);
    const auto L = static_cast<std::size_t>(std::clamp(level_, 0, scenes::kLevelCount - 1));
    auto element = [L](const std::vector<vr::Ref<vr::SceneObject>>& items) {
        return L < items.size() ? items[L] : vr::Ref<vr::SceneObject>{};
    };
    if (vr::SceneObject* z = engine_.find("finish" + std::to_string(level_)))
        finishZone_ = z->ref();
    const auto* body = part<vr::Body>(vm.PlayerVan1);
    const auto* van = part<vr::vehicle::VanController>(vm.PlayerVan1);
    const vr::Vec3 at = vm.PlayerVan1 ? vm.PlayerVan1->position() : vr::Vec3{};

    if (shown(vm.completepnl) || markerGone(finishZone_)) return Phase::Finishing;
    if (shown(vm.sidedoor_closbtn) || shown(vm.backdoor_close) ||
        shown(vm.btnz.size() > 1 ? vm.btnz[1] : nullptr))
        return Phase::Boarding;
    if (markerGone(element(vm.pickpoint))) {
        if (body && body->isKinematic)
            return shown(vm.btnz.empty() ? nullptr : vm.btnz[0]) ? Phase::AtPick : Phase::Releasing;
        progress_ = scenes::routeProgress(data.route, at, data.pickAt, data.finishAt);
        return Phase::DrivingToFinish;
    }
    if (van && van->engineRunning) {
        progress_ = scenes::routeProgress(data.route, at, 0, data.pickAt);
        return Phase::DrivingToPick;
    }
    if (shown(vm.startbtn)) return Phase::StartingEngine;
    if (shown(element(vm.doorpoint))) return Phase::Walking;
    return Phase::Introduction;
}

void AutoPilot::reach(Milestone m) {
    last_ = m;
    phaseStart_ = now();
    if (options_.out)
        *options_.out << "autoplay: level " << level_ << ": " << milestoneName(m) << " at "
                      << seconds(now()) << " (+" << seconds(now() - levelStart_) << ")\n";
}

void AutoPilot::inLevel(game::Van_manager& vm) {
    if (now() - levelStart_ > options_.levelTimeLimit) {
        fail("not finished within " + seconds(options_.levelTimeLimit));
        return;
    }
    const scenes::LevelData& data = scenes::level(level_);
    const auto L = static_cast<std::size_t>(std::clamp(level_, 0, scenes::kLevelCount - 1));
    auto element = [L](const std::vector<vr::Ref<vr::SceneObject>>& items) {
        return L < items.size() ? items[L] : vr::Ref<vr::SceneObject>{};
    };

    // Under a pause's wait (its loading panel) the engine reads as off: the mission's state is
    // read again once the pause is over, or a pilot handed the level then takes it for the
    // introduction. Someone else's leave reloads the scene anyway.
    if (shown(vm.loadingpnl) && phase_ != Phase::Leaving) {
        resumed_ = true;
        return;
    }
    // Paused by someone else: a panel opened over the pause panel closes first, as Escape does.
    // Whoever resumes (the player may, before the pilot does), the state is read again after.
    if (shown(vm.pausepnl) && phase_ != Phase::Leaving) {
        resumed_ = true;
        if (!press("close_optionspnl")) press("Game_resume");
        return;
    }
    // The pause hid what the mission's state reads by: read it again once resumed.
    if (std::exchange(resumed_, false)) phase_ = phaseFromScene(vm);
    switch (phase_) {
        case Phase::Introduction:
            if (shown(element(vm.doorpoint))) {
                reach(Milestone::IntroductionEnded);
                phase_ = Phase::Walking;
            } else if (!options_.watchIntro && !skipped_) {
                skipped_ = press("Skip");
            }
            break;
        case Phase::Walking:
            if (!data.facts().driverAtWheel) {
                auto* legs = part<vr::motion::CharacterController>(vm.thirdperson);
                vr::SceneObject* door = element(vm.doorpoint).get();
                if (legs && door && !legs->autopilotTarget)
                    legs->autopilotTarget = door->position();
            }
            if (shown(vm.startbtn)) {
                reach(Milestone::DriverSeated);
                phase_ = Phase::StartingEngine;
            }
            break;
        case Phase::StartingEngine: {
            press("Start_engin");
            auto* van = part<vr::vehicle::VanController>(vm.PlayerVan1);
            if (van && van->engineRunning) {
                reach(Milestone::EngineStarted);
                phase_ = Phase::DrivingToPick;
            }
            break;
        }
        case Phase::DrivingToPick:
            if (markerGone(element(vm.pickpoint))) {
                releaseControls();
                reach(Milestone::PickPointReached);
                phase_ = Phase::AtPick;
            } else {
                drive(vm, data.pickAt);
            }
            break;
        case Phase::AtPick:
            // Looked for by sight first: a press searches every button of the scene.
            if ((shown(vm.sidedoorbtn) || shown(vm.backdoor_forpick)) && press("Pickpasangr"))
                phase_ = Phase::Boarding;
            break;
        case Phase::Boarding:
            if ((shown(vm.sidedoor_closbtn) || shown(vm.backdoor_close)) && press("Closebtn")) {
                reach(Milestone::BoardingDone);
                phase_ = Phase::Releasing;
            }
            break;
        case Phase::Releasing: {
            auto* body = part<vr::Body>(vm.PlayerVan1);
            if (body && !body->isKinematic) {
                progress_ = data.pickAt;
                phase_ = Phase::DrivingToFinish;
            }
            break;
        }
        case Phase::DrivingToFinish: {
            if (!finishZone_)
                if (vr::SceneObject* z = engine_.find("finish" + std::to_string(level_)))
                    finishZone_ = z->ref();
            if (markerGone(finishZone_)) {
                releaseControls();
                reach(Milestone::FinishReached);
                phase_ = Phase::Finishing;
            } else {
                drive(vm, data.finishAt);
            }
            break;
        }
        case Phase::Finishing:
            if (shown(vm.completepnl)) {
                reach(Milestone::CompletePanelShown);
                ++completed_;
                phase_ = Phase::Leaving;
            }
            break;
        case Phase::Leaving:
            // Next shows the loading panel until the next scene is up.
            if (!shown(vm.loadingpnl)) press("Next_van");
            break;
        case Phase::Menu:
        case Phase::Loading:
        case Phase::Done:
            break;
    }
}

void AutoPilot::drive(game::Van_manager& vm, float stopAt) {
    vr::SceneObject* van = vm.PlayerVan1.get();
    auto* controller = part<vr::vehicle::VanController>(vm.PlayerVan1);
    if (!van || !controller) return;
    const scenes::LevelData& data = scenes::level(level_);
    const vr::Vec3 at = van->position();
    const float speed = controller->forwardSpeed();  // m/s
    progress_ = scenes::routeProgress(data.route, at, progress_ - kProgressBack,
                                      progress_ + kProgressAhead);
    // Lost behind the buildings or wedged where backing up does not help: back on the road,
    // as a player would, then on.
    if (progress_ > progressMark_ + 1 || progress_ < progressMark_ - kProgressAhead ||
        now() - lastDrive_ > kStuckSeconds) {
        progressMark_ = progress_;
        progressSince_ = now();
    }
    const bool lost = now() - progressSince_ > kLostSeconds ||
                      scenes::distanceToRoute(data.route, at) > kOffRoad;
    if (lost && press("Back_on_road")) {
        const float from = stopAt > data.pickAt ? data.pickAt : 0.0f;
        progress_ = progressMark_ = scenes::routeProgress(data.route, van->position(), from, stopAt);
        progressSince_ = stuckSince_ = lastDrive_ = now();
        reverseUntil_ = 0;
        return;
    }

    const float ahead = std::clamp(kLookAheadMin + 0.5f * speed, kLookAheadMin, kLookAheadMax);
    const vr::Vec3 aim = scenes::routePose(data.route, progress_ + ahead).position;
    const vr::Vec3 to{aim.x - at.x, 0, aim.z - at.z};
    const float reach = std::max(to.length(), 1.0f);
    const float alpha =
        wrapDegrees(std::atan2(to.x, to.z) * vr::kRadToDeg - van->rotation().yawDegrees()) *
        vr::kDegToRad;
    // The wheel angle whose arc passes through the aim point.
    const float wheel =
        std::atan(2.0f * std::sin(alpha) * controller->wheelbase / reach) * vr::kRadToDeg;
    const float lock = controller->lockAt(controller->speedKmh());  // eases off with speed
    float steer = lock > 0 ? std::clamp(wheel / lock, -1.0f, 1.0f) : 0.0f;
    // Facing away from the route (someone turned the van): the arc cannot reach the aim, so
    // turn as hard as the wheel goes.
    const bool facingAway = std::abs(alpha) > vr::kPi / 2;
    if (facingAway) steer = alpha > 0 ? 1.0f : -1.0f;

    float target = std::min(kCruise, controller->maxSpeed / 3.6f * 0.95f);
    if (facingAway) target = std::min(target, kCornerSpeed);
    auto allow = [&](float endSpeed, float metres) {
        target = std::min(
            target, std::sqrt(endSpeed * endSpeed + 2 * kComfortBrake * std::max(metres, 0.0f)));
    };
    float walked = 0;
    for (std::size_t i = 1; i + 1 < data.route.size(); ++i) {
        walked += distance(data.route[i - 1], data.route[i]);
        if (walked > progress_ - 2) allow(kCornerSpeed, walked - progress_ - 4);
    }
    allow(kZoneSpeed, stopAt - progress_ - 6);

    vr::InputState& in = engine_.input();
    const float error = target - speed;
    in.throttle = error > 0 ? std::clamp(0.25f + 0.5f * error, 0.0f, 1.0f) : 0.0f;
    in.brake = error < -0.5f ? std::clamp(-0.3f * error, 0.0f, 1.0f) : 0.0f;
    // Against a wall (someone drove it there): back up with the wheel the other way, then on.
    if (std::abs(speed) > kStuckSpeed || in.throttle == 0 || now() - lastDrive_ > kStuckSeconds)
        stuckSince_ = now();
    lastDrive_ = now();
    if (now() - stuckSince_ > kStuckSeconds) reverseUntil_ = now() + kReverseSeconds;
    if (now() < reverseUntil_) {
        stuckSince_ = now();
        in.throttle = 0;
        in.brake = 1;  // standing or rolling back, the brake reverses
        steer = -steer;
    }
    if (vr::vehicle::ControlSettings::mobileControlMode() ==
        vr::vehicle::ControlMode::SteeringWheel) {
        in.steer = 0;
        controller->steeringWheel.setAngle(steer * vr::vehicle::SteeringWheelInput::kMaxAngle);
    } else {
        in.steer = steer;
    }
}

void AutoPilot::releaseControls() {
    vr::InputState& in = engine_.input();
    in.throttle = in.brake = in.steer = 0;
    if (game::Van_manager* vm = manager_.get())
        if (auto* controller = part<vr::vehicle::VanController>(vm->PlayerVan1))
            controller->steeringWheel.release();
}

void AutoPilot::fail(const std::string& why) {
    failed_ = true;
    releaseControls();
    if (options_.out) {
        *options_.out << "autoplay: ";
        if (level_ >= 0) *options_.out << "level " << level_ << " ";
        *options_.out << "FAILED at " << seconds(now()) << ": " << why
                      << "; last milestone: " << milestoneName(last_) << "\n";
    }
    finish();
}

void AutoPilot::finish() {
    if (options_.out) {
        const int wanted = scenes::kLevelCount - options_.startLevel;
        *options_.out << "autoplay: " << completed_ << " of " << wanted << " levels completed in "
                      << seconds(now()) << "; coins " << engine_.settings().getInt("coins")
                      << "; unlock keys";
        for (int i = 0; i < scenes::kLevelCount; ++i) {
            const std::string key = "Quorlix" + std::to_string(i);
            *options_.out << " " << key << "=" << engine_.settings().getInt(key);
        }
        *options_.out << "\n";
    }
    phase_ = Phase::Done;
    engine_.quit();
}

}  // namespace app
