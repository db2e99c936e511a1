/*
 * Loads, shows and ends full-screen ads on the sandbox network, reporting each step as a trace and
 * a callback. Each format's load builds an ad and hands it to startLoad, which schedules one
 * outcome after the configured latency. present then either queues a failure or puts the ad up and
 * queues its events, and finish or destroy takes it down. Nothing here clears shown_ or finished_,
 * so an ad goes through this once. The sandbox's own onScreen_ pointer keeps two ads from being up
 * together.
 */
#include "platform/ads_sdk/full_screen_ad.hpp"

#include "platform/ads_sdk/ads_sandbox.hpp"

namespace vr::ads {

FullScreenAd::FullScreenAd(AdsSandbox& sandbox, AdFormat format, std::string unitId,
                           std::string tag)
    : AdObject(sandbox, format, std::move(unitId), std::move(tag)) {}

// The ad must be freshly built, as its sandbox is dereferenced unchecked. The scheduled lambda
// holds the ad, which keeps it alive through the latency.
void FullScreenAd::startLoad(const std::shared_ptr<FullScreenAd>& ad, Delivered delivered) {
    AdsSandbox& s = *ad->sandbox();
    s.traceOp("load", AdsSandbox::subjectOf(*ad));
    FormatBehaviour b = s.config().behaviourFor(ad->format(), ad->unitId());
    // The lambda below copies b.fill and b.loadError, so whatever this call settles in b has to be
    // settled before the schedule.
    s.settleLoad(b, ad->unitId());
    // Fixed here and read by present, so a config change between load and show does not alter how
    // this ad opens.
    ad->openError_ = b.openError;
    // Nobody holds the ad before it is delivered, so the delivery is the network's own work.
    s.schedule(b.latencySeconds, nullptr,
               [ad, fill = b.fill, error = b.loadError, delivered = std::move(delivered)] {
                   AdsSandbox* sb = ad->sandbox();
                   // With the sandbox gone the load ends silently: delivered is not called at all.
                   if (!sb) return;
                   const auto subject = AdsSandbox::subjectOf(*ad);
                   switch (fill) {
                       case Fill::Ad:
                           ad->response_ = sb->nextResponse();
                           sb->traceOp("loaded", subject, [&](TraceEvent& e) {
                               e.str("response", ad->response_->responseId);
                           });
                           delivered(true, std::nullopt);
                           return;
                       case Fill::Error:
                           sb->traceOp("load_failed", subject, [&](TraceEvent& e) {
                               e.num("code", error.code).str("error", error.message);
                           });
                           delivered(false, error);
                           return;
                       case Fill::None:
                           sb->traceOp("load_failed", subject,
                                       [](TraceEvent& e) { e.raw("error", "null"); });
                           // Neither an ad nor an error: the format's callback gets a null ad
                           // together with an empty error, and has to cope with both.
                           delivered(false, std::nullopt);
                           return;
                   }
               });
}

// The checks run in a fixed order, and the first that fails decides the error. A second show of an
// ad still on screen therefore reports "already shown", not "busy". A missing sandbox or a
// destroyed ad raises no callback at all.
void FullScreenAd::present(RewardHandler onReward) {
    AdsSandbox* s = sandbox();
    if (!s) return;
    if (destroyed()) {
        s->engine().log().info("ads: show of a destroyed " + std::string(formatName(format())) +
                               " ad ignored");
        return;
    }
    s->traceOp("show", AdsSandbox::subjectOf(*this));
    if (shown_) {
        failToOpen({kErrorAdAlreadyShown, "The ad has already been shown."});
        return;
    }
    shown_ = true;  // an ad is used up by its show, whether it opens or not
    // By now the ad counts as shown. If it is refused here because ad A is up, trying again after
    // A closes still fails, with kErrorAdAlreadyShown; a new load is needed.
    if (s->onScreen_) {
        failToOpen({kErrorFullScreenBusy, "Another full-screen ad is already showing."});
        return;
    }
    if (s->appState() == AppState::Background) {
        failToOpen({kErrorAppInBackground, "The app is in the background."});
        return;
    }
    if (openError_) {
        failToOpen(*openError_);
        return;
    }
    // Stored only once every check has passed, so a refused second show cannot replace the handler
    // of the show in progress.
    onReward_ = std::move(onReward);
    auto self = std::static_pointer_cast<FullScreenAd>(shared_from_this());
    onScreen_ = true;
    // This strong reference keeps the ad alive while it is up, even if the caller drops its own
    // pointer.
    s->onScreen_ = self;
    ++s->fullScreenShows_;
    // The events are queued separately and owned by the ad, so a handler that destroys the ad in
    // onOpened also stops the impression and paid events. The raw this relies on that ownership.
    s->schedule(0, this, [this] {
        if (AdsSandbox* sb = sandbox()) sb->traceOp("opened", AdsSandbox::subjectOf(*this));
        if (onOpened) onOpened();
    });
    s->schedule(0, this, [this] {
        if (AdsSandbox* sb = sandbox()) sb->traceOp("impression", AdsSandbox::subjectOf(*this));
        if (onImpression) onImpression();
    });
    s->schedule(0, this, [this] {
        if (AdsSandbox* sb = sandbox()) sb->raisePaid(*this, onPaid);
    });
    // At 0 no timer is set, and the ad stays up until something else ends it.
    if (s->config().fullScreenSeconds > 0)
        s->schedule(s->config().fullScreenSeconds, this, [self] { self->finish(); });
}

// Call only while the sandbox exists, as present has checked. The failure is queued, not raised
// inside show(), so a caller never gets onFailedToOpen before show() returns.
void FullScreenAd::failToOpen(AdError error) {
    auto self = std::static_pointer_cast<FullScreenAd>(shared_from_this());
    // Not owned by the ad: the show ends in this callback even if the ad is destroyed first.
    sandbox()->schedule(0, nullptr, [self, error = std::move(error)] {
        if (AdsSandbox* sb = self->sandbox())
            sb->traceOp("failed_to_open", AdsSandbox::subjectOf(*self), [&](TraceEvent& e) {
                e.num("code", error.code).str("error", error.message);
            });
        if (self->onFailedToOpen) self->onFailedToOpen(error);
    });
}

void FullScreenAd::finish() {
    AdsSandbox* s = sandbox();
    // The display timer and another closer may both arrive; whichever comes second stops here, so
    // closed is raised once.
    if (finished_ || !s) return;
    finished_ = true;
    // Callers hold a reference, so dropping the sandbox's one here cannot free this.
    onScreen_ = false;
    // Cleared before any callback runs, so a reward or closed handler can already show another ad.
    // The comparison leaves a different ad's place alone, which matters when this close comes
    // late, after destroy.
    if (s->onScreen_.get() == this) s->onScreen_.reset();
    const bool rewarded =
        format() == AdFormat::Rewarded || format() == AdFormat::RewardedInterstitial;
    if (rewarded && s->config().reward.earned && !cutShort_) {
        Reward reward{s->config().reward.type, s->config().reward.amount};
        s->traceOp("reward", AdsSandbox::subjectOf(*this), [&](TraceEvent& e) {
            e.str("type", reward.type).real("amount", reward.amount);
        });
        if (onReward_) onReward_(reward);
    }
    // Even when the reward handler let go of the ad: its owner still hears that it closed.
    s->traceOp("closed", AdsSandbox::subjectOf(*this));
    if (onClosed) onClosed();
}

// Takes an ad off screen at once but leaves its closed event for the next frame. A repeated call
// returns at the first check.
void FullScreenAd::destroy() {
    if (destroyed()) return;
    // The sandbox may hold the last other reference, and the reset below would then free the ad in
    // the middle of this method.
    auto keep = std::static_pointer_cast<FullScreenAd>(shared_from_this());
    AdsSandbox* s = sandbox();
    if (s) {
        s->traceOp("destroy", AdsSandbox::subjectOf(*this));
        if (s->onScreen_.get() == this) s->onScreen_.reset();
    }
    // Must be read before onScreen_ is cleared. When a reward handler calls destroy from inside
    // finish, finished_ is already true, so no second close is queued.
    const bool cut = onScreen_ && !finished_;
    onScreen_ = false;
    markDestroyed();  // drops the display timer and the events still to come
    if (cut && s) {
        cutShort_ = true;
        // Scheduled after markDestroyed and without an owner, so it is not dropped with the ad's
        // other events. cutShort_ makes finish skip the reward and go straight to closed.
        s->schedule(0, nullptr, [keep] { keep->finish(); });
    }
}

// The formats -----------------------------------------------------------------------------------

void InterstitialAd::load(Engine& engine, std::string unitId, const AdRequest& /*request*/,
                          LoadCallback onLoaded, std::string tag) {
    // Built with new because make_shared cannot reach a non-public constructor. A shared_ptr must
    // own the ad from the start, since present and destroy call shared_from_this.
    std::shared_ptr<InterstitialAd> ad(new InterstitialAd(
        engine.world<AdsSandbox>(), AdFormat::Interstitial, std::move(unitId), std::move(tag)));
    // The lambda keeps a second pointer of the concrete type, so the callback gets its own ad
    // class without a cast. After a failed load nothing else holds the ad, and it goes away with
    // the lambda.
    startLoad(ad,
              [ad, onLoaded = std::move(onLoaded)](bool filled, const std::optional<AdError>& e) {
                  if (onLoaded) onLoaded(filled ? ad : nullptr, e);
              });
}

void RewardedAd::load(Engine& engine, std::string unitId, const AdRequest& /*request*/,
                      LoadCallback onLoaded, std::string tag) {
    // The format passed here matters beyond tracing: finish reads it to decide whether a reward
    // may be raised.
    std::shared_ptr<RewardedAd> ad(new RewardedAd(engine.world<AdsSandbox>(), AdFormat::Rewarded,
                                                  std::move(unitId), std::move(tag)));
    startLoad(ad,
              [ad, onLoaded = std::move(onLoaded)](bool filled, const std::optional<AdError>& e) {
                  if (onLoaded) onLoaded(filled ? ad : nullptr, e);
              });
}

void RewardedInterstitialAd::load(Engine& engine, std::string unitId, const AdRequest& /*request*/,
                                  LoadCallback onLoaded, std::string tag) {
    // Needs its own format value, which finish accepts for a reward just as it does Rewarded.
    std::shared_ptr<RewardedInterstitialAd> ad(
        new RewardedInterstitialAd(engine.world<AdsSandbox>(), AdFormat::RewardedInterstitial,
                                   std::move(unitId), std::move(tag)));
    startLoad(ad,
              [ad, onLoaded = std::move(onLoaded)](bool filled, const std::optional<AdError>& e) {
                  if (onLoaded) onLoaded(filled ? ad : nullptr, e);
              });
}

void AppOpenAd::load(Engine& engine, std::string unitId, const AdRequest& /*request*/,
                     LoadCallback onLoaded, std::string tag) {
    // present applies its background check to this format too, so a show made before the app is
    // back in front fails and uses up the ad.
    std::shared_ptr<AppOpenAd> ad(new AppOpenAd(engine.world<AdsSandbox>(), AdFormat::AppOpen,
                                                std::move(unitId), std::move(tag)));
    startLoad(ad,
              [ad, onLoaded = std::move(onLoaded)](bool filled, const std::optional<AdError>& e) {
                  if (onLoaded) onLoaded(filled ? ad : nullptr, e);
              });
}

}  // namespace vr::ads
