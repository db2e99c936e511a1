// The ad facade: the one object the game talks to about advertising. Every caller reaches it
// through Instance and skips the call while Instance is absent, so the game runs unchanged
// without advertising. It owns no ad objects: the ad network manager (_admobManager) loads,
// shows and destroys them; the facade adds the ads-removed state, the readiness tests with
// their fallbacks, the network priority walk, the banner hiding and black backdrop around
// full-screen ads, and the loading countdowns.
//
// Families by network suffix:
//   _Admob        the network that does the work; slot-level operations take a slot index,
//                 the entry points without one use slot 0
//   _Max          a network not in this build: each entry point writes one status line
//   _ThirdNetwork a network not in this build: nothing happens
//   _All          routes over adPriority
//
// Sources: ads_controller.cpp (creation, entry points, routing), ads_countdowns.cpp (the six
// loading countdowns).
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/scene_object.hpp"
#include "engine/sequence.hpp"

namespace vr {
class RichTextLabel;
}

namespace game {

class AdmobManager;
enum class FullScreenFamily;

/// Networks the _All entry points can try. Any other number in adPriority is a network that is
/// not available.
enum class AdNetwork : int { AdMob = 0 };

/// Settings and widgets of the loading countdowns; scene-authored.
struct _loadingAdStuff {
    /// End the countdown early once the awaited slot holds an ad object.
    bool ShowWhenLoaded = false;
    /// _BackGround is switched to this at the start of a countdown.
    bool ShowBackground = true;
    /// Time scale during a countdown: 0 when true, 1 when false.
    bool PauseTimeScale = true;
    /// Whole seconds.
    int _CountdownTime = 5;
    vr::Ref<vr::SceneObject> _Timer_Panel;
    vr::Ref<vr::SceneObject> _BackGround;
    vr::Ref<vr::RichTextLabel> _CountdownDisplay;
};

class AdsController : public vr::Component {
public:
    /// Parameterless; empty means absent and is never called.
    using Callback = std::function<void()>;

    static inline vr::Ref<AdsController> Instance;
    /// Copied into the manager's _TestMode at creation (test ad unit identifiers).
    bool TestMode = true;
    /// Status lines of the advertising, analytics and remote-configuration code are written
    /// only while this is on.
    bool DebugMode = false;
    /// Required by every operation that does not test for it first.
    vr::Ref<AdmobManager> _admobManager;
    // Per-network flags, authored with the scene; nothing reads them.
    bool isAdMobActive = false;
    bool isMaxActive = false;
    bool isThirdNetworkActive = false;
    /// Order in which the _All entry points try the networks.
    std::vector<AdNetwork> adPriority;
    _loadingAdStuff _LoadingAdStuff;
    /// The player has removed ads; mirrors the stored "AdsRemoved". Also read by the manager's
    /// app-open ad.
    bool _adsRemoved = false;
    /// Full-screen black backdrop while a full-screen ad is up; also switched by the app-open ad.
    vr::Ref<vr::SceneObject> BlackBackgroundImage;

    // _Admob, slot-level --------------------------------------------------------------------
    // A slot index outside the manager's arrays reads as a slot that is not ready (with a
    // status line) instead of being read.
    void ShowInterstitial_Admob(int index);
    /// Rewarded first, the rewarded-interstitial ad as fallback; `failed` is called before this
    /// returns when neither is ready.
    void ShowRewardedAd_Admob(int index, Callback reward, Callback failed);
    void ShowRewardedInterstitialAd_Admob(int index, Callback reward, Callback failed);
    void ShowInterstitial_Loading_Admob(int index);
    void ShowRewarded_Loading_Admob(int index, Callback reward, Callback failed);
    void ShowRewardedInterstitial_Loading_Admob(int index, Callback reward, Callback failed);
    void ShowBanner_Admob(int index);
    void HideBanner_Admob(int index);
    void DestroyBanner_Admob(int index);

    // _Admob, entry points ------------------------------------------------------------------
    void ShowBannerAd_Admob(int index);
    void HideBannerAd_Admob(int index);
    void DestroyBannerAd_Admob(int index);
    void HideAllBanners_Admob();
    void ShowInterstitialAd_Admob();
    void ShowInterstitialAd_Loading_Admob();
    /// Shows a rewarded ad in slot 0; reward runs when the player earns it.
    void ShowRewardedAd_Admob(Callback reward, Callback failed = {});
    void ShowRewardedAd_Loading_Admob(Callback reward, Callback failed = {});
    void ShowRewardedInterstitialAd_Admob(Callback reward, Callback failed = {});
    void ShowRewardedInterstitial_Loading_Admob(Callback reward, Callback failed = {});
    void Test_ShowReward_Admob();
    void Test_ShowRewardLoading_Admob();
    void Test_ShowRewardInter_Admob();
    void Test_ShowRewardInterLoading_Admob();

    // _Max -----------------------------------------------------------------------------------
    void ShowBannerAd_Max(int index);
    void HideBannerAd_Max(int index);
    void HideAllBanners_Max();
    void ShowInterstitialAd_Max();
    void ShowInterstitialAd_Loading_Max();
    void ShowRewardedAd_Max(Callback reward, Callback failed = {});
    void ShowRewardedAd_Loading_Max(Callback reward, Callback failed);
    void ShowRewardedAd_Loading_Max(int index, Callback reward, Callback failed);
    void ShowRewardedInterstitialAd_Max(Callback reward, Callback failed = {});
    void ShowRewardedInterstitialAd_Max(int index, Callback reward, Callback failed);
    void ShowRewardedInterstitialAd_Loading_Max(int index, Callback reward, Callback failed);
    void Test_ShowReward_Max();
    void Test_ShowRewardedAd_Loading_Max();
    void Test_ShowRewardedInsterstitialAd_Max();

    // _ThirdNetwork ---------------------------------------------------------------------------
    void ShowBannerAd_ThirdNetwork(int index);
    void ShowInterstitialAd_ThirdNetwork();
    void ShowInterstitialAd_Loading_ThirdNetwork();
    void HideBannerAd_ThirdNetwork(int index);
    void DestroyBannerAd_ThirdNetwork(int index);
    void ShowRewardedAd_ThirdNetwork(Callback reward, Callback failed = {});
    void ShowRewardedAd_Loading_ThirdNetwork(Callback reward, Callback failed);
    void Test_ShowReward_ThirdNetwork();
    void Test_ShowRewardedAd_Loading_ThirdNetwork();

    // _All -----------------------------------------------------------------------------------
    void ShowInterstitialAd_All();
    void ShowInterstitialAd_Loading_All();
    /// Calls neither callback when no network in adPriority has an ad ready.
    void ShowRewardedAd_All(Callback reward, Callback failed);
    void ShowRewardedAd_Loading_All(Callback reward, Callback failed);
    void ShowRewardedInterstitialAd_All(Callback reward, Callback failed);
    void ShowRewardedInterstitialAd_Loading_All(Callback reward, Callback failed);
    void Test_ShowReward_All();
    void Test_ShowRewardedAd_Loading_All();
    void Test_ShowRewardedInsterstitialAd_All();

    // Test rewards ---------------------------------------------------------------------------
    void Test_Reward();
    void Test_Reward_All();
    void Test_Reward_Max();

    // Others ---------------------------------------------------------------------------------
    /// Stores "AdsRemoved" = 1 and hides every banner; banners and interstitials stay off from
    /// then on, rewarded formats still show.
    void RemoveAds();
    void HideAllBanners_ALL();
    /// Loads build index 1.
    void scenechange();
    /// On the manager's FullScreenAd_Shown / FullScreenAd_Closed.
    void HideActiveBanners_All();
    void ShowActiveBanners_All();
    /// A status line (only while DebugMode is on); errorLog is accepted and ignored.
    void PrintStatus(std::string_view text, bool errorLog);

protected:
    void onCreate() override;
    void onEnable() override;
    void onStart() override;

private:
    enum class Countdown {
        Interstitial_Admob,
        Rewarded_Admob,
        RewardedInterstitial_Admob,
        Interstitial_All,
        Rewarded_All,
        RewardedInterstitial_All,
    };

    /// The manager, or nullptr with an error line: a facade without one is misconfigured.
    AdmobManager* manager();
    /// Reward callbacks that reach this facade only while it exists.
    Callback testReward();
    Callback testRewardAll();
    Callback testRewardMax();

    /// Whether the manager has an ad at a slot of the family. An index outside the family's
    /// slots is refused with a status line.
    bool slotHoldsAd(AdmobManager& m, FullScreenFamily family, int index);
    /// The slot holds an ad and the SDK says it can be shown now.
    bool slotReady(FullScreenFamily family, int index);
    /// Writes the removed line and returns true when ads are removed.
    bool adsRemovedStop();
    void maxMissing();

    void startCountdown(Countdown kind, int index, Callback reward, Callback failed);
    vr::Sequence LoadingCountdown(Countdown kind, int index, Callback reward, Callback failed);
    /// Start step: panel, backdrop, time scale, loads. Returns the saved time scale.
    double beginCountdown(Countdown kind, int index);
    bool countdownSlotHoldsAd(Countdown kind, int index);
    void endCountdown(Countdown kind, int index, double savedTimeScale, Callback reward,
                      Callback failed);
    void setCountdownText(float seconds);
};

/// Runs f on the facade when it exists.
template <class F>
void withAds(F&& f) {
    if (auto* ads = AdsController::Instance.get()) f(*ads);
}

}  // namespace game
