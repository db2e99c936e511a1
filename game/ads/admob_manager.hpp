// The ad network manager: drives the ad SDK for the game. The facade (AdsController) holds it,
// hands down its test switch and calls StartFunctions() once; from then on it acts only when the
// SDK calls back and when the facade or its countdowns call its slot operations. No per-frame
// work and no static instance.
//
// Slots: per format, parallel arrays with one entry per authored unit record, addressed by a
// 0-based index. The sources are split by format:
//   admob_manager.cpp     start-up, consent, SDK initialisation, remote-config hooks, logging
//   admob_banners.cpp     banner slots and the banner hiding around full-screen ads
//   admob_fullscreen.cpp  interstitial, rewarded and rewarded-interstitial slots: one
//                         implementation over a descriptor per family
//   admob_app_open.cpp    the app-open ad and the app-state notifications
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/date_time.hpp"
#include "engine/ref.hpp"
#include "engine/sequence.hpp"
#include "game/shell/session.hpp"
#include "platform/ads_sdk/ads_sdk.hpp"

namespace game {

/// The full-screen families with many slots (the app-open ad has a single one of its own).
enum class FullScreenFamily { Interstitial, Rewarded, RewardedInterstitial };

class AdmobManager : public vr::Component {
public:
    // Unit records, authored with the scene. ANDROID is the production identifier this build
    // uses; IOS is kept for the other mobile platform and never read here.

    struct _bannerAd {
        enum class BannerAdSize {
            Banner = 0,
            MediumRectangle = 1,
            IABBanner = 2,
            Leaderboard = 3,
            adaptiveSize = 4,
            adaptiveCustomSize_500 = 5,
            collapsible = 6,  // standard size; the request carries the "collapsible" extra
        };

        std::string ANDROID;
        std::string IOS;
        vr::ads::AdPosition _AdPosition = vr::ads::AdPosition::Top;
        BannerAdSize adSize = BannerAdSize::Banner;
        /// Runtime: what _AdSize() last worked out.
        vr::ads::AdSize cachedAdSize;

        /// The SDK size for adSize, worked out at each read and cached.
        vr::ads::AdSize _AdSize();
    };
    struct _InterstitialAd {
        std::string ANDROID;
        std::string IOS;
    };
    struct _RewardedAd {
        std::string ANDROID;
        std::string IOS;
    };
    struct _RewardedInterstitalAd {
        std::string ANDROID;
        std::string IOS;
    };
    struct _appOpen {
        std::string ANDROID;
        std::string IOS;
    };

    using Callback = std::function<void()>;

    // Fields, in declaration order. Settings may be authored; the rest is runtime state.

    /// Required setting: gathers consent and says whether ads may be requested.
    vr::Ref<vr::ads::ConsentController> _consentController;
    /// Raised when a full-screen ad goes on screen, and when it closes or fails to open.
    std::vector<Callback> FullScreenAd_Shown;
    std::vector<Callback> FullScreenAd_Closed;
    /// Setting: with _TestMode false, halts the start-up (the integration is not imported).
    bool _UseRemoteConfig = false;
    /// True: every slot uses its format's published test identifier. Set by the facade.
    bool _TestMode = true;
    /// Setting: turns the low-memory gate on.
    bool StopShowingAdsOnLowEndDevices = false;
    /// Setting: least system memory for ads while the gate is on, whole GB.
    std::int32_t minRamSize_GB = 1;
    /// System memory measured at start-up, MB.
    float deviceRam = 0;
    /// Set once when the gate trips; never cleared.
    bool lowRam = false;
    /// SDK initialisation, shared by every manager of the engine's session: none = not started
    /// or the last attempt failed, false = under way, true = done.
    static std::optional<bool>& _isInitialized(vr::Engine& engine) {
        return session(engine).adsInitialized;
    }
    /// Setting: banners hide while any full-screen ad is up. Keeping it on may lower the
    /// banners' match rate.
    bool HideBannerWhenShowingFullScreenAd = false;

    std::vector<std::shared_ptr<vr::ads::BannerView>> _bannerViews;
    std::vector<bool> _bannerLoaded;
    /// The slot is wanted on screen.
    std::vector<bool> _bannerShowing;
    /// The slot was hidden for a full-screen ad and comes back when it goes.
    std::vector<bool> _bannerShowingForAllADs;
    std::vector<std::string> _BannerAdId;
    std::vector<_bannerAd> _BannerAdUnit;

    std::vector<std::shared_ptr<vr::ads::InterstitialAd>> _interstitialAd;
    std::vector<std::string> InterstitialAdId;
    bool isShowingInterstitial = false;
    std::vector<_InterstitialAd> _InterstitialAdUnit;

    std::vector<std::shared_ptr<vr::ads::RewardedAd>> _rewardedAd;
    std::vector<std::string> RewardedAdId;
    bool isShowingRewarded = false;
    std::vector<_RewardedAd> _RewardedAdUnit;

    std::vector<std::shared_ptr<vr::ads::RewardedInterstitialAd>> _rewardedInterstitialAd;
    std::vector<std::string> RewardedInterstitialAdId;
    bool isShowingRewardedInterstitial = false;
    std::vector<_RewardedInterstitalAd> _RewardedInterstitalAdUnit;

    /// How long a loaded app-open ad may be shown.
    const std::chrono::seconds TIMEOUT = std::chrono::hours(4);
    /// Load time of _appOpenAd plus TIMEOUT; the minimum date until the first load.
    vr::LocalDateTime _expireTime =
        *vr::LocalDateTime::fromFields(vr::LocalDateTime::kMinYear, 1, 1);
    std::shared_ptr<vr::ads::AppOpenAd> _appOpenAd;
    std::string _AppOpenAdId;
    bool isShowingAppopen = false;
    /// Setting: false disables app-open loads and shows.
    bool CanShowAppOpen = true;
    /// Setting: the first loaded app-open ad shows at once on build index 0; cleared after the
    /// first successful load.
    bool CanShowAppOpenAtStartup = true;
    /// Setting: top-anchored banners hide while the app-open ad is up.
    bool HideTopBannersWhenShowingAppOpen = false;
    _appOpen _AppOpenAdUnit;
    /// Set by the first app-state change; later returns to the foreground show the ad.
    bool firstrun = false;

    // Start-up -------------------------------------------------------------------------------
    /// Called once by the facade when it is created.
    void StartFunctions();

    // Remote-configuration hooks (log lines only; nothing in the game calls them) ------------
    void RemoteConfigUpdate();
    void JsonDataUpdate();

    // Banner slots ---------------------------------------------------------------------------
    void Show_BannerAd(int index);
    void Hide_BannerAd(int index);
    void Destroy_BannerAd(int index);
    /// On FullScreenAd_Shown / _Closed (facade), when HideBannerWhenShowingFullScreenAd is on.
    void HideActiveBanners();
    void ShowActiveBanners();
    /// Around the app-open ad: only the top-anchored banners, and only while
    /// HideBannerWhenShowingFullScreenAd is off and HideTopBannersWhenShowingAppOpen on.
    void HideActiveBannersForAppOpen();
    void ShowActiveBannersForAppOpen();

    // Full-screen slots ----------------------------------------------------------------------
    void RequestAndLoadInterstitialAd(int index);
    void ShowInterstitialAd(int index);
    void DestroyInterstitialAd(int index);

    /// `_failed` is called before this returns when nothing can be shown; `_reward` later,
    /// from the SDK, at most once per show. Either may be empty.
    void RequestAndLoadRewardedAd(int index);
    void ShowRewardedAd(int index, Callback _reward, Callback _failed);
    void DestroyRewardedlAd(int index);

    void RequestAndLoadRewarded_InterstitalAd(int index);
    void ShowRewardedInterstitalAd(int index, Callback _reward, Callback _failed);
    void DestroyRewarded_InterstitalAd(int index);

    // What the facade and its countdowns ask about a full-screen slot ---------------------
    /// Whether the family has unit records (none: the format is not configured).
    bool hasUnits(FullScreenFamily family) const;
    /// The family's ad-object array by its field name, for lines about its slots.
    std::string_view slotsName(FullScreenFamily family) const;
    /// Whether index addresses an entry of the family's ad-object array.
    bool isSlot(FullScreenFamily family, int index) const;
    /// The ad object a slot holds; nullptr when it holds none or index addresses no slot.
    const vr::ads::FullScreenAd* slotAd(FullScreenFamily family, int index) const;
    /// Whether the slot has a non-empty identifier (false for an index outside the slots).
    bool hasSlotId(FullScreenFamily family, int index) const;

    // App-open ad ----------------------------------------------------------------------------
    void LoadAppOpenAd();
    void ShowAppOpenAdIfAvailable();
    void DestroyAppOpenAd();

protected:
    void onDestroy() override;

private:
    vr::ads::AdsSandbox& sdk();
    /// Wraps an SDK handler so that it does nothing once this manager is gone: loads and
    /// full-screen ads can outlive it. f receives the manager first.
    template <class F>
    auto alive(F f) {
        return [self = ref<AdmobManager>(), f = std::move(f)](auto&&... args) {
            if (AdmobManager* m = self.get()) f(*m, std::forward<decltype(args)>(args)...);
        };
    }

    void StartStuff();
    void InitiliazeStuff();
    void Start_UserConsent();
    void Gather_UserConsent();
    void Initialize_AdsSdk();
    void OnInitializationComplete(const std::optional<vr::ads::InitializationStatus>& status);
    vr::Sequence InitiliazeAdUnits();
    void AssignRemoteConfigValues();
    /// A status line; errorLog is accepted and ignored.
    void PrintStatus(std::string_view _string, bool errorLog);
    vr::ads::AdRequest CreateAdRequest();
    bool AnyFullScreenAdShowing();
    bool AnyFullScreenAdShowing_Admob();
    void raise(const std::vector<Callback>& callbacks);
    void logPaid(const std::optional<vr::ads::AdValue>& value, const std::string& parameterValue);
    /// Whether index addresses a banner slot; refuses it with a status line otherwise.
    bool bannerSlot(int index);
    std::size_t bannerSlotCount() const;

    void Start_Banner();
    void InitializeTestBannerAdIds();
    void InitializeRealBannerAdIds();
    void InitializeBannerViews();
    std::shared_ptr<vr::ads::BannerView> RequestBanner(int index);
    void OnBannerAdLoaded(int index);
    void OnBannerAdLoadFailed(const vr::ads::AdError& error, int index);

    /// Preparation of a family's slots: identifiers by the test or production rule, and an
    /// empty ad-object array.
    void Start_Interstitial();
    void Start_Rewarded();
    void Start_RewardedInterstitial();
    /// Load, show and destroy of every full-screen family, over the family's descriptor
    /// (admob_fullscreen.cpp).
    template <class Family>
    class FullScreenSlots;

    void Start_AppOpen();
    void InitializeTestAppOpenAdId();
    void InitializeRealAppOpenAdId();
    void OnAppOpenLoaded(std::shared_ptr<vr::ads::AppOpenAd> ad,
                         const std::optional<vr::ads::AdError>& error);
    void OnAppStateChanged(vr::ads::AppState state);
    void RegisterEventHandlers(const std::shared_ptr<vr::ads::AppOpenAd>& ad);

    /// The full-screen ad on screen, from its show to its close or failed-to-open (one at a
    /// time, as the showing flags allow). Held here and never destroyed while up, since its
    /// close is what clears the showing flag and the facade's backdrop; a newer ad that
    /// arrives for its slot meanwhile only takes the slot.
    std::shared_ptr<vr::ads::FullScreenAd> onScreenAd_;
    /// Whether ad is the one on screen; writes "<what> is on screen, so <outcome>" when it is.
    bool refusedOnScreen(const vr::ads::FullScreenAd* ad, std::string_view what,
                         std::string_view outcome);
    void endOnScreen(const vr::ads::FullScreenAd* ad);

    int appStateListener_ = 0;  // notifier id while subscribed
};

/// Surrounding white space removed, as production identifiers are authored by hand.
std::string trimmedAdUnitId(std::string_view id);

}  // namespace game
