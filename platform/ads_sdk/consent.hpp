// The sandbox network's user-consent module: the stored consent status, gathering consent
// (an information update, then a consent form where one is required), and whether ads may be
// requested. The form is display state: the desktop front end draws it as a dialog and answers
// it; a headless run answers it by configuration after SandboxConfig::Consent::formSeconds.
//
// Gathering, in real time: the update completes after the consent latency. It fails with the
// configured error (status kept), or finds consent not required, or required: then, unless
// consent was already obtained, the form goes up, and the answer sets the status to obtained
// (consent) or leaves it required (dismissed). The completion follows at the next frame. The
// update also fails while the platform reports no network.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "platform/ads_sdk/ad_types.hpp"

namespace vr::ads {

class AdsSandbox;

class ConsentModule {
public:
    /// Called once; with an error text on failure, with none on success.
    using GatherCallback = std::function<void(const std::optional<std::string>& error)>;

    explicit ConsentModule(AdsSandbox& sandbox);

    /// What is stored now: at start what an earlier run left (the configured status).
    ConsentStatus status() const { return status_; }
    /// True exactly when the stored status is obtained or not required.
    bool canRequestAds() const;
    void gather(const ConsentRequestParameters& parameters, GatherCallback onDone);

    bool formUp() const { return formUp_; }
    /// The player's answer to the form (front end); ignored while no form is up.
    void answerForm(bool consents);

private:
    friend class AdsSandbox;
    void reset(ConsentStatus stored);
    void updated(bool required, GatherCallback onDone);
    void complete(GatherCallback onDone, std::optional<std::string> error);

    AdsSandbox& sandbox_;
    ConsentStatus status_ = ConsentStatus::NotRequired;
    bool formUp_ = false;
    std::vector<GatherCallback> formWaiters_;
    std::uint64_t formNumber_ = 0;  // so a headless answer meant for one form skips a later one
};

/// The consent controller that a scene places and the ad code references: gathers consent
/// with its authored request parameters.
class ConsentController : public Component {
public:
    ConsentRequestParameters parameters;

    void gatherConsent(ConsentModule::GatherCallback onDone);
    bool canRequestAds() const;
    ConsentStatus consentStatus() const;

private:
    ConsentModule& module() const;
};

}  // namespace vr::ads
