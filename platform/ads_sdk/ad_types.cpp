/*
 * Turns the ad network's plain values into text and some names back into values. Formats, test
 * units and consent states each have one table indexed by the enumerator's number; the reverse
 * lookups search that same table, so both directions agree. Precision and position use a switch
 * instead, with one enumerator's name as the common fallback.
 */
#include "platform/ads_sdk/ad_types.hpp"

#include <array>

namespace vr::ads {
namespace {

// The order must follow AdFormat: RewardedInterstitial is 3, so its name stands at index 3. A new
// format needs kAdFormatCount raised and an entry here and in kTestUnitIds; an entry left out
// would be an empty string.
constexpr std::array<std::string_view, kAdFormatCount> kFormatNames = {
    "banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open"};

constexpr std::array<std::string_view, kAdFormatCount> kTestUnitIds = {
    "ca-app-pub-3940256099942544/6300978111", "ca-app-pub-3940256099942544/1033173712",
    "ca-app-pub-3940256099942544/5224354917", "ca-app-pub-3940256099942544/5354046379",
    "ca-app-pub-3940256099942544/9257395921"};

// In the order of ConsentStatus; the length is written by hand and must grow with the enumeration.
constexpr std::array<std::string_view, 4> kConsentNames = {"unknown", "not_required", "required",
                                                           "obtained"};

}  // namespace

// The index is not checked, so the value must be a real enumerator. The view points at a string
// literal and stays valid for the whole run.
std::string_view formatName(AdFormat format) {
    return kFormatNames[static_cast<int>(format)];
}

// The match is exact, case included: "app_open" gives AppOpen, "App_Open" gives none.
std::optional<AdFormat> formatFromName(std::string_view name) {
    for (int i = 0; i < kAdFormatCount; ++i)
        if (kFormatNames[i] == name) return static_cast<AdFormat>(i);
    return std::nullopt;
}

std::string_view testUnitId(AdFormat format) {
    return kTestUnitIds[static_cast<int>(format)];
}

std::optional<AdFormat> testUnitFormat(std::string_view unitId) {
    for (int i = 0; i < kAdFormatCount; ++i)
        if (kTestUnitIds[i] == unitId) return static_cast<AdFormat>(i);
    return std::nullopt;
}

std::string AdError::text() const {
    return "code " + std::to_string(code) + ": " + message;
}

std::string_view precisionName(AdValuePrecision precision) {
    switch (precision) {
        case AdValuePrecision::Estimated:
            return "estimated";
        case AdValuePrecision::PublisherProvided:
            return "publisher_provided";
        case AdValuePrecision::Precise:
            return "precise";
        // Leaves the switch for the shared return below, which also answers for a number outside
        // the enumeration.
        case AdValuePrecision::Unknown:
            break;
    }
    return "unknown";
}

std::string ResponseInfo::text() const {
    return "response id " + responseId + ", adapter " + adapterName;
}

std::string_view positionName(AdPosition position) {
    switch (position) {
        case AdPosition::Top:
            return "top";
        case AdPosition::Bottom:
            return "bottom";
        case AdPosition::TopLeft:
            return "top_left";
        case AdPosition::TopRight:
            return "top_right";
        case AdPosition::BottomLeft:
            return "bottom_left";
        case AdPosition::BottomRight:
            return "bottom_right";
        case AdPosition::Center:
            return "center";
        // Custom has no fixed place to name; it shares the fallback below.
        case AdPosition::Custom:
            break;
    }
    return "custom";
}

std::string_view consentStatusName(ConsentStatus status) {
    return kConsentNames[static_cast<int>(status)];
}

std::optional<ConsentStatus> consentStatusFromName(std::string_view name) {
    for (std::size_t i = 0; i < kConsentNames.size(); ++i)
        if (kConsentNames[i] == name) return static_cast<ConsentStatus>(i);
    return std::nullopt;
}

std::string_view appStateName(AppState state) {
    return state == AppState::Background ? "Background" : "Foreground";
}

}  // namespace vr::ads
