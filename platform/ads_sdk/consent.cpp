/*
 * Moves the stored consent status through an information update and, where needed, a form, then
 * reports to whoever asked. gather() queues the update; updated() either completes at once or
 * parks the callback in formWaiters_, and answerForm() releases the parked callbacks through the
 * queue. Every path ends in complete(), which traces the result and calls back. ConsentController
 * only forwards to the sandbox's single module, so all controllers share one status and one form.
 */
#include "platform/ads_sdk/consent.hpp"

#include "engine/platform_services.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"

namespace vr::ads {

ConsentModule::ConsentModule(AdsSandbox& sandbox) : sandbox_(sandbox) {}

bool ConsentModule::canRequestAds() const {
    return status_ == ConsentStatus::Obtained || status_ == ConsentStatus::NotRequired;
}

void ConsentModule::reset(ConsentStatus stored) {
    status_ = stored;
}

void ConsentModule::gather(const ConsentRequestParameters& parameters, GatherCallback onDone) {
    sandbox_.traceOp("consent_gather", {}, [&](TraceEvent& e) {
        e.str("status", consentStatusName(status_));
        if (parameters.tagForUnderAgeOfConsent) e.flag("under_age_of_consent", true);
    });
    const auto& c = sandbox_.config().consent;
    std::optional<std::string> error = c.error;
    // A configured error wins over the network check, and both are read when gathering starts, not
    // when the latency ends.
    if (!error && !sandbox_.engine().platform().networkReachable())
        error = "The consent information could not be updated: no network.";
    sandbox_.schedule(c.latencySeconds, nullptr,
                      [this, error = std::move(error), required = c.required,
                       onDone = std::move(onDone)]() mutable {
                          if (error)
                              complete(std::move(onDone), std::move(error));
                          else
                              updated(required, std::move(onDone));
                      });
}

void ConsentModule::updated(bool required, GatherCallback onDone) {
    // Consent given in an earlier run stays; otherwise the update decides.
    if (status_ != ConsentStatus::Obtained)
        status_ = required ? ConsentStatus::Required : ConsentStatus::NotRequired;
    // Obtained also passes here, so a player who consented earlier sees no form even when consent
    // is required.
    if (status_ != ConsentStatus::Required) {
        complete(std::move(onDone), std::nullopt);
        return;
    }
    // Joins the list before the formUp_ test, so a gathering that finds a form already up still
    // gets its answer.
    formWaiters_.push_back(std::move(onDone));
    if (formUp_) return;  // one form answers every gathering that waits for it
    formUp_ = true;
    ++formNumber_;
    sandbox_.traceOp("consent_form", {}, [](TraceEvent& e) { e.str("state", "up"); });
    const auto& c = sandbox_.config().consent;
    // With zero or less no answer is queued, and the form stays up until answerForm() is called.
    if (c.formSeconds > 0)
        sandbox_.schedule(c.formSeconds, nullptr,
                          [this, form = formNumber_, consents = c.formConsents] {
                              // Suppose form 1 is due an answer at 5 s, but the player answers at
                              // 2 s and form 2 goes up at 4 s: at 5 s the numbers differ (1
                              // against 2), so form 2 is left alone.
                              if (formUp_ && formNumber_ == form) answerForm(consents);
                          });
}

void ConsentModule::answerForm(bool consents) {
    if (!formUp_) return;
    formUp_ = false;
    status_ = consents ? ConsentStatus::Obtained : ConsentStatus::Required;
    sandbox_.traceOp("consent_form", {},
                     [&](TraceEvent& e) { e.str("state", consents ? "consent" : "dismiss"); });
    auto waiters = std::move(formWaiters_);
    formWaiters_.clear();
    // A dismissed form also completes without an error, so callers must check canRequestAds()
    // rather than rely on the missing error text.
    for (auto& onDone : waiters)
        sandbox_.schedule(0, nullptr, [this, onDone = std::move(onDone)]() mutable {
            complete(std::move(onDone), std::nullopt);
        });
}

void ConsentModule::complete(GatherCallback onDone, std::optional<std::string> error) {
    sandbox_.traceOp("consent_result", {}, [&](TraceEvent& e) {
        e.str("status", consentStatusName(status_));
        if (error) e.str("error", *error);
    });
    if (onDone) onDone(error);
}

// The scene's controller ------------------------------------------------------------------------

ConsentModule& ConsentController::module() const {
    return engine().world<AdsSandbox>().consent();
}

void ConsentController::gatherConsent(ConsentModule::GatherCallback onDone) {
    module().gather(parameters, std::move(onDone));
}

bool ConsentController::canRequestAds() const {
    return module().canRequestAds();
}

ConsentStatus ConsentController::consentStatus() const {
    return module().status();
}

}  // namespace vr::ads
