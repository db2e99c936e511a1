// Plain values that pass between the game and the sandbox ad network: formats, errors, ad
// values, rewards, banner sizes and positions, requests, consent and app states.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vr::ads {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
inline constexpr int kAdFormatCount = 5;

/// "banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open".
std::string_view formatName(AdFormat format);
std::optional<AdFormat> formatFromName(std::string_view name);

/// The ad network's published test unit identifiers; they fill by default (SandboxConfig).
std::string_view testUnitId(AdFormat format);
/// The format whose published test identifier this is, if it is one.
std::optional<AdFormat> testUnitFormat(std::string_view unitId);

// Error codes of the sandbox network.
inline constexpr int kErrorInternal = 0;
inline constexpr int kErrorInvalidRequest = 1;
inline constexpr int kErrorNetwork = 2;
inline constexpr int kErrorNoFill = 3;
inline constexpr int kErrorAdAlreadyShown = 10;
inline constexpr int kErrorFullScreenBusy = 11;
inline constexpr int kErrorAppInBackground = 12;

struct AdError {
    int code = kErrorInternal;
    std::string message;
    /// The full text: "code 3: No fill.".
    std::string text() const;
    friend bool operator==(const AdError&, const AdError&) = default;
};

enum class AdValuePrecision { Unknown, Estimated, PublisherProvided, Precise };
std::string_view precisionName(AdValuePrecision precision);

/// What an impression earned.
struct AdValue {
    std::int64_t micros = 0;  // millionths of a currency unit
    std::string currencyCode;
    AdValuePrecision precision = AdValuePrecision::Unknown;
};

struct Reward {
    std::string type;
    double amount = 0;
};

/// Who answered a request; the response id is unique within a run.
struct ResponseInfo {
    std::string responseId;
    std::string adapterName;
    /// One line for status messages.
    std::string text() const;
};

/// A banner size in pixels. The anchored adaptive and smart sizes are worked out against the
/// sandbox's screen when a view is made (AdsSandbox::pixelSize).
struct AdSize {
    enum class Kind { Fixed, Smart, AnchoredAdaptive };
    /// Width marker: as wide as the screen.
    static constexpr int kFullWidth = -1;

    Kind kind = Kind::Fixed;
    int width = 320;
    int height = 50;

    static AdSize banner() { return {Kind::Fixed, 320, 50}; }
    static AdSize largeBanner() { return {Kind::Fixed, 320, 100}; }
    static AdSize mediumRectangle() { return {Kind::Fixed, 300, 250}; }
    static AdSize fullBanner() { return {Kind::Fixed, 468, 60}; }
    static AdSize leaderboard() { return {Kind::Fixed, 728, 90}; }
    /// Full screen width; 32, 50 or 90 px high by screen height (up to 400, up to 720, taller).
    static AdSize smartBanner() { return {Kind::Smart, kFullWidth, 0}; }
    /// Anchored adaptive for the current orientation: `width` px (or kFullWidth), and
    /// width / 8 px high, kept within 50 to 90 px. 1280 px wide gives 1280 x 90.
    static AdSize anchoredAdaptive(int width) { return {Kind::AnchoredAdaptive, width, 0}; }

    friend bool operator==(const AdSize&, const AdSize&) = default;
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center, Custom };
std::string_view positionName(AdPosition position);

struct AdRequest {
    std::vector<std::string> keywords;
    /// Network extras, such as "collapsible" = "top" or "bottom" for a banner.
    std::map<std::string, std::string, std::less<>> extras;

    AdRequest& addExtra(std::string key, std::string value) {
        extras[std::move(key)] = std::move(value);
        return *this;
    }
    std::string_view extra(std::string_view key) const {
        auto it = extras.find(key);
        return it == extras.end() ? std::string_view{} : std::string_view(it->second);
    }
};

/// The global request configuration; an unset field keeps the network's default.
struct RequestConfiguration {
    std::vector<std::string> testDeviceIds;
    std::optional<bool> tagForChildDirectedTreatment;
    std::optional<bool> tagForUnderAgeOfConsent;
    std::optional<bool> publisherFirstPartyId;
    std::optional<std::string> maxAdContentRating;
};

struct AdapterStatus {
    enum class State { NotReady, Ready };
    State state = State::NotReady;
    std::string description;
    double latencySeconds = 0;
};

/// What initialisation reports, per mediation adapter.
struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapters;
};

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
/// "unknown", "not_required", "required", "obtained".
std::string_view consentStatusName(ConsentStatus status);
std::optional<ConsentStatus> consentStatusFromName(std::string_view name);

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    std::vector<std::string> testDeviceHashedIds;
};

enum class AppState { Background, Foreground };
/// "Background", "Foreground".
std::string_view appStateName(AppState state);

}  // namespace vr::ads
