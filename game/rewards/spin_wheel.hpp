// The prize wheel of the main menu: a spin at a random speed for a random time, eased down over
// its last seconds; the sector under the stop angle pays its coins. A paying spin locks the spin
// button for the rest of the visit; a rewarded ad gives one more spin.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio.hpp"
#include "engine/component.hpp"
#include "engine/math.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "engine/sequence.hpp"
#include "engine/ui.hpp"

namespace game {

class Spin_wheel : public vr::Component {
public:
    /// One sector: stop angles from minRotation to maxRotation, both included, degrees.
    struct RotationRewardRange {
        float minRotation = 0;
        float maxRotation = 0;
        std::int32_t rewardAmount = 0;
        bool extraSpin = false;  // authored; nothing reads it
    };

    std::vector<RotationRewardRange> rotationRewardRanges;  // tested in order
    float minTime = 3;                                      // s
    float maxTime = 5;                                      // s
    float minSpinSpeed = 200;    // degrees/s; also the speed the wheel eases toward
    float maxSpinSpeed = 500;    // degrees/s
    float decelerationTime = 2;  // s of easing before the stop time
    static inline vr::Ref<Spin_wheel> Instance;

private:
    float stopTime = 0;          // s
    float elapsedTime = 0;       // s
    float currentSpinSpeed = 0;  // degrees/s
    bool isSpinning = false;

public:
    bool spinningbool = false;
    vr::Ref<vr::Button> spinButton;  // unset: the button on the wheel's own object
    vr::Ref<vr::Button> Back_Button;
    vr::Ref<vr::Text> TotalScore_SW;
    vr::Ref<vr::Text> RewardAmount_Text;
    vr::Ref<vr::Text> rewardMessageText;
    vr::Ref<vr::SceneObject> WatchAD_btn;
    vr::Ref<vr::SceneObject> Money;
    vr::Ref<vr::SceneObject> imag;
    vr::Ref<vr::SceneObject> wifi;
    vr::Ref<vr::AudioSource> MoneySound;
    vr::Ref<vr::AudioSource> SpinSound;

    void StartSpin();
    void WatchadforSpin();
    void Reward_Ad();
    std::int32_t GetRewardForRotation(float rotation);
    void AddRewardToScore(std::int32_t rewardAmount);

    // Read-only views for tests and tools.
    bool spinning() const { return isSpinning; }
    float spinSpeed() const { return currentSpinSpeed; }  // degrees/s
    float spinDuration() const { return stopTime; }       // s
    float spunSeconds() const { return elapsedTime; }     // s
    /// The wheel's rotation about its z axis, degrees in [0, 360).
    float wheelAngle() const;

protected:
    void onStart() override;
    void onUpdate() override;

private:
    vr::Sequence PanelsPos();
    vr::Sequence SS();
    vr::Sequence NoInternet();
    void turnTo(float degrees);

    // The wheel's angle is kept as a number, so steps add up without drifting through
    // quaternions; it is read back from the object only if something else turned it.
    float angle_ = 0;     // degrees, [0, 360)
    vr::Quat applied_{};  // the rotation last given to the object
};

}  // namespace game
