// What the app-services dependency check reports: whether the services can be used on this
// device, and if not, why.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vr::appservices {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,        // switched off on the device
    UnavailableInvalid,         // installed but damaged
    UnavailableMissing,         // not installed
    UnavailableUpdating,        // an update is being installed
    UnavailableUpdateRequired,  // too old for this app
    UnavailableOther,
};

/// The identifier as it reads in code and log lines: "UnavailableMissing".
std::string_view dependencyStatusName(DependencyStatus status);
/// The command-line spelling: "available", "missing", ..., "unavailable_other".
std::string_view dependencyStatusOption(DependencyStatus status);
/// Reads a command-line spelling (exact, lower case); nullopt for anything else.
std::optional<DependencyStatus> parseDependencyStatus(std::string_view option);
/// Every command-line spelling, comma separated, for usage text and error lines.
std::string dependencyStatusOptions();

}  // namespace vr::appservices
