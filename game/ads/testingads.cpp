/*
 * Each button operation forwards through withAds to one facade entry point. The rewarded ones hand
 * over the callback built by reward() and leave the failure callback empty, so nothing here
 * reports an ad that could not be shown. The MAX ones reach entry points that only write a status
 * line, which appears only while the facade's DebugMode is on.
 */
#include "game/ads/testingads.hpp"

#include "engine/engine.hpp"
#include "game/ads/ads_controller.hpp"

namespace game {

// The callback holds a Ref instead of a bare this and looks the panel up when it runs, so a reward
// arriving after the panel is gone does nothing.
std::function<void()> Testingads::reward() {
    return [self = ref<Testingads>()] {
        if (Testingads* t = self.get()) t->REWARD();
    };
}

void Testingads::REWARD() {
    engine().log().info("REWARDED");
}

void Testingads::ShowBanner_Admob(int index) {
    withAds([index](AdsController& a) { a.ShowBannerAd_Admob(index); });
}

void Testingads::HideBanner_Admob(int index) {
    withAds([index](AdsController& a) { a.HideBannerAd_Admob(index); });
}

void Testingads::DestroyBanner_Admob(int index) {
    withAds([index](AdsController& a) { a.DestroyBannerAd_Admob(index); });
}

void Testingads::ShowInterStitial_Admob() {
    withAds([](AdsController& a) { a.ShowInterstitialAd_Admob(); });
}

void Testingads::ShowInterStitialLoading_Admob() {
    withAds([](AdsController& a) { a.ShowInterstitialAd_Loading_Admob(); });
}

void Testingads::ShowRewarded_Admob() {
    // Capturing this is enough here because withAds runs the lambda before it returns; what may be
    // called later is the callback from reward(). Without an index the entry point uses slot 0,
    // whereas the banner operations pass theirs on.
    withAds([this](AdsController& a) { a.ShowRewardedAd_Admob(reward()); });
}

void Testingads::ShowRewardedLoading_Admob() {
    withAds([this](AdsController& a) { a.ShowRewardedAd_Loading_Admob(reward()); });
}

void Testingads::ShowRewardedInterstitial_Admob() {
    withAds([this](AdsController& a) { a.ShowRewardedInterstitialAd_Admob(reward()); });
}

void Testingads::ShowRewardedInterstitialLoading_Admob() {
    withAds([this](AdsController& a) { a.ShowRewardedInterstitial_Loading_Admob(reward()); });
}

void Testingads::ShowBanner_MAX(int index) {
    withAds([index](AdsController& a) { a.ShowBannerAd_Max(index); });
}

void Testingads::HideBanner_MAX(int index) {
    withAds([index](AdsController& a) { a.HideBannerAd_Max(index); });
}

void Testingads::ShowInterStitial_MAX() {
    withAds([](AdsController& a) { a.ShowInterstitialAd_Max(); });
}

void Testingads::ShowRewarded_MAX() {
    withAds([this](AdsController& a) { a.ShowRewardedAd_Max(reward()); });
}

}  // namespace game
