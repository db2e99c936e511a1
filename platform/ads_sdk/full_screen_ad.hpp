// Full-screen ads: interstitial, rewarded, rewarded interstitial and app-open. Each format has a
// static load(engine, unitId, request, callback) whose callback comes at a later frame with an ad,
// an error, or (a faulty network, by configuration) neither.
//
// An ad shows once. After show() it is on screen at once; then, each at a later frame:
//   opened, impression, paid            right after the show
//   reward (rewarded formats), closed   when it closes: after SandboxConfig::fullScreenSeconds,
//                                       or when the front end closes it (AdsSandbox)
// The reward comes just before closed, and only when the configuration says it is earned.
// A show that cannot open (already shown, another full-screen ad up, the app in the background,
// a configured open error) raises failed-to-open instead.
//
// Every show ends in exactly one closed or failed-to-open, even when the ad is destroyed first:
// an ad destroyed on screen goes off at once and closes at the next frame, without its reward,
// so its owner never waits for a close that does not come. Nothing else is raised once it is
// destroyed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads_sdk/ad_object.hpp"

namespace vr {
class Engine;
}

namespace vr::ads {

class FullScreenAd : public AdObject {
public:
    using RewardHandler = std::function<void(const Reward& reward)>;

    PaidHandler onPaid;
    std::function<void()> onImpression;
    std::function<void()> onClick;
    std::function<void()> onOpened;
    std::function<void()> onClosed;
    std::function<void(const AdError& error)> onFailedToOpen;

    /// Loaded, not yet shown and not destroyed.
    bool canShowAd() const { return !shown_ && !destroyed(); }
    bool onScreen() const { return onScreen_; }
    /// Released: later calls do nothing, and nothing more is raised but the end of a show
    /// (an ad on screen goes off and closes at the next frame).
    void destroy();

protected:
    FullScreenAd(AdsSandbox& sandbox, AdFormat format, std::string unitId, std::string tag);

    using Delivered = std::function<void(bool filled, const std::optional<AdError>& error)>;
    /// Traces the load and schedules its outcome; `delivered` runs on the main thread.
    static void startLoad(const std::shared_ptr<FullScreenAd>& ad, Delivered delivered);
    void present(RewardHandler onReward);

private:
    friend class AdsSandbox;
    void failToOpen(AdError error);
    /// Off screen, then reward (when earned) and closed; the sandbox's close and the display
    /// timer both end here.
    void finish();

    RewardHandler onReward_;
    std::optional<AdError> openError_;  // as configured when it loaded
    bool shown_ = false;
    bool onScreen_ = false;
    bool finished_ = false;
    bool cutShort_ = false;  // destroyed while on screen: closes without its reward
};

class InterstitialAd final : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd> ad,
                                            const std::optional<AdError>& error)>;
    /// `tag` is set on the ad before the load is traced.
    static void load(Engine& engine, std::string unitId, const AdRequest& request,
                     LoadCallback onLoaded, std::string tag = {});
    void show() { present(nullptr); }

private:
    using FullScreenAd::FullScreenAd;
};

class RewardedAd final : public FullScreenAd {
public:
    using LoadCallback =
        std::function<void(std::shared_ptr<RewardedAd> ad, const std::optional<AdError>& error)>;
    static void load(Engine& engine, std::string unitId, const AdRequest& request,
                     LoadCallback onLoaded, std::string tag = {});
    void show(RewardHandler onUserEarnedReward) { present(std::move(onUserEarnedReward)); }

private:
    using FullScreenAd::FullScreenAd;
};

class RewardedInterstitialAd final : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::shared_ptr<RewardedInterstitialAd> ad,
                                            const std::optional<AdError>& error)>;
    static void load(Engine& engine, std::string unitId, const AdRequest& request,
                     LoadCallback onLoaded, std::string tag = {});
    void show(RewardHandler onUserEarnedReward) { present(std::move(onUserEarnedReward)); }

private:
    using FullScreenAd::FullScreenAd;
};

class AppOpenAd final : public FullScreenAd {
public:
    using LoadCallback =
        std::function<void(std::shared_ptr<AppOpenAd> ad, const std::optional<AdError>& error)>;
    static void load(Engine& engine, std::string unitId, const AdRequest& request,
                     LoadCallback onLoaded, std::string tag = {});
    void show() { present(nullptr); }

private:
    using FullScreenAd::FullScreenAd;
};

}  // namespace vr::ads
