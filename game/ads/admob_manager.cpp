// Start-up of the ad network manager: SDK options, the remote-config halt, slot preparation, the
// low-memory gate, consent, SDK initialisation and the timed first loading of the full-screen
// slots; the remote-config hooks; status lines and the pieces the format files share.
#include "game/ads/admob_manager.hpp"

#include <algorithm>
#include <limits>

#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "game/services/firebase_analytics_handler.hpp"
#include "game/services/status_line.hpp"

namespace game {

std::string trimmedAdUnitId(std::string_view id) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const auto first = id.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    const auto last = id.find_last_not_of(kSpace);
    return std::string(id.substr(first, last - first + 1));
}

vr::ads::AdsSandbox& AdmobManager::sdk() {
    return engine().world<vr::ads::AdsSandbox>();
}

void AdmobManager::onDestroy() {
    if (appStateListener_ != 0) sdk().removeAppStateListener(appStateListener_);
    appStateListener_ = 0;
}

// Start-up --------------------------------------------------------------------------------------

void AdmobManager::StartFunctions() {
    auto& ads = sdk();
    ads.setPauseAppWhileFullScreen(true);
    // Before any call that can call back: every ad event then arrives on the main thread.
    ads.setRaiseAdEventsOnMainThread(true);
    if (_UseRemoteConfig && !_TestMode) {
        PrintStatus(
            "Remote config integration has to be imported to use _UseRemoteConfig; "
            "ads are not started",
            false);
        return;
    }
    StartStuff();
    InitiliazeStuff();
}

void AdmobManager::StartStuff() {
    Start_Banner();
    Start_Interstitial();
    Start_Rewarded();
    Start_RewardedInterstitial();
    // Its load goes out now, ahead of the memory gate, consent and initialisation.
    Start_AppOpen();
}

void AdmobManager::InitiliazeStuff() {
    deviceRam = static_cast<float>(engine().platform().systemMemoryMb());
    if (!StopShowingAdsOnLowEndDevices ||
        deviceRam >= static_cast<float>(minRamSize_GB) * 1024.0f) {
        Start_UserConsent();
        return;
    }
    lowRam = true;
}

void AdmobManager::Start_UserConsent() {
    if (!_consentController) {
        engine().log().error(
            "AdmobManager: _consentController is not set; consent is not gathered "
            "and the ad SDK is not initialised");
        return;
    }
    // Consent stored by an earlier run lets initialisation start without waiting.
    if (_consentController->canRequestAds()) Initialize_AdsSdk();
    Gather_UserConsent();
}

void AdmobManager::Gather_UserConsent() {
    PrintStatus("Gathering user consent.", false);
    _consentController->gatherConsent(
        alive([](AdmobManager& m, const std::optional<std::string>& error) {
            if (error)
                m.PrintStatus("Failed to gather consent with error: " + *error, false);
            else
                m.PrintStatus("User consent updated.", false);
            if (m._consentController && m._consentController->canRequestAds())
                m.Initialize_AdsSdk();
        }));
}

void AdmobManager::Initialize_AdsSdk() {
    std::optional<bool>& initialized = _isInitialized(engine());
    if (initialized.has_value()) return;
    initialized = false;
    PrintStatus("Initializing the mobile ads SDK.", false);
    auto self = ref<AdmobManager>();
    // The sandbox is the engine's, so the session outlives this callback.
    sdk().initialize([self, &initialized](const std::optional<vr::ads::InitializationStatus>& status) {
        // The state is the session's, so it is kept even when this manager has gone.
        if (status)
            initialized = true;
        else
            initialized.reset();
        if (AdmobManager* m = self.get()) m->OnInitializationComplete(status);
    });
    if (_TestMode) {
        startSequence(InitiliazeAdUnits(), "InitiliazeAdUnits");
        return;
    }
    if (_consentController && _consentController->canRequestAds()) {
        vr::ads::RequestConfiguration configuration;
        configuration.tagForChildDirectedTreatment = false;
        configuration.tagForUnderAgeOfConsent = false;
        configuration.publisherFirstPartyId = true;
        sdk().setRequestConfiguration(std::move(configuration));
    }
}

void AdmobManager::OnInitializationComplete(
    const std::optional<vr::ads::InitializationStatus>& status) {
    PrintStatus(status ? "Mobile ads SDK initialization complete."
                       : "Mobile ads SDK initialization failed.",
                false);
    startSequence(InitiliazeAdUnits(), "InitiliazeAdUnits");
    // Once only: a second subscription after a retried initialisation would hear every change
    // twice, and the first notification would then show an ad.
    if (appStateListener_ == 0)
        appStateListener_ = sdk().addAppStateListener(
            alive([](AdmobManager& m, vr::ads::AppState state) { m.OnAppStateChanged(state); }));
    LoadAppOpenAd();
}

vr::Sequence AdmobManager::InitiliazeAdUnits() {
    // Real time, so a loading countdown's time scale of 0 does not hold the loads up.
    for (int i = 0; i < static_cast<int>(_InterstitialAdUnit.size()); ++i) {
        co_await vr::waitRealSeconds(1.0);
        RequestAndLoadInterstitialAd(i);
    }
    for (int i = 0; i < static_cast<int>(_RewardedAdUnit.size()); ++i) {
        co_await vr::waitRealSeconds(1.0);
        RequestAndLoadRewardedAd(i);
    }
    for (int i = 0; i < static_cast<int>(_RewardedInterstitalAdUnit.size()); ++i) {
        co_await vr::waitRealSeconds(1.0);
        RequestAndLoadRewarded_InterstitalAd(i);
    }
    co_await vr::nextFrame();
}

// Remote-configuration hooks --------------------------------------------------------------------

void AdmobManager::RemoteConfigUpdate() {
    if (_UseRemoteConfig && !_TestMode)
        PrintStatus(
            "Remote config integration has to be imported, or verify _TestMode for "
            "_UseRemoteConfig",
            false);
}

void AdmobManager::AssignRemoteConfigValues() {
    PrintStatus("Remote Config AssignRemoteConfigValues assigned", false);
}

void AdmobManager::JsonDataUpdate() {
    engine().log().error("Remote config integration has to be imported to read its JSON data");
}

// Shared pieces ---------------------------------------------------------------------------------

void AdmobManager::PrintStatus(std::string_view _string, bool /*errorLog*/) {
    writeStatusLine(_string);
}

vr::ads::AdRequest AdmobManager::CreateAdRequest() {
    return {};
}

bool AdmobManager::AnyFullScreenAdShowing() {
    return isShowingInterstitial || isShowingRewarded || isShowingRewardedInterstitial ||
           isShowingAppopen;
}

bool AdmobManager::AnyFullScreenAdShowing_Admob() {
    return AnyFullScreenAdShowing();
}

bool AdmobManager::refusedOnScreen(const vr::ads::FullScreenAd* ad, std::string_view what,
                                   std::string_view outcome) {
    if (!ad || ad != onScreenAd_.get()) return false;
    PrintStatus(std::string(what) + " is on screen, so " + std::string(outcome), false);
    return true;
}

void AdmobManager::endOnScreen(const vr::ads::FullScreenAd* ad) {
    if (ad && ad == onScreenAd_.get()) onScreenAd_.reset();
}

void AdmobManager::raise(const std::vector<Callback>& callbacks) {
    // A copy: a callback may add callbacks to the list it is raised from.
    const std::vector<Callback> now = callbacks;
    for (const auto& c : now)
        if (c) c();
}

void AdmobManager::logPaid(const std::optional<vr::ads::AdValue>& value,
                           const std::string& parameterValue) {
    if (!value) {
        PrintStatus("AdValue is null in OnAdPaid callback.", false);
        return;
    }
    auto* analytics = FirebaseAnalyticsHandler::Instance.get();
    if (!analytics) return;
    // The SDK reports millionths of a currency unit; a 32-bit value saturates rather than wraps.
    const auto amount = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value->micros, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
    analytics->LogFirebaseEvent("adValue.CurrencyCode = " + value->currencyCode,
                                ", adValue.Value = " + std::to_string(amount), parameterValue);
}

}  // namespace game
