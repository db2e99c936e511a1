/*
 * Runs a prize wheel: StartSpin draws a random speed and duration, onUpdate turns the wheel frame
 * by frame, and the angle it stops at is looked up in the reward ranges and paid into the stored
 * coins. The stored "SpinButtonState" links these steps: StartSpin sets it to 0, a matching sector
 * sets it to 1, and the end of the spin and the next onStart read it to decide whether the button
 * works. Sequences handle the delayed money display and the overlays around an ad.
 */
#include "game/rewards/spin_wheel.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"
#include "game/rewards/coins.hpp"

namespace game {
namespace {

constexpr float kStopSpeed = 0.1f;        // degrees/s; at or below it the wheel stops
constexpr double kMoneyDelay = 0.5;       // s after a win
constexpr double kMoneyShown = 2.0;       // s
constexpr double kAdWait = 3.5;           // s
constexpr double kNoInternetDelay = 0.5;  // s

/// [0, 360): negative angles have 360 added.
float normalizedDegrees(float degrees) {
    // fmod keeps the sign of its input: 725 gives 5, but -30 stays -30 and needs the added turn to
    // become 330.
    float a = std::fmod(degrees, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 rounds to 360 in float.
    if (a >= 360.0f) a = 0.0f;
    return a;
}

/// The roll of a rotation applied z first (then x, then y), degrees.
float rollDegrees(vr::Quat q) {
    // For a pure z turn this is atan2(sin, cos) of the angle, in -180 to 180: a wheel at 270 reads
    // -90, which wheelAngle normalizes back to 270.
    return std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) *
           vr::kRadToDeg;
}

}  // namespace

float Spin_wheel::wheelAngle() const {
    const vr::Quat now = object().localRotation();
    return now == applied_ ? angle_ : normalizedDegrees(rollDegrees(now));
}

void Spin_wheel::turnTo(float degrees) {
    angle_ = normalizedDegrees(degrees);
    // Must be built from the same angle_ just stored, since wheelAngle trusts that number only
    // while the object still holds exactly this rotation.
    applied_ = vr::Quat::angleAxis(angle_, {0, 0, 1});
    object().setLocalRotation(applied_);
}

void Spin_wheel::onStart() {
    Instance = ref<Spin_wheel>();
    auto& store = engine().settings();
    engine().log().info("SpinButtonState " + std::to_string(store.getInt("SpinButtonState")));
    if (!spinButton) {
        if (auto* own = object().getComponent<vr::Button>()) spinButton = own->ref<vr::Button>();
    }
    // A missing key counts as a first visit and enables the button; a stored 0 does not.
    spinButton->setInteractable(!store.hasKey("SpinButtonState") ||
                                store.getInt("SpinButtonState") == 1);
}

void Spin_wheel::StartSpin() {
    if (isSpinning) return;
    spinButton->setInteractable(false);
    Back_Button->object().setActive(false);
    SpinSound->play();
    auto& store = engine().settings();
    // Saved and flushed before the wheel moves, so if the game ends during the spin the next
    // onStart finds 0 and leaves the button off.
    store.setInt("SpinButtonState", 0);
    store.flush();
    auto& random = engine().random();
    currentSpinSpeed = random.range(minSpinSpeed, maxSpinSpeed);
    stopTime = random.range(minTime, maxTime);
    elapsedTime = 0;
    isSpinning = true;
}

void Spin_wheel::onUpdate() {
    auto& store = engine().settings();
    // Placed before the early return so the balance also follows coins earned elsewhere while the
    // wheel is idle.
    TotalScore_SW->setText("$ " + std::to_string(store.getInt("coins")));
    if (!isSpinning) return;

    const auto dt = static_cast<float>(engine().time().deltaTime());
    turnTo(wheelAngle() + currentSpinSpeed * dt);
    elapsedTime += dt;
    const float r = stopTime - elapsedTime;
    if (r <= decelerationTime) {
        // Applied to the already eased speed each frame: it closes in on minSpinSpeed as r
        // falls to 0. Without an easing phase the speed jumps to minSpinSpeed at the end.
        const float t = decelerationTime > 0 ? std::clamp(r / decelerationTime, 0.0f, 1.0f) : 0.0f;
        // With a minimum of 200, a speed of 400 and half the easing time left, the new speed is
        // 300. The clamp matters on the last frame, where r can be negative and would push the
        // speed below the minimum.
        currentSpinSpeed = minSpinSpeed + t * (currentSpinSpeed - minSpinSpeed);
    }
    if (!(elapsedTime >= stopTime || currentSpinSpeed <= kStopSpeed)) return;

    isSpinning = false;
    // Has to come before the state checks below: a matching sector sets the state to 1 and the
    // button stays off, while a miss leaves StartSpin's 0 and the button comes back.
    AddRewardToScore(GetRewardForRotation(wheelAngle()));
    Back_Button->object().setActive(true);
    if (store.getInt("SpinButtonState") == 0) spinButton->setInteractable(true);
    if (store.getInt("SpinButtonState") == 1) spinButton->setInteractable(false);
}

std::int32_t Spin_wheel::GetRewardForRotation(float rotation) {
    // The first match wins, so with sectors 0 to 45 and 45 to 90 a stop at exactly 45 pays the
    // first. A sector across zero needs two entries, as 350 to 10 matches no angle.
    for (const RotationRewardRange& range : rotationRewardRanges) {
        if (!(range.minRotation <= rotation && rotation <= range.maxRotation)) continue;
        spinButton->setInteractable(false);
        engine().settings().setInt("SpinButtonState", 1);
        startSequence(PanelsPos(), "PanelsPos");
        rewardMessageText->setText(std::to_string(range.rewardAmount) + "$");
        return range.rewardAmount;
    }
    rewardMessageText->setText("No reward, something went wrong.");
    return 0;
}

void Spin_wheel::AddRewardToScore(std::int32_t rewardAmount) {
    if (rewardAmount <= 0) {
        engine().log().info("No reward to add to the score.");
        return;
    }
    // The next frame puts the "$ " back in front.
    TotalScore_SW->setText(std::to_string(addCoins(engine().settings(), rewardAmount)));
}

void Spin_wheel::WatchadforSpin() {
    imag->setActive(true);
    startSequence(SS(), "SS");
}

void Spin_wheel::Reward_Ad() {
    // Enables the button for this visit only; the stored state is not touched.
    spinButton->setInteractable(true);
}

vr::Sequence Spin_wheel::PanelsPos() {
    co_await vr::waitSeconds(kMoneyDelay);
    Money->setActive(true);
    MoneySound->play();
    co_await vr::waitSeconds(kMoneyShown);
    Money->setActive(false);
}

vr::Sequence Spin_wheel::SS() {
    co_await vr::waitSeconds(kAdWait);
    imag->setActive(false);
    // Checked only after the ad wait, so the wifi notice appears about 4 s after the press: 3.5
    // here and 0.5 in NoInternet.
    if (!engine().platform().networkReachable()) {
        spinningbool = false;
        startSequence(NoInternet(), "NoInternet");
    }
}

vr::Sequence Spin_wheel::NoInternet() {
    co_await vr::waitSeconds(kNoInternetDelay);
    wifi->setActive(true);
}

}  // namespace game
