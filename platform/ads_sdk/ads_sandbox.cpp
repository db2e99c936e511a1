/*
 * Plays the part of an ad network inside the engine. Initialisation, app-state changes, closes and
 * clicks do not report back within the call that causes them: schedule() queues a delivery by due
 * time, and lateFrame() hands the due ones to the main thread. A delivery may belong to an ad
 * object, whose destruction cancels it both in the queue and after it was handed over. Ad objects
 * reach the sandbox through a pointer guarded by a weak life token, so they can outlive it.
 */
#include "platform/ads_sdk/ads_sandbox.hpp"

#include <algorithm>

#include "engine/platform_services.hpp"
#include "platform/ads_sdk/banner_view.hpp"
#include "platform/ads_sdk/full_screen_ad.hpp"

namespace vr::ads {

// Ad objects ------------------------------------------------------------------------------------

AdObject::AdObject(AdsSandbox& sandbox, AdFormat format, std::string unitId, std::string tag)
    : sandbox_(&sandbox),
      life_(sandbox.life_),
      format_(format),
      unitId_(std::move(unitId)),
      tag_(std::move(tag)),
      id_(sandbox.nextObjectId()) {}

void AdObject::markDestroyed() {
    if (destroyed_) return;
    // Set before the queue is cleared: a delivery already handed to the main thread is no longer
    // in the queue, and this flag is what stops it.
    destroyed_ = true;
    // Null once the engine is gone, and then there is no queue left to clear.
    if (auto* s = sandbox()) s->dropPending(id_);
}

// The network -----------------------------------------------------------------------------------

AdsSandbox::AdsSandbox(Engine& engine) : engine_(engine) {
    consent_.reset(config_.consent.status);
}

AdsSandbox::~AdsSandbox() = default;

void AdsSandbox::configure(SandboxConfig config) {
    config_ = std::move(config);
    // Restarts the fill draws, so the same seed and the same order of loads give the same fills.
    fillRandom_.reseed(config_.seed);
    consent_.reset(config_.consent.status);
}

void AdsSandbox::initialize(InitCallback onComplete) {
    traceOp("initialize", {});
    // Copied now, so a configure() call during the latency does not change the outcome of an
    // initialisation already under way.
    const bool withStatus = config_.init.withStatus;
    const double latency = config_.init.latencySeconds;
    schedule(latency, nullptr, [this, withStatus, latency, onComplete = std::move(onComplete)] {
        std::optional<InitializationStatus> status;
        // Without a status the callback still runs, but receives none, and initialized_ is left as
        // it was.
        if (withStatus) {
            status.emplace();
            status->adapters["SandboxAdapter"] = {AdapterStatus::State::Ready, "Ready", latency};
            initialized_ = true;
        }
        traceOp("initialized", {},
                [&](TraceEvent& e) { e.str("status", withStatus ? "ready" : "none"); });
        if (onComplete) onComplete(status);
    });
}

void AdsSandbox::setRequestConfiguration(RequestConfiguration configuration) {
    requestConfiguration_ = std::move(configuration);
    // The argument has been moved from, so the trace must read the stored member.
    const auto& c = requestConfiguration_;
    traceOp("request_configuration", {}, [&](TraceEvent& e) {
        if (!c.testDeviceIds.empty())
            e.num("test_devices", static_cast<std::int64_t>(c.testDeviceIds.size()));
        // Tests whether the field is set, not its value: an explicit false is written, an unset
        // field is left out.
        if (c.tagForChildDirectedTreatment)
            e.flag("child_directed", *c.tagForChildDirectedTreatment);
        if (c.tagForUnderAgeOfConsent) e.flag("under_age_of_consent", *c.tagForUnderAgeOfConsent);
        if (c.publisherFirstPartyId) e.flag("first_party_id", *c.publisherFirstPartyId);
        if (c.maxAdContentRating) e.str("max_rating", *c.maxAdContentRating);
    });
}

// App state -------------------------------------------------------------------------------------

int AdsSandbox::addAppStateListener(AppStateListener listener) {
    // The counter only goes up here, so the id of a removed listener is not handed out again and a
    // late second removal hits nobody else.
    appStateListeners_.emplace_back(++lastListenerId_, std::move(listener));
    return lastListenerId_;
}

void AdsSandbox::removeAppStateListener(int id) {
    std::erase_if(appStateListeners_, [id](const auto& l) { return l.first == id; });
}

void AdsSandbox::setAppState(AppState state) {
    if (state == appState_) return;
    appState_ = state;
    traceOp("app_state", {}, [&](TraceEvent& e) { e.str("state", appStateName(state)); });
    // Each change carries its own state: Background and then Foreground within one frame queue two
    // deliveries in that order, not just the latest state.
    schedule(0, nullptr, [this, state] {
        // A listener may add or remove listeners; those present now and still there hear it.
        std::vector<int> ids;
        ids.reserve(appStateListeners_.size());
        for (const auto& l : appStateListeners_) ids.push_back(l.first);
        for (int id : ids) {
            // Searched afresh for each id, because the listener called before may have changed the
            // vector and made iterators invalid.
            auto it = std::find_if(appStateListeners_.begin(), appStateListeners_.end(),
                                   [id](const auto& l) { return l.first == id; });
            if (it == appStateListeners_.end() || !it->second) continue;
            // Called through a copy: a listener that removes itself would otherwise destroy the
            // function that is running.
            AppStateListener listener = it->second;
            listener(state);
        }
    });
}

// Screen and display ----------------------------------------------------------------------------

void AdsSandbox::setScreenSize(int width, int height) {
    // At least 1 x 1, so the size calculations never see an empty or negative screen.
    screen_ = {std::max(width, 1), std::max(height, 1)};
}

PixelSize AdsSandbox::pixelSize(const AdSize& size) const {
    const int width = std::max(size.width == AdSize::kFullWidth ? screen_.width : size.width, 0);
    switch (size.kind) {
        case AdSize::Kind::Smart:
            // Ignores the requested width. The limits are inclusive: a 720 px high screen gives
            // 50, 721 gives 90.
            return {screen_.width, screen_.height <= 400 ? 32 : screen_.height <= 720 ? 50 : 90};
        case AdSize::Kind::AnchoredAdaptive:
            // 600 px wide gives 75 px high; 320 would give 40 and is raised to 50.
            return {width, std::clamp(width / 8, 50, 90)};
        case AdSize::Kind::Fixed:
            break;
    }
    return {width, std::max(size.height, 0)};
}

DisplayState AdsSandbox::displayState() const {
    DisplayState state;
    for (const auto& weak : banners_) {
        auto view = weak.lock();
        // The list holds weak references, so a view its owner has let go of is skipped, as is one
        // that is not on screen.
        if (!view || !view->onScreen()) continue;
        DisplayState::Banner b;
        b.unitId = view->unitId();
        b.tag = view->tag();
        b.position = view->position();
        b.width = static_cast<int>(view->widthInPixels());
        b.height = static_cast<int>(view->heightInPixels());
        // The space left over beside and below the banner. On a 1280 x 720 screen a 320 x 50
        // banner leaves 960 and 670, so Top puts it at x 480 and Center at 480, 335. A case that
        // sets no x or y keeps the Banner's default.
        const int right = screen_.width - b.width, bottom = screen_.height - b.height;
        switch (view->position()) {
            case AdPosition::Top:
                b.x = right / 2;
                break;
            case AdPosition::Bottom:
                b.x = right / 2, b.y = bottom;
                break;
            case AdPosition::TopLeft:
                break;
            case AdPosition::TopRight:
                b.x = right;
                break;
            case AdPosition::BottomLeft:
                b.y = bottom;
                break;
            case AdPosition::BottomRight:
                b.x = right, b.y = bottom;
                break;
            case AdPosition::Center:
                b.x = right / 2, b.y = bottom / 2;
                break;
            case AdPosition::Custom:
                b.x = view->x(), b.y = view->y();
                break;
        }
        b.collapsible = view->collapsible();
        state.banners.push_back(std::move(b));
    }
    if (onScreen_)
        state.fullScreen =
            DisplayState::FullScreen{onScreen_->format(), onScreen_->unitId(), onScreen_->tag()};
    state.consentFormUp = consent_.formUp();
    return state;
}

void AdsSandbox::closeFullScreenAd() {
    if (!onScreen_) return;
    // Keeps the ad alive past the reset below; the queued delivery then holds it until finish()
    // has run.
    std::shared_ptr<FullScreenAd> ad = onScreen_;
    ad->onScreen_ = false;
    // Cleared at once, so displayState() stops listing the ad and a second close does nothing,
    // while finish() waits for its delivery.
    onScreen_.reset();
    // The player has closed it, so its owner hears of it even if it lets go of the ad before
    // the next frame (a slot reloading on a show attempt in between would otherwise never
    // learn that its ad is gone and stay busy for good).
    schedule(0, nullptr, [ad] { ad->finish(); });
}

void AdsSandbox::clickFullScreenAd() {
    if (!onScreen_) return;
    std::shared_ptr<FullScreenAd> ad = onScreen_;
    // Owned by the ad, unlike the close above: destroying the ad before the delivery drops the
    // click.
    schedule(0, ad.get(), [this, ad] {
        traceOp("click", subjectOf(*ad));
        if (ad->onClick) ad->onClick();
    });
}

// Delivery --------------------------------------------------------------------------------------

void AdsSandbox::schedule(double seconds, const AdObject* owner, std::function<void()> run) {
    // Due times count real ticks, not scaled game time, so a paused game still gets its
    // deliveries. Owner 0 marks a delivery without an owner, so no ad object may have the id 0.
    Pending p{engine_.time().realTicks() + secondsToTicks(seconds), owner ? owner->id_ : 0,
              owner ? owner->weak_from_this() : std::weak_ptr<const AdObject>{}, std::move(run)};
    // Inserts after entries with the same due time. That keeps the queue sorted, which lateFrame()
    // relies on, and deliveries due together in the order they were scheduled.
    auto at = std::upper_bound(pending_.begin(), pending_.end(), p.due,
                               [](Ticks due, const Pending& q) { return due < q.due; });
    pending_.insert(at, std::move(p));
}

bool AdsSandbox::drawFill(double rate) {
    // A certain outcome takes no random number, so such loads do not shift the seeded draws of the
    // others.
    if (rate >= 1) return true;
    if (rate <= 0) return false;
    // The fill needs a draw below the rate: at 0.25 a draw of 0.2 fills and one of 0.25 does not.
    return fillRandom_.range(0.0f, 1.0f) < static_cast<float>(rate);
}

// Settles how a load will end by rewriting the caller's behaviour. The order matters: an empty id
// outranks a lost network, and a fill is drawn only for a load that could still succeed, so failed
// ones use up no random number.
void AdsSandbox::settleLoad(FormatBehaviour& b, std::string_view unitId) {
    if (unitId.empty()) {
        b.fill = Fill::Error;
        b.loadError = {kErrorInvalidRequest, "The ad unit id is empty."};
        // An invalid request fails without waiting; an unreachable network keeps the configured
        // latency.
        b.latencySeconds = 0;
    } else if (!engine_.platform().networkReachable()) {
        b.fill = Fill::Error;
        b.loadError = {kErrorNetwork, "The network is unreachable."};
    } else if (b.fill == Fill::Ad && !drawFill(b.fillRate)) {
        // Only the outcome changes; the error reported is the one the behaviour already carries.
        b.fill = Fill::Error;
    }
}

void AdsSandbox::dropPending(std::uint64_t owner) {
    std::erase_if(pending_, [owner](const Pending& p) { return p.owner == owner; });
}

void AdsSandbox::lateFrame() {
    if (pending_.empty()) return;
    const Ticks now = engine_.time().realTicks();
    // The queue is sorted, so the due deliveries are a run at its front and the search can stop at
    // the first later one.
    auto end = pending_.begin();
    while (end != pending_.end() && end->due <= now) ++end;
    for (auto it = pending_.begin(); it != end; ++it) {
        // Checked again when it runs: an earlier delivery of the same frame may destroy the owner.
        // The owner is held while its handler runs, which may let go of it.
        engine_.mainThread().post(
            [owned = it->owner != 0, ref = std::move(it->ownerRef), run = std::move(it->run)] {
                auto owner = ref.lock();
                // The locked owner is null both for a delivery that never had one and for one
                // whose owner is gone; the owned flag tells them apart, and the former always
                // runs.
                if (owned && (!owner || owner->destroyed())) return;
                run();
            });
    }
    // These entries were moved from above and hold nothing to run any more.
    pending_.erase(pending_.begin(), end);
}

ResponseInfo AdsSandbox::nextResponse() {
    return {"sandbox-" + std::to_string(++lastResponse_), "SandboxAdapter"};
}

void AdsSandbox::registerBanner(const std::shared_ptr<BannerView>& view) {
    // Expired entries are cleared out on each registration, so the list does not grow with every
    // banner ever made.
    std::erase_if(banners_, [](const auto& w) { return w.expired(); });
    banners_.push_back(view);
}

// Runs the handler within this call, not through the queue. The trace event comes first and is
// written even when no handler is set.
void AdsSandbox::raisePaid(const AdObject& ad, const AdObject::PaidHandler& handler) {
    std::optional<AdValue> value;
    // Otherwise the value stays empty: the trace writes null and the handler is still called, with
    // none.
    if (config_.paid.withValue)
        value = AdValue{config_.paid.micros, config_.paid.currency, config_.paid.precision};
    traceOp("paid", subjectOf(ad), [&](TraceEvent& e) {
        if (!value) {
            e.raw("value", "null");
            return;
        }
        e.num("micros", value->micros)
            .str("currency", value->currencyCode)
            .str("precision", precisionName(value->precision));
    });
    if (handler) handler(value);
}

}  // namespace vr::ads
