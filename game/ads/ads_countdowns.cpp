// The facade's loading countdowns: a panel counts whole seconds down while the manager loads,
// then the facade tries to show. Six kinds share one sequence; they differ in the slot they
// await, the loads they request at the start, the time-scale rule at the end and the show.
// Waits are in real time, so a countdown that pauses the game still runs.
#include <cmath>
#include <string>

#include "engine/engine.hpp"
#include "engine/ui_widgets.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/ads/ads_controller.hpp"

namespace game {

void AdsController::startCountdown(Countdown kind, int index, Callback reward, Callback failed) {
    startSequence(LoadingCountdown(kind, index, std::move(reward), std::move(failed)),
                  "LoadingCountdown");
}

vr::Sequence AdsController::LoadingCountdown(Countdown kind, int index, Callback reward,
                                             Callback failed) {
    const double savedTimeScale = beginCountdown(kind, index);
    float remaining = static_cast<float>(_LoadingAdStuff._CountdownTime);
    while (remaining > 0) {
        setCountdownText(remaining);
        co_await vr::waitRealSeconds(1.0);
        // Only after a wait, so the first number is always up for a whole second.
        if (_LoadingAdStuff.ShowWhenLoaded && countdownSlotHoldsAd(kind, index))
            remaining = 0;
        else
            remaining -= 1;
    }
    endCountdown(kind, index, savedTimeScale, std::move(reward), std::move(failed));
}

double AdsController::beginCountdown(Countdown kind, int index) {
    if (vr::SceneObject* panel = _LoadingAdStuff._Timer_Panel.get()) panel->setActive(true);
    if (vr::SceneObject* background = _LoadingAdStuff._BackGround.get())
        background->setActive(_LoadingAdStuff.ShowBackground);
    const double saved = engine().timeScale();
    engine().setTimeScale(_LoadingAdStuff.PauseTimeScale ? 0.0 : 1.0);

    AdmobManager* m = manager();
    if (!m) return saved;
    switch (kind) {
        case Countdown::Interstitial_Admob:
        case Countdown::Interstitial_All:
            if (!slotHoldsAd(*m, FullScreenFamily::Interstitial, index))
                m->RequestAndLoadInterstitialAd(index);
            break;
        case Countdown::Rewarded_Admob:
            // A slot without a rewarded identifier waits for its rewarded-interstitial ad.
            if (m->hasSlotId(FullScreenFamily::Rewarded, index) &&
                !slotHoldsAd(*m, FullScreenFamily::Rewarded, index))
                m->RequestAndLoadRewardedAd(index);
            else if (m->hasSlotId(FullScreenFamily::RewardedInterstitial, index) &&
                     !slotHoldsAd(*m, FullScreenFamily::RewardedInterstitial, index))
                m->RequestAndLoadRewarded_InterstitalAd(index);
            break;
        case Countdown::RewardedInterstitial_Admob:
            if (m->hasSlotId(FullScreenFamily::RewardedInterstitial, index) &&
                !slotHoldsAd(*m, FullScreenFamily::RewardedInterstitial, index))
                m->RequestAndLoadRewarded_InterstitalAd(index);
            break;
        case Countdown::Rewarded_All:
            if (!slotHoldsAd(*m, FullScreenFamily::Rewarded, index))
                m->RequestAndLoadRewardedAd(index);
            if (!slotHoldsAd(*m, FullScreenFamily::RewardedInterstitial, index))
                m->RequestAndLoadRewarded_InterstitalAd(index);
            break;
        case Countdown::RewardedInterstitial_All:
            if (!slotHoldsAd(*m, FullScreenFamily::RewardedInterstitial, index))
                m->RequestAndLoadRewarded_InterstitalAd(index);
            break;
    }
    return saved;
}

bool AdsController::countdownSlotHoldsAd(Countdown kind, int index) {
    AdmobManager* m = manager();
    if (!m) return false;
    switch (kind) {
        case Countdown::Interstitial_Admob:
        case Countdown::Interstitial_All:
            return slotHoldsAd(*m, FullScreenFamily::Interstitial, index);
        case Countdown::Rewarded_Admob:
        case Countdown::Rewarded_All:
            return slotHoldsAd(*m, FullScreenFamily::Rewarded, index) ||
                   slotHoldsAd(*m, FullScreenFamily::RewardedInterstitial, index);
        case Countdown::RewardedInterstitial_Admob:
        case Countdown::RewardedInterstitial_All:
            return slotHoldsAd(*m, FullScreenFamily::RewardedInterstitial, index);
    }
    return false;
}

void AdsController::endCountdown(Countdown kind, int index, double savedTimeScale, Callback reward,
                                 Callback failed) {
    setCountdownText(0);
    if (vr::SceneObject* panel = _LoadingAdStuff._Timer_Panel.get()) panel->setActive(false);
    // _BackGround stays as the start set it.
    const bool adMob = kind == Countdown::Interstitial_Admob || kind == Countdown::Rewarded_Admob ||
                       kind == Countdown::RewardedInterstitial_Admob;
    // A game that was paused before an _Admob countdown stays as the countdown left it.
    if (!adMob || savedTimeScale != 0) engine().setTimeScale(1.0);

    switch (kind) {
        case Countdown::Interstitial_Admob:
            if (slotReady(FullScreenFamily::Interstitial, index))
                if (AdmobManager* m = manager()) m->ShowInterstitialAd(index);
            break;
        case Countdown::Rewarded_Admob:
        case Countdown::RewardedInterstitial_Admob:
            // Both through the rewarded routing: a ready rewarded ad wins over the fallback.
            ShowRewardedAd_Admob(index, std::move(reward), std::move(failed));
            break;
        case Countdown::Interstitial_All:
            ShowInterstitialAd_All();
            break;
        case Countdown::Rewarded_All:
            ShowRewardedAd_All(std::move(reward), std::move(failed));
            break;
        case Countdown::RewardedInterstitial_All:
            ShowRewardedInterstitialAd_All(std::move(reward), std::move(failed));
            break;
    }
}

void AdsController::setCountdownText(float seconds) {
    vr::RichTextLabel* label = _LoadingAdStuff._CountdownDisplay.get();
    if (!label) return;
    // Whole seconds, halves away from zero.
    label->setText(std::to_string(std::lround(seconds)));
}

}  // namespace game
