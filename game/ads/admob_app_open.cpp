// The app-open ad: shown when the player comes back to the app, and once at the very start when
// the first ad arrives while build index 0 is still active. A loaded ad is good for TIMEOUT; once
// it has run out, a show attempt destroys it and nothing loads a new one.
#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/ads/ads_controller.hpp"

namespace game {
namespace {

constexpr std::string_view kLowRam = "LowRAM so returning without destroy banner";

void setBackdrop(bool active) {
    // Left alone while the facade is absent, or has no backdrop authored.
    if (auto* ads = AdsController::Instance.get())
        if (auto* backdrop = ads->BlackBackgroundImage.get()) backdrop->setActive(active);
}

}  // namespace

void AdmobManager::Start_AppOpen() {
    if (_TestMode)
        InitializeTestAppOpenAdId();
    else
        InitializeRealAppOpenAdId();
    LoadAppOpenAd();
}

void AdmobManager::InitializeTestAppOpenAdId() {
    _AppOpenAdId = "ca-app-pub-3940256099942544/9257395921";
}

void AdmobManager::InitializeRealAppOpenAdId() {
    _AppOpenAdId = trimmedAdUnitId(_AppOpenAdUnit.ANDROID);
}

void AdmobManager::LoadAppOpenAd() {
    PrintStatus("Loading app open ad.", false);
    if (lowRam) {
        PrintStatus(kLowRam, false);
        return;
    }
    if (!CanShowAppOpen) {
        PrintStatus("CanShowAppOpen =false", false);
        return;
    }
    // A held ad stays until the new one arrives; loads in flight do not hold this one back.
    vr::ads::AppOpenAd::load(engine(), _AppOpenAdId, CreateAdRequest(),
                             alive([](AdmobManager& m, std::shared_ptr<vr::ads::AppOpenAd> ad,
                                      const std::optional<vr::ads::AdError>& error) {
                                 m.OnAppOpenLoaded(std::move(ad), error);
                             }));
}

void AdmobManager::OnAppOpenLoaded(std::shared_ptr<vr::ads::AppOpenAd> ad,
                                   const std::optional<vr::ads::AdError>& error) {
    if (error) {
        PrintStatus("App open ad failed to load an ad with error : " + error->text(), false);
        return;
    }
    if (!ad) {
        PrintStatus("Unexpected error: App open ad load event fired with  null ad and null error.",
                    false);
        return;
    }
    PrintStatus("App open ad loaded ", false);
    _appOpenAd = ad;
    _expireTime = engine().platform().localNow().plusSeconds(TIMEOUT.count());
    RegisterEventHandlers(ad);
    if (CanShowAppOpenAtStartup && engine().activeSceneIndex() == 0) ShowAppOpenAdIfAvailable();
    CanShowAppOpenAtStartup = false;
}

void AdmobManager::ShowAppOpenAdIfAvailable() {
    if (auto* ads = AdsController::Instance.get(); ads && ads->_adsRemoved) {
        PrintStatus("Ads Removed Through RemoveAds Function", false);
        return;
    }
    if (lowRam) {
        PrintStatus(kLowRam, false);
        return;
    }
    if (!CanShowAppOpen) {
        PrintStatus("CanShowAppOpen =false", false);
        return;
    }
    if (AnyFullScreenAdShowing()) {
        PrintStatus("AnyFullScreenAdShowing == true", false);
        return;
    }
    const vr::LocalDateTime now = engine().platform().localNow();
    if (now > _expireTime) {
        // Before the first load too, as _expireTime starts at the minimum date.
        DestroyAppOpenAd();
        PrintStatus("DateTime.Now > _expireTime ", false);
        return;
    }
    if (_appOpenAd && _appOpenAd->canShowAd() && now < _expireTime) {
        const auto ad = _appOpenAd;
        setBackdrop(true);
        onScreenAd_ = ad;
        isShowingAppopen = true;
        raise(FullScreenAd_Shown);
        ad->show();
        HideActiveBannersForAppOpen();
        PrintStatus("Showing app open ad.", false);
        return;
    }
    isShowingAppopen = false;
    LoadAppOpenAd();
    PrintStatus("App open ad is not ready yet.", false);
}

void AdmobManager::DestroyAppOpenAd() {
    if (lowRam) {
        PrintStatus(kLowRam, false);
        return;
    }
    if (!_appOpenAd) return;
    if (refusedOnScreen(_appOpenAd.get(), "App open ad", "it is not destroyed")) return;
    PrintStatus("Destroying app open ad.", false);
    _appOpenAd->destroy();
    _appOpenAd.reset();
}

void AdmobManager::OnAppStateChanged(vr::ads::AppState state) {
    if (lowRam) {
        PrintStatus(kLowRam, false);
        return;
    }
    PrintStatus("App State changed to : " + std::string(vr::ads::appStateName(state)), false);
    // The first notification, whichever state it reports, only arms the later ones.
    if (state == vr::ads::AppState::Foreground && firstrun)
        ShowAppOpenAdIfAvailable();
    else
        firstrun = true;
}

void AdmobManager::RegisterEventHandlers(const std::shared_ptr<vr::ads::AppOpenAd>& ad) {
    ad->onPaid = alive([](AdmobManager& m, const std::optional<vr::ads::AdValue>& value) {
        m.logPaid(value, ", Formate = AppOpen, _AppOpen AdId = " + m._AppOpenAdId);
    });
    ad->onOpened = alive([](AdmobManager& m) {
        m.isShowingAppopen = true;
        setBackdrop(true);
        m.PrintStatus("App open ad full screen content opened.", false);
    });
    const vr::ads::FullScreenAd* raw = ad.get();
    ad->onClosed = alive([raw](AdmobManager& m) {
        m.endOnScreen(raw);
        m.isShowingAppopen = false;
        setBackdrop(false);
        m.raise(m.FullScreenAd_Closed);
        m.ShowActiveBannersForAppOpen();
        m.LoadAppOpenAd();
        m.PrintStatus("App open ad full screen content closed.", false);
    });
    ad->onFailedToOpen = alive([raw](AdmobManager& m, const vr::ads::AdError& error) {
        m.endOnScreen(raw);
        m.isShowingAppopen = false;
        m.raise(m.FullScreenAd_Closed);
        m.ShowActiveBannersForAppOpen();
        m.LoadAppOpenAd();
        setBackdrop(false);
        m.PrintStatus("App open ad failed to open full screen content with error : " + error.text(),
                      false);
    });
}

}  // namespace game
