// The facade's creation, its entry points by family, the readiness tests with their fallbacks
// and the priority walk. The loading countdowns are in ads_countdowns.cpp.
#include "game/ads/ads_controller.hpp"

#include <string>

#include "engine/engine.hpp"
#include "engine/settings_store.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/services/status_line.hpp"

namespace game {
namespace {

constexpr std::string_view kAdsRemovedKey = "AdsRemoved";
constexpr std::string_view kRemoved = "Ads Removed Through RemoveAds Function";
constexpr std::string_view kMaxMissing = "Max SDK is removed from project, Please Add";
constexpr std::string_view kNoInterstitialUnits = "_InterstitialAdUnit is Null";
constexpr std::string_view kNoRewardedUnits = "_RewardedAdUnit is Null";

}  // namespace

// Lifecycle -------------------------------------------------------------------------------------

void AdsController::onCreate() {
    if (!Instance) {
        Instance = ref<AdsController>();
        if (!object().parent()) engine().keepAlive(object());
    } else {
        engine().destroy(object());
    }
    // A duplicate starts its manager too: its object is only gone at the end of this frame.
    if (AdmobManager* m = manager()) {
        m->_TestMode = TestMode;
        m->StartFunctions();
    }
    vr::SettingsStore& settings = engine().settings();
    if (settings.hasKey(kAdsRemovedKey)) {
        _adsRemoved = settings.getInt(kAdsRemovedKey) == 1;
    } else {
        settings.setInt(kAdsRemovedKey, 0);
        _adsRemoved = false;
    }
}

void AdsController::onEnable() {
    AdmobManager* m = _admobManager.get();
    if (!m) return;
    // Added again at every activation and never removed, as the manager offers no removal.
    auto self = ref<AdsController>();
    m->FullScreenAd_Shown.push_back([self] {
        if (AdsController* a = self.get()) a->HideActiveBanners_All();
    });
    m->FullScreenAd_Closed.push_back([self] {
        if (AdsController* a = self.get()) a->ShowActiveBanners_All();
    });
}

void AdsController::onStart() {
    if (vr::SceneObject* panel = _LoadingAdStuff._Timer_Panel.get()) panel->setActive(false);
}

// Shared pieces ---------------------------------------------------------------------------------

void AdsController::PrintStatus(std::string_view text, bool /*errorLog*/) {
    writeStatusLine(text);
}

AdmobManager* AdsController::manager() {
    AdmobManager* m = _admobManager.get();
    if (!m)
        engine().log().error("AdsController on " + object().name() + ": _admobManager is not set");
    return m;
}

bool AdsController::slotHoldsAd(AdmobManager& m, FullScreenFamily family, int index) {
    if (m.isSlot(family, index)) return m.slotAd(family, index) != nullptr;
    PrintStatus(std::string(m.slotsName(family)) + " has no slot " + std::to_string(index), false);
    return false;
}

bool AdsController::slotReady(FullScreenFamily family, int index) {
    AdmobManager* m = manager();
    if (!m || !slotHoldsAd(*m, family, index)) return false;
    return m->slotAd(family, index)->canShowAd();
}

bool AdsController::adsRemovedStop() {
    if (!_adsRemoved) return false;
    PrintStatus(kRemoved, false);
    return true;
}

void AdsController::maxMissing() {
    PrintStatus(kMaxMissing, false);
}

// The SDK calls rewards back after the ad closes, when this facade may be gone.
AdsController::Callback AdsController::testReward() {
    return [self = ref<AdsController>()] {
        if (AdsController* a = self.get()) a->Test_Reward();
    };
}

AdsController::Callback AdsController::testRewardAll() {
    return [self = ref<AdsController>()] {
        if (AdsController* a = self.get()) a->Test_Reward_All();
    };
}

AdsController::Callback AdsController::testRewardMax() {
    return [self = ref<AdsController>()] {
        if (AdsController* a = self.get()) a->Test_Reward_Max();
    };
}

// _Admob, slot-level ----------------------------------------------------------------------------

void AdsController::ShowInterstitial_Admob(int index) {
    AdmobManager* m = manager();
    if (!m) return;
    if (!m->hasUnits(FullScreenFamily::Interstitial)) {
        PrintStatus(kNoInterstitialUnits, false);
        return;
    }
    if (slotReady(FullScreenFamily::Interstitial, index))
        m->ShowInterstitialAd(index);
    else
        m->RequestAndLoadInterstitialAd(index);
}

void AdsController::ShowRewardedAd_Admob(int index, Callback reward, Callback failed) {
    AdmobManager* m = manager();
    if (!m) return;
    if (!m->hasUnits(FullScreenFamily::Rewarded)) {
        PrintStatus(kNoRewardedUnits, false);
        return;
    }
    if (slotReady(FullScreenFamily::Rewarded, index)) {
        m->ShowRewardedAd(index, std::move(reward), std::move(failed));
        return;
    }
    if (m->hasUnits(FullScreenFamily::RewardedInterstitial) &&
        slotReady(FullScreenFamily::RewardedInterstitial, index)) {
        m->RequestAndLoadRewardedAd(index);
        m->ShowRewardedInterstitalAd(index, std::move(reward), std::move(failed));
        return;
    }
    if (failed) failed();
    // The fallback format is what gets loaded, not the rewarded one.
    m->RequestAndLoadRewarded_InterstitalAd(index);
}

void AdsController::ShowRewardedInterstitialAd_Admob(int index, Callback reward, Callback failed) {
    AdmobManager* m = manager();
    if (!m) return;
    if (slotReady(FullScreenFamily::RewardedInterstitial, index)) {
        m->ShowRewardedInterstitalAd(index, std::move(reward), std::move(failed));
        return;
    }
    if (failed) failed();
    m->RequestAndLoadRewarded_InterstitalAd(index);
}

void AdsController::ShowInterstitial_Loading_Admob(int index) {
    AdmobManager* m = manager();
    if (!m) return;
    if (!m->hasUnits(FullScreenFamily::Interstitial)) {
        PrintStatus(kNoInterstitialUnits, false);
        return;
    }
    startCountdown(Countdown::Interstitial_Admob, index, {}, {});
}

void AdsController::ShowRewarded_Loading_Admob(int index, Callback reward, Callback failed) {
    AdmobManager* m = manager();
    if (!m) return;
    if (!m->hasUnits(FullScreenFamily::Rewarded)) {
        PrintStatus(kNoRewardedUnits, false);
        return;
    }
    startCountdown(Countdown::Rewarded_Admob, index, std::move(reward), std::move(failed));
}

void AdsController::ShowRewardedInterstitial_Loading_Admob(int index, Callback reward,
                                                           Callback failed) {
    AdmobManager* m = manager();
    if (!m) return;
    if (!m->hasUnits(FullScreenFamily::RewardedInterstitial)) {
        PrintStatus(kNoRewardedUnits, false);  // the rewarded text, as written
        return;
    }
    startCountdown(Countdown::RewardedInterstitial_Admob, index, std::move(reward),
                   std::move(failed));
}

void AdsController::ShowBanner_Admob(int index) {
    if (AdmobManager* m = manager()) m->Show_BannerAd(index);
}

void AdsController::HideBanner_Admob(int index) {
    if (AdmobManager* m = manager()) m->Hide_BannerAd(index);
}

void AdsController::DestroyBanner_Admob(int index) {
    if (AdmobManager* m = manager()) m->Destroy_BannerAd(index);
}

// _Admob, entry points --------------------------------------------------------------------------

void AdsController::ShowBannerAd_Admob(int index) {
    if (adsRemovedStop()) return;
    ShowBanner_Admob(index);
}

void AdsController::HideBannerAd_Admob(int index) {
    HideBanner_Admob(index);
}

void AdsController::DestroyBannerAd_Admob(int index) {
    DestroyBanner_Admob(index);
}

void AdsController::HideAllBanners_Admob() {
    AdmobManager* m = manager();
    if (!m) return;
    for (int slot = 0; slot < static_cast<int>(m->_BannerAdUnit.size()); ++slot)
        m->Hide_BannerAd(slot);
}

void AdsController::ShowInterstitialAd_Admob() {
    if (adsRemovedStop()) return;
    ShowInterstitial_Admob(0);
}

void AdsController::ShowInterstitialAd_Loading_Admob() {
    if (adsRemovedStop()) return;
    ShowInterstitial_Loading_Admob(0);
}

void AdsController::ShowRewardedAd_Admob(Callback reward, Callback failed) {
    ShowRewardedAd_Admob(0, std::move(reward), std::move(failed));
}

void AdsController::ShowRewardedAd_Loading_Admob(Callback reward, Callback failed) {
    ShowRewarded_Loading_Admob(0, std::move(reward), std::move(failed));
}

void AdsController::ShowRewardedInterstitialAd_Admob(Callback reward, Callback failed) {
    ShowRewardedInterstitialAd_Admob(0, std::move(reward), std::move(failed));
}

void AdsController::ShowRewardedInterstitial_Loading_Admob(Callback reward, Callback failed) {
    ShowRewardedInterstitial_Loading_Admob(0, std::move(reward), std::move(failed));
}

void AdsController::Test_ShowReward_Admob() {
    ShowRewardedAd_Admob(0, testReward(), {});
}

void AdsController::Test_ShowRewardLoading_Admob() {
    ShowRewarded_Loading_Admob(0, testReward(), {});
}

void AdsController::Test_ShowRewardInter_Admob() {
    ShowRewardedInterstitialAd_Admob(0, testReward(), {});
}

void AdsController::Test_ShowRewardInterLoading_Admob() {
    ShowRewardedInterstitial_Loading_Admob(0, testReward(), {});
}

// _Max: not in this build; no callback is ever called ------------------------------------------

void AdsController::ShowBannerAd_Max(int) {
    if (adsRemovedStop()) return;
    maxMissing();
}

void AdsController::HideBannerAd_Max(int) {
    maxMissing();
}
void AdsController::HideAllBanners_Max() {
    maxMissing();
}

void AdsController::ShowInterstitialAd_Max() {
    if (adsRemovedStop()) return;
    maxMissing();
}

void AdsController::ShowInterstitialAd_Loading_Max() {
    if (adsRemovedStop()) return;
    maxMissing();
}

void AdsController::ShowRewardedAd_Max(Callback, Callback) {
    maxMissing();
}
void AdsController::ShowRewardedAd_Loading_Max(Callback, Callback) {
    maxMissing();
}
void AdsController::ShowRewardedAd_Loading_Max(int, Callback, Callback) {
    maxMissing();
}
void AdsController::ShowRewardedInterstitialAd_Max(Callback, Callback) {
    maxMissing();
}
void AdsController::ShowRewardedInterstitialAd_Max(int, Callback, Callback) {
    maxMissing();
}
void AdsController::ShowRewardedInterstitialAd_Loading_Max(int, Callback, Callback) {
    maxMissing();
}

void AdsController::Test_ShowReward_Max() {
    ShowRewardedAd_Max(testRewardMax());
}
void AdsController::Test_ShowRewardedAd_Loading_Max() {
    ShowRewardedAd_Loading_Max(testRewardMax(), {});
}
void AdsController::Test_ShowRewardedInsterstitialAd_Max() {
    ShowRewardedInterstitialAd_Max(testRewardMax());
}

// _ThirdNetwork: not in this build --------------------------------------------------------------

void AdsController::ShowBannerAd_ThirdNetwork(int) {
    adsRemovedStop();
}
void AdsController::ShowInterstitialAd_ThirdNetwork() {
    adsRemovedStop();
}
void AdsController::ShowInterstitialAd_Loading_ThirdNetwork() {
    adsRemovedStop();
}
void AdsController::HideBannerAd_ThirdNetwork(int) {}
void AdsController::DestroyBannerAd_ThirdNetwork(int) {}
void AdsController::ShowRewardedAd_ThirdNetwork(Callback, Callback) {}
void AdsController::ShowRewardedAd_Loading_ThirdNetwork(Callback, Callback) {}
void AdsController::Test_ShowReward_ThirdNetwork() {}
void AdsController::Test_ShowRewardedAd_Loading_ThirdNetwork() {}

// _All: the first network in adPriority with an ad ready shows it; nothing else is tried,
// loaded or called back --------------------------------------------------------------------------

namespace {

/// Walks the priority list until `tryAdMob` shows something.
template <class F>
void walkPriority(vr::Engine& engine, const std::vector<AdNetwork>& priority, F tryAdMob) {
    bool shown = false;
    for (AdNetwork network : priority) {
        if (shown) break;
        if (network == AdNetwork::AdMob)
            shown = tryAdMob();
        else
            engine.log().error("No Ad Network is available");  // whatever DebugMode says
    }
}

}  // namespace

void AdsController::ShowInterstitialAd_All() {
    if (adsRemovedStop()) return;
    // A copy: a show may call back into code that changes the list.
    const std::vector<AdNetwork> priority = adPriority;
    walkPriority(engine(), priority, [this] {
        if (!slotReady(FullScreenFamily::Interstitial, 0)) return false;
        ShowInterstitialAd_Admob();
        return true;
    });
}

void AdsController::ShowInterstitialAd_Loading_All() {
    if (adsRemovedStop()) return;
    startCountdown(Countdown::Interstitial_All, 0, {}, {});
}

void AdsController::ShowRewardedAd_All(Callback reward, Callback failed) {
    const std::vector<AdNetwork> priority = adPriority;
    walkPriority(engine(), priority, [&] {
        if (slotReady(FullScreenFamily::Rewarded, 0)) {
            ShowRewardedAd_Admob(0, reward, failed);
            return true;
        }
        if (slotReady(FullScreenFamily::RewardedInterstitial, 0)) {
            ShowRewardedInterstitialAd_Admob(0, reward, failed);
            return true;
        }
        return false;
    });
}

void AdsController::ShowRewardedAd_Loading_All(Callback reward, Callback failed) {
    startCountdown(Countdown::Rewarded_All, 0, std::move(reward), std::move(failed));
}

void AdsController::ShowRewardedInterstitialAd_All(Callback reward, Callback failed) {
    const std::vector<AdNetwork> priority = adPriority;
    walkPriority(engine(), priority, [&] {
        if (!slotReady(FullScreenFamily::RewardedInterstitial, 0)) return false;
        ShowRewardedInterstitialAd_Admob(0, reward, failed);
        return true;
    });
}

void AdsController::ShowRewardedInterstitialAd_Loading_All(Callback reward, Callback failed) {
    startCountdown(Countdown::RewardedInterstitial_All, 0, std::move(reward), std::move(failed));
}

void AdsController::Test_ShowReward_All() {
    ShowRewardedAd_All(testRewardAll(), {});
}

void AdsController::Test_ShowRewardedAd_Loading_All() {
    ShowRewardedAd_Loading_All(testRewardAll(), {});
}

void AdsController::Test_ShowRewardedInsterstitialAd_All() {
    ShowRewardedInterstitialAd_All(testRewardAll(), {});
}

// Test rewards ----------------------------------------------------------------------------------

void AdsController::Test_Reward() {
    PrintStatus("Reward Given", false);
}
void AdsController::Test_Reward_All() {
    PrintStatus("Reward Given All", false);
}
void AdsController::Test_Reward_Max() {
    PrintStatus("Reward Given Max", false);
}

// Others ----------------------------------------------------------------------------------------

void AdsController::RemoveAds() {
    engine().settings().setInt(kAdsRemovedKey, 1);
    _adsRemoved = true;
    HideAllBanners_ALL();
}

void AdsController::HideAllBanners_ALL() {
    if (_admobManager) HideAllBanners_Admob();
}

void AdsController::scenechange() {
    engine().loadScene(1);
}

void AdsController::HideActiveBanners_All() {
    if (AdmobManager* m = _admobManager.get()) m->HideActiveBanners();
    if (vr::SceneObject* backdrop = BlackBackgroundImage.get())
        backdrop->setActive(true);
    else
        engine().log().error("AdsController on " + object().name() +
                             ": BlackBackgroundImage is not set");
}

void AdsController::ShowActiveBanners_All() {
    if (vr::SceneObject* backdrop = BlackBackgroundImage.get()) backdrop->setActive(false);
    if (AdmobManager* m = _admobManager.get()) m->ShowActiveBanners();
}

}  // namespace game
