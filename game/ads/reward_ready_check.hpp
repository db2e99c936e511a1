// Keeps a "watch an ad for ..." button disabled, and everything under it hidden, until a
// rewarded ad is ready in slot 0. Once open it stays open until the next activation.
#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "engine/sequence.hpp"

namespace vr {
class Button;
}

namespace game {

class RewardReadyCheck : public vr::Component {
public:
    /// The gated button; the button on this object when left unset. Authored by the scene,
    /// hence not private.
    vr::Ref<vr::Button> RewardedBtn;
    /// Real seconds between readiness checks.
    float RecheckTime = 2;

protected:
    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

private:
    vr::Sequence CheckIfRewardReady();
    /// The facade exists and its rewarded slot 0 can show now; rewarded-interstitial ads do
    /// not count.
    static bool rewardReady();

    /// The button's object followed by all its descendants, inactive ones included.
    std::vector<vr::Ref<vr::SceneObject>> heirarchy;
};

}  // namespace game
