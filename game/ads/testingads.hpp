// The ad test panel: operations for buttons that try every ad format by hand through the facade.
// Each does nothing while the facade is absent.
#pragma once

#include <functional>

#include "engine/component.hpp"

namespace game {

class Testingads : public vr::Component {
public:
    void ShowBanner_Admob(int index);
    void HideBanner_Admob(int index);
    void DestroyBanner_Admob(int index);
    void ShowInterStitial_Admob();
    void ShowInterStitialLoading_Admob();
    void ShowRewarded_Admob();
    void ShowRewardedLoading_Admob();
    void ShowRewardedInterstitial_Admob();
    void ShowRewardedInterstitialLoading_Admob();
    void ShowBanner_MAX(int index);
    void HideBanner_MAX(int index);
    void ShowInterStitial_MAX();
    void ShowRewarded_MAX();
    /// The reward of the rewarded buttons: writes "REWARDED", whatever the facade's DebugMode.
    void REWARD();

private:
    /// REWARD, reached only while this panel exists (rewards come after the ad closes).
    std::function<void()> reward();
};

}  // namespace game
