// The ad facade: the one object the game talks to about advertising. Every caller reaches it
// through Instance and skips the call while Instance is absent, so the game runs unchanged
// without advertising.
#pragma once

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace game {

class AdsController : public vr::Component {
public:
    static inline vr::Ref<AdsController> Instance;
    bool DebugMode = false;

    void ShowBannerAd_Admob(int index);
    void HideBannerAd_Admob(int index);
    void ShowInterstitialAd_Admob();
};

/// Runs f on the facade when it exists.
template <class F>
void withAds(F&& f) {
    if (auto* ads = AdsController::Instance.get()) f(*ads);
}

}  // namespace game
