// The sandbox ad network: the network's global operations (options, initialisation, request
// configuration), its consent module and app-state notifier, the display state the front end
// draws, and the clock that delivers every completion and event.
//
// Delivery: nothing is ever called back inside the call that caused it. Each completion is
// queued with its due moment on the engine's real-time clock; lateFrame() posts the due ones to
// the main-thread queue, so they run at the start of the next frame, in due order (equal due
// moments in the order they were queued). Deliveries for a destroyed ad object are dropped,
// except the end of a show (closed or failed-to-open), which always comes.
//
// Trace: every operation and callback writes an "ad" line with "op", and "format", "id" and
// "slot" (the ad object's tag) where there is one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.hpp"
#include "platform/ads_sdk/ad_object.hpp"
#include "platform/ads_sdk/consent.hpp"
#include "platform/ads_sdk/sandbox_config.hpp"

namespace vr::ads {

class BannerView;
class FullScreenAd;

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

/// What the front end draws and the trace reports.
struct DisplayState {
    struct Banner {
        std::string unitId;
        std::string tag;
        AdPosition position = AdPosition::Top;
        int x = 0, y = 0, width = 0, height = 0;  // screen pixels, top-left origin
        std::string collapsible;                  // "top", "bottom" or empty
    };
    struct FullScreen {
        AdFormat format = AdFormat::Interstitial;
        std::string unitId;
        std::string tag;
    };
    std::vector<Banner> banners;  // in the order the views were made
    std::optional<FullScreen> fullScreen;
    bool consentFormUp = false;
};

class AdsSandbox : public EngineSystem {
public:
    using InitCallback = std::function<void(const std::optional<InitializationStatus>& status)>;
    using AppStateListener = std::function<void(AppState state)>;

    explicit AdsSandbox(Engine& engine);
    ~AdsSandbox() override;

    /// Loads, shows and gatherings started from now on follow it (paid values and rewards are
    /// read when raised); the stored consent status is reset to the configured one.
    void configure(SandboxConfig config);
    const SandboxConfig& config() const { return config_; }
    Engine& engine() { return engine_; }

    // The network -------------------------------------------------------------------------
    /// The sandbox always delivers on the main thread; the option is kept for the caller to read.
    void setRaiseAdEventsOnMainThread(bool value) { raiseOnMainThread_ = value; }
    bool raiseAdEventsOnMainThread() const { return raiseOnMainThread_; }
    /// Pausing the app while a full-screen ad is up is a mobile-only option; kept, no effect.
    void setPauseAppWhileFullScreen(bool value) { pauseAppWhileFullScreen_ = value; }
    bool pauseAppWhileFullScreen() const { return pauseAppWhileFullScreen_; }
    /// Completes once after the configured latency, with a status or (failure) none. Loads do
    /// not wait for it.
    void initialize(InitCallback onComplete);
    bool initialized() const { return initialized_; }
    /// Applies to every later request.
    void setRequestConfiguration(RequestConfiguration configuration);
    const RequestConfiguration& requestConfiguration() const { return requestConfiguration_; }

    ConsentModule& consent() { return consent_; }
    const ConsentModule& consent() const { return consent_; }

    // App state ---------------------------------------------------------------------------
    /// Returns an id for removeAppStateListener.
    int addAppStateListener(AppStateListener listener);
    void removeAppStateListener(int id);
    /// The front end or a headless script: the app went to the background or came back.
    /// Listeners hear of a change at the next frame; the same state again is no change.
    void setAppState(AppState state);
    AppState appState() const { return appState_; }

    // Screen and display ------------------------------------------------------------------
    /// Screen size in pixels (1280 x 720 until the front end says otherwise).
    void setScreenSize(int width, int height);
    PixelSize screenSize() const { return screen_; }
    /// A banner size in pixels on the current screen (see AdSize for the rules).
    PixelSize pixelSize(const AdSize& size) const;
    DisplayState displayState() const;
    bool fullScreenAdUp() const { return onScreen_ != nullptr; }
    /// How many full-screen ads have gone on screen so far: tells one ad from the next that
    /// follows it in the same frame.
    std::uint64_t fullScreenShows() const { return fullScreenShows_; }
    /// The front end's close button on the full-screen ad; nothing while none is up. Off screen
    /// at once; the reward and closed follow at the next frame even if the ad is destroyed in
    /// between.
    void closeFullScreenAd();
    /// The front end's click on the full-screen ad.
    void clickFullScreenAd();

    /// Deliveries queued and not yet posted to the main thread.
    std::size_t pendingCount() const { return pending_.size(); }

    void lateFrame() override;

private:
    friend class AdObject;
    friend class BannerView;
    friend class FullScreenAd;
    friend class ConsentModule;

    struct Subject {
        std::optional<AdFormat> format;
        std::string_view id;
        std::string_view tag;
    };
    struct Pending {
        Ticks due;
        std::uint64_t owner;  // ad object id; 0 for the network's own work
        std::weak_ptr<const AdObject> ownerRef;
        std::function<void()> run;
    };

    /// Queues `run` for `seconds` of real time from now; with an owner it is dropped once the
    /// owner is destroyed or gone.
    void schedule(double seconds, const AdObject* owner, std::function<void()> run);
    void dropPending(std::uint64_t owner);
    /// Whether a load that would fill does, at `rate`; draws only for a rate between 0 and 1.
    bool drawFill(double rate);
    /// Applies the fill rate and the device's state (empty unit id, no network) to `b`.
    void settleLoad(FormatBehaviour& b, std::string_view unitId);
    std::uint64_t nextObjectId() { return ++lastObjectId_; }
    ResponseInfo nextResponse();
    void registerBanner(const std::shared_ptr<BannerView>& view);
    /// Traces and raises a paid event with the configured value.
    void raisePaid(const AdObject& ad, const AdObject::PaidHandler& handler);

    static Subject subjectOf(const AdObject& ad) { return {ad.format(), ad.unitId(), ad.tag()}; }
    template <class Extras>
    void traceOp(std::string_view op, const Subject& subject, Extras&& extras) {
        TraceEvent e = engine_.trace().event("ad");
        e.str("op", op);
        if (subject.format) e.str("format", formatName(*subject.format));
        if (!subject.id.empty()) e.str("id", subject.id);
        if (!subject.tag.empty()) e.str("slot", subject.tag);
        extras(e);
    }
    void traceOp(std::string_view op, const Subject& subject) {
        traceOp(op, subject, [](TraceEvent&) {});
    }

    Engine& engine_;
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
    SandboxConfig config_;
    Random fillRandom_{config_.seed};  // the sandbox's own, so the game's draws stay as they are
    ConsentModule consent_{*this};
    RequestConfiguration requestConfiguration_;
    bool raiseOnMainThread_ = false;
    bool pauseAppWhileFullScreen_ = false;
    bool initialized_ = false;

    std::vector<Pending> pending_;  // by due moment, then queueing order
    std::uint64_t lastObjectId_ = 0;
    std::uint64_t lastResponse_ = 0;

    std::vector<std::pair<int, AppStateListener>> appStateListeners_;
    int lastListenerId_ = 0;
    AppState appState_ = AppState::Foreground;

    PixelSize screen_{1280, 720};
    std::vector<std::weak_ptr<BannerView>> banners_;
    std::shared_ptr<FullScreenAd> onScreen_;
    std::uint64_t fullScreenShows_ = 0;
};

}  // namespace vr::ads
