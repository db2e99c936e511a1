// How the sandbox ad network behaves: fill, latency and errors per format and per unit, the
// consent outcome, initialisation, how long a full-screen ad stays up, the reward and the paid
// value. Defaults are deterministic: every load fills after 0.5 s of real time, consent is not
// required, initialisation reports a status after 0.2 s. All times are seconds of real time.
//
// Loaded from JSON; every key is optional and unknown keys are refused:
//
//   { "testIdsAlwaysFill": true, "fullScreenSeconds": 5, "seed": 1,
//     "init":    { "status": true, "latency": 0.2 },
//     "consent": { "status": "not_required", "required": false, "form": "consent",
//                  "formSeconds": 1, "error": null, "latency": 0.3 },
//     "reward":  { "earned": true, "type": "Reward", "amount": 10 },
//     "paid":    { "value": true, "micros": 1000, "currency": "USD", "precision": "precise" },
//     "formats": { "interstitial": { "fill": "error", "latency": 2,
//                                    "loadError": { "code": 3, "message": "No fill." },
//                                    "openError": null, "fillRate": 1 } },
//     "units":   { "<unit id>": { "fill": "none", "fillRate": 0.5 } } }
//
// "fillRate" (0 to 1, per format or unit, default 1) is the share of loads with fill "ad" that
// fill; the others fail with the load error. Each load draws from the sandbox's own generator,
// seeded by "seed" (a whole number, default 1) at configure(), so a run is repeatable and the
// engine's random numbers are left to the game. Rates of 0 and 1 draw nothing.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/ads_sdk/ad_types.hpp"

namespace vr::ads {

/// What a load brings: an ad, an error, or (a faulty network) neither. A banner treats
/// "neither" as an error, since a view always reports one of loaded or failed.
enum class Fill { Ad, Error, None };

struct FormatBehaviour {
    Fill fill = Fill::Ad;
    double latencySeconds = 0.5;
    AdError loadError{kErrorNoFill, "No fill."};
    /// When set, every show of this format fails to open with it.
    std::optional<AdError> openError;
    /// Share of loads with Fill::Ad that fill; the rest fail with loadError.
    double fillRate = 1.0;
};

/// Per-unit settings; an unset field falls back to the unit's format.
struct UnitOverride {
    std::optional<Fill> fill;
    std::optional<double> latencySeconds;
    std::optional<AdError> loadError;
    std::optional<std::optional<AdError>> openError;
    std::optional<double> fillRate;
};

struct SandboxConfig {
    /// The published test identifiers fill and open whatever their format says (a per-unit
    /// entry naming one still applies). False: they follow their format like any other unit.
    bool testIdsAlwaysFill = true;
    std::array<FormatBehaviour, kAdFormatCount> formats{};
    std::map<std::string, UnitOverride, std::less<>> units;
    /// How long a full-screen ad stays up before it closes by itself; 0 keeps it until the front
    /// end closes it.
    double fullScreenSeconds = 5.0;
    /// Seeds the sandbox's own draws (fill rates).
    std::uint64_t seed = 1;

    struct Init {
        bool withStatus = true;  // false: the completion brings no status (failure)
        double latencySeconds = 0.2;
    } init;

    struct Consent {
        /// What an earlier run stored.
        ConsentStatus status = ConsentStatus::NotRequired;
        /// Whether this run's update finds consent required (a form is then shown, unless
        /// consent was already obtained).
        bool required = false;
        /// The player's answer in a headless run: true consents, false dismisses the form.
        bool formConsents = true;
        /// How long the form stays up before the headless answer; 0 waits for the front end.
        double formSeconds = 1.0;
        /// Set: gathering fails with this text and the stored status is kept.
        std::optional<std::string> error;
        double latencySeconds = 0.3;
    } consent;

    struct RewardSettings {
        bool earned = true;
        std::string type = "Reward";
        double amount = 10;
    } reward;

    struct Paid {
        bool withValue = true;  // false: paid events carry no ad value
        std::int64_t micros = 1000;
        std::string currency = "USD";
        AdValuePrecision precision = AdValuePrecision::Precise;
    } paid;

    FormatBehaviour& format(AdFormat f) { return formats[static_cast<int>(f)]; }
    const FormatBehaviour& format(AdFormat f) const { return formats[static_cast<int>(f)]; }
    /// What a load (and later show) of this unit does.
    FormatBehaviour behaviourFor(AdFormat f, std::string_view unitId) const;
};

/// Parses a config; on bad input returns one line "NAME: key.path: what was wrong".
std::variant<SandboxConfig, std::string> parseSandboxConfig(std::string_view text,
                                                            std::string_view name);
std::variant<SandboxConfig, std::string> loadSandboxConfig(const std::string& path);

}  // namespace vr::ads
