/*
 * Turns each banner load into one queued outcome and ties impression and paid events to the view
 * being on screen. Control runs from load() through the sandbox's queue to filled(), which records
 * the ad and calls impressionIfDue(); show() calls that too, so whichever comes last starts the
 * events. The flags loaded_, visible_ and impressionDue_ carry the state between those calls.
 * Queued work names the view as owner, so destroying it drops what is still waiting.
 */
#include "platform/ads_sdk/banner_view.hpp"

#include "platform/ads_sdk/ads_sandbox.hpp"

namespace vr::ads {

std::shared_ptr<BannerView> BannerView::create(Engine& engine, std::string unitId, AdSize size,
                                               AdPosition position) {
    return make(engine, std::move(unitId), size, position, 0, 0);
}

std::shared_ptr<BannerView> BannerView::create(Engine& engine, std::string unitId, AdSize size,
                                               int x, int y) {
    return make(engine, std::move(unitId), size, AdPosition::Custom, x, y);
}

std::shared_ptr<BannerView> BannerView::make(Engine& engine, std::string unitId, AdSize size,
                                             AdPosition position, int x, int y) {
    auto& sandbox = engine.world<AdsSandbox>();
    std::shared_ptr<BannerView> view(
        new BannerView(sandbox, std::move(unitId), size, position, x, y));
    // The sandbox lists views by weak pointer, so the caller's shared pointer is what keeps the
    // banner alive.
    sandbox.registerBanner(view);
    return view;
}

BannerView::BannerView(AdsSandbox& sandbox, std::string unitId, AdSize size, AdPosition position,
                       int x, int y)
    : AdObject(sandbox, AdFormat::Banner, std::move(unitId), {}),
      size_(size),
      position_(position),
      x_(x),
      y_(y) {
    PixelSize px = sandbox.pixelSize(size);
    pixelWidth_ = px.width;
    pixelHeight_ = px.height;
}

void BannerView::load(const AdRequest& request) {
    AdsSandbox* s = sandbox();
    if (!s) return;
    if (destroyed()) {
        s->engine().log().info("ads: load on a destroyed banner view ignored");
        return;
    }
    // Replaced on every load, even one that later fails; a request without the extra clears the
    // earlier value.
    collapsible_ = std::string(request.extra("collapsible"));
    s->traceOp("load", AdsSandbox::subjectOf(*this), [&](TraceEvent& e) {
        e.str("position", positionName(position_));
        if (position_ == AdPosition::Custom) e.num("x", x_).num("y", y_);
        e.num("width", pixelWidth_).num("height", pixelHeight_);
        if (!collapsible_.empty()) e.str("collapsible", collapsible_);
    });
    FormatBehaviour b = s->config().behaviourFor(AdFormat::Banner, unitId());
    // The outcome is fixed here, when the load starts: configuration or network changes during the
    // latency don't alter it.
    s->settleLoad(b, unitId());
    s->schedule(b.latencySeconds, this,
                [this, fill = b.fill, error = b.loadError] { filled(fill, error); });
}

void BannerView::filled(Fill fill, const AdError& error) {
    AdsSandbox* s = sandbox();
    if (!s) return;
    if (fill != Fill::Ad) {
        // A view always reports one outcome, so "neither" arrives as the error.
        s->traceOp("load_failed", AdsSandbox::subjectOf(*this),
                   [&](TraceEvent& e) { e.num("code", error.code).str("error", error.message); });
        // loaded_ and response_ keep their values, so an ad from an earlier load stays up after a
        // failed refresh.
        if (onLoadFailed) onLoadFailed(error);
        return;
    }
    loaded_ = true;
    impressionDue_ = true;
    response_ = s->nextResponse();
    s->traceOp("loaded", AdsSandbox::subjectOf(*this),
               [&](TraceEvent& e) { e.str("response", response_->responseId); });
    if (onLoaded) onLoaded();
    // If the handler hides the view, the impression stays due until show(). If the handler itself
    // calls show(), the flag is already cleared and this call does nothing.
    impressionIfDue();  // after the handler, which may hide the view again
}

void BannerView::impressionIfDue() {
    AdsSandbox* s = sandbox();
    if (!s || !impressionDue_ || !onScreen()) return;
    // Cleared before queueing, so show() called twice in a row still yields one impression and one
    // paid event per ad.
    impressionDue_ = false;
    s->schedule(0, this, [this] {
        if (AdsSandbox* sb = sandbox()) sb->traceOp("impression", AdsSandbox::subjectOf(*this));
        if (onImpression) onImpression();
    });
    // Queued second, so the paid event follows the impression.
    s->schedule(0, this, [this] {
        if (AdsSandbox* sb = sandbox()) sb->raisePaid(*this, onPaid);
    });
}

void BannerView::show() {
    AdsSandbox* s = sandbox();
    if (!s) return;
    if (destroyed()) {
        s->engine().log().info("ads: show on a destroyed banner view ignored");
        return;
    }
    // Must be set before impressionIfDue(), which checks onScreen().
    visible_ = true;
    s->traceOp("show", AdsSandbox::subjectOf(*this));
    impressionIfDue();
}

void BannerView::hide() {
    AdsSandbox* s = sandbox();
    if (!s || destroyed()) return;
    visible_ = false;
    s->traceOp("hide", AdsSandbox::subjectOf(*this));
}

void BannerView::destroy() {
    AdsSandbox* s = sandbox();
    if (destroyed()) return;
    if (s) s->traceOp("destroy", AdsSandbox::subjectOf(*this));
    markDestroyed();
}

}  // namespace vr::ads
