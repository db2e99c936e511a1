// Full-screen slots: interstitial, rewarded and rewarded interstitial. A slot holds at most one
// loaded ad; a load first throws away what the slot holds, and a slot reloads itself when its ad
// closes or fails to open. The families share one design but differ in their status lines and
// in when the reload happens around FullScreenAd_Closed.
#include <algorithm>

#include "engine/engine.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/services/firebase_analytics_handler.hpp"

namespace game {
namespace {

constexpr std::string_view kLowRam = "LowRAM so returning without destroy banner";
constexpr std::string_view kBusy = "AnyFullScreenAdShowing == true";
// An ad on screen stays its slot's ad until it closes; the close reloads the slot.
constexpr std::string_view kNoReload = "it reloads when it closes";
constexpr std::string_view kNoDestroy = "it is not destroyed";

/// Slots of a family: the ad and identifier arrays exist only once the start-up has made them.
bool inRange(int index, std::size_t units, std::size_t ids, std::size_t ads) {
    return index >= 0 && static_cast<std::size_t>(index) < std::min({units, ids, ads});
}

template <class Ad>
bool ready(const std::shared_ptr<Ad>& ad) {
    return ad && ad->canShowAd();
}

template <class Ad>
void emptySlot(std::shared_ptr<Ad>& ad) {
    if (ad) ad->destroy();
    ad.reset();
}

std::string idOf(const std::vector<std::string>& ids, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < ids.size()
               ? ids[static_cast<std::size_t>(index)]
               : std::string();
}

}  // namespace

// Preparation -----------------------------------------------------------------------------------

void AdmobManager::Start_Interstitial() {
    InterstitialAdId.assign(_InterstitialAdUnit.size(), std::string());
    if (_TestMode)
        InitializeTestInterstitialAdIds();
    else
        InitializeRealInterstitialAdIds();
    _interstitialAd.assign(InterstitialAdId.size(), nullptr);
}

void AdmobManager::InitializeTestInterstitialAdIds() {
    for (auto& id : InterstitialAdId) id = "ca-app-pub-3940256099942544/1033173712";
}

void AdmobManager::InitializeRealInterstitialAdIds() {
    for (std::size_t i = 0; i < InterstitialAdId.size(); ++i)
        InterstitialAdId[i] = trimmedAdUnitId(_InterstitialAdUnit[i].ANDROID);
}

void AdmobManager::Start_Rewarded() {
    RewardedAdId.assign(_RewardedAdUnit.size(), std::string());
    if (_TestMode)
        InitializeTestRewardedAdIds();
    else
        InitializeRealRewardedAdIds();
    _rewardedAd.assign(RewardedAdId.size(), nullptr);
}

void AdmobManager::InitializeTestRewardedAdIds() {
    for (auto& id : RewardedAdId) id = "ca-app-pub-3940256099942544/5224354917";
}

void AdmobManager::InitializeRealRewardedAdIds() {
    for (std::size_t i = 0; i < RewardedAdId.size(); ++i)
        RewardedAdId[i] = trimmedAdUnitId(_RewardedAdUnit[i].ANDROID);
}

void AdmobManager::Start_RewardedInterstitial() {
    RewardedInterstitialAdId.assign(_RewardedInterstitalAdUnit.size(), std::string());
    if (_TestMode)
        InitializeTestRewardedInterstitialAdIds();
    else
        InitializeRealRewardedInterstitialAdIds();
    _rewardedInterstitialAd.assign(RewardedInterstitialAdId.size(), nullptr);
}

void AdmobManager::InitializeTestRewardedInterstitialAdIds() {
    for (auto& id : RewardedInterstitialAdId) id = "ca-app-pub-3940256099942544/5354046379";
}

void AdmobManager::InitializeRealRewardedInterstitialAdIds() {
    for (std::size_t i = 0; i < RewardedInterstitialAdId.size(); ++i)
        RewardedInterstitialAdId[i] = trimmedAdUnitId(_RewardedInterstitalAdUnit[i].ANDROID);
}

// Interstitial ----------------------------------------------------------------------------------

void AdmobManager::RequestAndLoadInterstitialAd(int index) {
    if (lowRam) {
        PrintStatus(kLowRam, false);
        return;
    }
    if (_InterstitialAdUnit.empty()) return;
    if (!inRange(index, _InterstitialAdUnit.size(), InterstitialAdId.size(),
                 _interstitialAd.size())) {
        PrintStatus("_interstitialAd " + std::to_string(index) + " is Out of bound", false);
        return;
    }
    const auto slot = static_cast<std::size_t>(index);
    if (refusedOnScreen(_interstitialAd[slot].get(), "Interstitial ad " + std::to_string(index),
                        kNoReload))
        return;
    emptySlot(_interstitialAd[slot]);
    vr::ads::InterstitialAd::load(
        engine(), InterstitialAdId[slot], CreateAdRequest(),
        alive([index](AdmobManager& m, std::shared_ptr<vr::ads::InterstitialAd> ad,
                      const std::optional<vr::ads::AdError>& error) {
            m.OnInterstitialLoaded(index, std::move(ad), error);
        }),
        std::to_string(index));
}

void AdmobManager::OnInterstitialLoaded(int index, std::shared_ptr<vr::ads::InterstitialAd> ad,
                                        const std::optional<vr::ads::AdError>& error) {
    const std::string i = std::to_string(index);
    if (error) {
        PrintStatus("Interstitial ad " + i + " failed to load an ad with error : " + error->text(),
                    false);
        return;
    }
    if (!ad) {
        PrintStatus("Unexpected error: Interstitial ad  " + i +
                        " load event fired with null ad and null error.",
                    false);
        return;
    }
    if (!inRange(index, _InterstitialAdUnit.size(), InterstitialAdId.size(),
                 _interstitialAd.size()))
        return;  // the slots were made again while it loaded
    _interstitialAd[static_cast<std::size_t>(index)] = ad;
    ad->onPaid = alive([index](AdmobManager& m, const std::optional<vr::ads::AdValue>& value) {
        m.logPaid(value,
                  ", Formate = AppOpen, _AppOpenAdUnit Id = " + idOf(m.InterstitialAdId, index));
    });
    ad->onOpened = alive([](AdmobManager& m) { m.isShowingInterstitial = true; });
    const vr::ads::FullScreenAd* raw = ad.get();
    // The slot is loading again before the facade hears of the close.
    ad->onClosed = alive([index, raw](AdmobManager& m) {
        m.endOnScreen(raw);
        m.RequestAndLoadInterstitialAd(index);
        m.isShowingInterstitial = false;
        m.raise(m.FullScreenAd_Closed);
        m.PrintStatus("Interstitial ad " + std::to_string(index) + " full screen content closed. ",
                      false);
    });
    ad->onFailedToOpen = alive([index, raw](AdmobManager& m, const vr::ads::AdError& e) {
        m.endOnScreen(raw);
        m.RequestAndLoadInterstitialAd(index);
        m.isShowingInterstitial = false;
        m.raise(m.FullScreenAd_Closed);
        m.PrintStatus("Interstitial ad " + std::to_string(index) +
                          " failed to open full screen content with error : " + e.text(),
                      false);
    });
}

void AdmobManager::ShowInterstitialAd(int index) {
    if (lowRam) {
        PrintStatus(kLowRam, false);
        return;
    }
    if (_InterstitialAdUnit.empty()) {
        PrintStatus("_InterstitialAdUnit is Null", false);
        return;
    }
    if (AnyFullScreenAdShowing()) {
        PrintStatus(kBusy, false);
        return;
    }
    if (!inRange(index, _InterstitialAdUnit.size(), InterstitialAdId.size(),
                 _interstitialAd.size())) {
        PrintStatus("Interstitial Ad " + std::to_string(index) + " is Out of bound", false);
        return;
    }
    const auto ad = _interstitialAd[static_cast<std::size_t>(index)];
    if (ready(ad)) {
        ad->show();
        onScreenAd_ = ad;
        isShowingInterstitial = true;
        raise(FullScreenAd_Shown);
        return;
    }
    RequestAndLoadInterstitialAd(index);
    PrintStatus("Interstitial ad " + std::to_string(index) + " is not ready yet.", false);
}

void AdmobManager::DestroyInterstitialAd(int index) {
    if (lowRam) {
        PrintStatus(kLowRam, false);
        return;
    }
    if (_InterstitialAdUnit.empty()) {
        PrintStatus("_InterstitialAdUnit is Null", false);
        return;
    }
    if (!inRange(index, _InterstitialAdUnit.size(), InterstitialAdId.size(),
                 _interstitialAd.size()))
        return;
    auto& held = _interstitialAd[static_cast<std::size_t>(index)];
    if (!refusedOnScreen(held.get(), "Interstitial ad " + std::to_string(index), kNoDestroy))
        emptySlot(held);
}

// Rewarded --------------------------------------------------------------------------------------

void AdmobManager::RequestAndLoadRewardedAd(int index) {
    if (lowRam) {
        PrintStatus(kLowRam, false);
        return;
    }
    if (_RewardedAdUnit.empty()) {
        PrintStatus("_RewardedAdUnit is Null", false);
        return;
    }
    if (!inRange(index, _RewardedAdUnit.size(), RewardedAdId.size(), _rewardedAd.size())) {
        PrintStatus("Rewarded Ad " + std::to_string(index) + " is Out of bound", false);
        return;
    }
    const auto slot = static_cast<std::size_t>(index);
    if (refusedOnScreen(_rewardedAd[slot].get(), "Rewarded ad " + std::to_string(index), kNoReload))
        return;
    emptySlot(_rewardedAd[slot]);
    vr::ads::RewardedAd::load(
        engine(), RewardedAdId[slot], CreateAdRequest(),
        alive([index](AdmobManager& m, std::shared_ptr<vr::ads::RewardedAd> ad,
                      const std::optional<vr::ads::AdError>& error) {
            m.OnRewardedLoaded(index, std::move(ad), error);
        }),
        std::to_string(index));
}

void AdmobManager::OnRewardedLoaded(int index, std::shared_ptr<vr::ads::RewardedAd> ad,
                                    const std::optional<vr::ads::AdError>& error) {
    if (error) {
        PrintStatus("Rewarded ad failed to load an ad with error : " + error->text(), false);
        return;
    }
    if (!ad) {
        PrintStatus("Unexpected error: Rewarded load event fired with null ad and null error.",
                    false);
        return;
    }
    if (!inRange(index, _RewardedAdUnit.size(), RewardedAdId.size(), _rewardedAd.size())) return;
    _rewardedAd[static_cast<std::size_t>(index)] = ad;
    ad->onPaid = alive([index](AdmobManager& m, const std::optional<vr::ads::AdValue>& value) {
        m.logPaid(value,
                  ", Formate = Rewarded video, Rewarded Ad Id = " + idOf(m.RewardedAdId, index));
    });
    ad->onOpened = alive([](AdmobManager& m) {
        m.isShowingRewarded = true;
        m.PrintStatus("Rewarded ad full screen content opened.", false);
    });
    const vr::ads::FullScreenAd* raw = ad.get();
    // The facade hears of the close first; the reload follows.
    ad->onClosed = alive([index, raw](AdmobManager& m) {
        m.endOnScreen(raw);
        m.isShowingRewarded = false;
        m.raise(m.FullScreenAd_Closed);
        m.RequestAndLoadRewardedAd(index);
        m.PrintStatus("Rewarded ad full screen content closed.", false);
    });
    ad->onFailedToOpen = alive([index, raw](AdmobManager& m, const vr::ads::AdError& e) {
        m.endOnScreen(raw);
        m.isShowingRewarded = false;
        m.raise(m.FullScreenAd_Closed);
        m.RequestAndLoadRewardedAd(index);
        m.PrintStatus("Rewarded ad failed to open full screen content with error : " + e.text(),
                      false);
    });
}

void AdmobManager::ShowRewardedAd(int index, Callback _reward, Callback _failed) {
    if (lowRam) {
        PrintStatus(kLowRam, false);
        return;
    }
    if (_RewardedAdUnit.empty()) {
        PrintStatus("_RewardedAdUnit is Null", false);
        return;
    }
    if (AnyFullScreenAdShowing()) {
        PrintStatus(kBusy, false);
        return;
    }
    if (!inRange(index, _RewardedAdUnit.size(), RewardedAdId.size(), _rewardedAd.size())) {
        if (_failed) _failed();
        return;
    }
    const auto ad = _rewardedAd[static_cast<std::size_t>(index)];
    if (ready(ad)) {
        ad->show([reward = std::move(_reward)](const vr::ads::Reward&) {
            if (reward) reward();
        });
        onScreenAd_ = ad;
        isShowingRewarded = true;
        raise(FullScreenAd_Shown);
        return;
    }
    if (_failed) _failed();
    RequestAndLoadRewardedAd(index);
}

void AdmobManager::DestroyRewardedlAd(int index) {
    if (lowRam) {
        PrintStatus(kLowRam, false);
        return;
    }
    if (_RewardedAdUnit.empty()) {
        PrintStatus("_RewardedAdUnit is Null", false);
        return;
    }
    if (!inRange(index, _RewardedAdUnit.size(), RewardedAdId.size(), _rewardedAd.size())) return;
    auto& held = _rewardedAd[static_cast<std::size_t>(index)];
    if (!refusedOnScreen(held.get(), "Rewarded ad " + std::to_string(index), kNoDestroy))
        emptySlot(held);
}

// Rewarded interstitial -------------------------------------------------------------------------

void AdmobManager::RequestAndLoadRewarded_InterstitalAd(int index) {
    if (lowRam) {
        PrintStatus(kLowRam, false);
        return;
    }
    if (_RewardedInterstitalAdUnit.empty()) {
        PrintStatus("_RewardedInterstitalAdUnit is Null", false);
        return;
    }
    if (!inRange(index, _RewardedInterstitalAdUnit.size(), RewardedInterstitialAdId.size(),
                 _rewardedInterstitialAd.size()))
        return;
    const auto slot = static_cast<std::size_t>(index);
    if (refusedOnScreen(_rewardedInterstitialAd[slot].get(),
                        "Rewarded interstitial ad " + std::to_string(index), kNoReload))
        return;
    emptySlot(_rewardedInterstitialAd[slot]);
    vr::ads::RewardedInterstitialAd::load(
        engine(), RewardedInterstitialAdId[slot], CreateAdRequest(),
        alive([index](AdmobManager& m, std::shared_ptr<vr::ads::RewardedInterstitialAd> ad,
                      const std::optional<vr::ads::AdError>& error) {
            m.OnRewardedInterstitialLoaded(index, std::move(ad), error);
        }),
        std::to_string(index));
}

void AdmobManager::OnRewardedInterstitialLoaded(int index,
                                                std::shared_ptr<vr::ads::RewardedInterstitialAd> ad,
                                                const std::optional<vr::ads::AdError>& error) {
    if (error) {
        PrintStatus("RewardedInterstital ad failed to load with error: " + error->message, false);
        return;
    }
    if (!ad) {
        PrintStatus("RewardedInterstital ad failed to load.", false);
        return;
    }
    if (!inRange(index, _RewardedInterstitalAdUnit.size(), RewardedInterstitialAdId.size(),
                 _rewardedInterstitialAd.size()))
        return;
    _rewardedInterstitialAd[static_cast<std::size_t>(index)] = ad;
    ad->onPaid = alive([index](AdmobManager& m, const std::optional<vr::ads::AdValue>& value) {
        m.logPaid(value, ", Formate = RewardedInterstitial, RewardedInterstitial Ad Id = " +
                             idOf(m.RewardedInterstitialAdId, index));
    });
    ad->onOpened = alive([](AdmobManager& m) {
        m.isShowingRewardedInterstitial = true;
        m.PrintStatus("Rewarded interstitial ad full screen content opened.", false);
    });
    const vr::ads::FullScreenAd* raw = ad.get();
    ad->onClosed = alive([index, raw](AdmobManager& m) {
        m.endOnScreen(raw);
        m.isShowingRewardedInterstitial = false;
        m.raise(m.FullScreenAd_Closed);
        m.RequestAndLoadRewarded_InterstitalAd(index);
        m.PrintStatus("Rewarded interstitial ad full screen content closed.", false);
    });
    ad->onFailedToOpen = alive([index, raw](AdmobManager& m, const vr::ads::AdError& e) {
        m.endOnScreen(raw);
        m.isShowingRewardedInterstitial = false;
        m.raise(m.FullScreenAd_Closed);
        m.RequestAndLoadRewarded_InterstitalAd(index);
        m.PrintStatus(
            "Rewarded interstitial ad failed to open full screen content with error : " + e.text(),
            false);
    });
}

void AdmobManager::ShowRewardedInterstitalAd(int index, Callback _reward, Callback _failed) {
    if (lowRam) {
        PrintStatus(kLowRam, false);
        return;
    }
    if (_RewardedInterstitalAdUnit.empty()) {
        PrintStatus("_RewardedInterstitalAdUnit is Null", false);
        return;
    }
    if (AnyFullScreenAdShowing()) {
        PrintStatus(kBusy, false);
        return;
    }
    if (!inRange(index, _RewardedInterstitalAdUnit.size(), RewardedInterstitialAdId.size(),
                 _rewardedInterstitialAd.size())) {
        if (_failed) _failed();
        RequestAndLoadRewarded_InterstitalAd(index);  // refuses the index without a line
        PrintStatus("Rewarded_Interstitalad is not ready yet, failed.", false);
        return;
    }
    const auto slot = static_cast<std::size_t>(index);
    const auto ad = _rewardedInterstitialAd[slot];
    if (ready(ad)) {
        const std::string id = RewardedInterstitialAdId[slot];
        ad->show([reward = std::move(_reward)](const vr::ads::Reward&) {
            if (reward) reward();
        });
        onScreenAd_ = ad;
        isShowingRewardedInterstitial = true;
        raise(FullScreenAd_Shown);
        if (auto* analytics = FirebaseAnalyticsHandler::Instance.get())
            analytics->LogFirebaseEvent("Ad Action = Show", ", Ad Type = Banner ",
                                        ", RewardedInterstitial Ad Id = " + id);
        return;
    }
    if (_failed) _failed();
    RequestAndLoadRewarded_InterstitalAd(index);
}

void AdmobManager::DestroyRewarded_InterstitalAd(int index) {
    if (lowRam) {
        PrintStatus(kLowRam, false);
        return;
    }
    if (_RewardedInterstitalAdUnit.empty()) {
        PrintStatus("_RewardedInterstitalAdUnit is Null", false);
        return;
    }
    if (!inRange(index, _RewardedInterstitalAdUnit.size(), RewardedInterstitialAdId.size(),
                 _rewardedInterstitialAd.size()))
        return;
    auto& held = _rewardedInterstitialAd[static_cast<std::size_t>(index)];
    if (!refusedOnScreen(held.get(), "Rewarded interstitial ad " + std::to_string(index),
                         kNoDestroy))
        emptySlot(held);
}

}  // namespace game
