/*
 * Maps each dependency status to its identifier and its command-line spelling through one table.
 * Both name lookups go through namesOf, while parsing and the usage list walk the same table, so
 * the spellings printed are exactly those accepted.
 */
#include "platform/app_services/dependency_status.hpp"

#include <array>

namespace vr::appservices {
namespace {

struct StatusNames {
    DependencyStatus status;
    std::string_view name;
    std::string_view option;
};

// The last row doubles as the fallback in namesOf, so UnavailableOther has to stay there. A status
// added to the enum without a row would be reported as UnavailableOther and could not be parsed.
constexpr std::array kStatuses{
    StatusNames{DependencyStatus::Available, "Available", "available"},
    StatusNames{DependencyStatus::UnavailableDisabled, "UnavailableDisabled", "disabled"},
    StatusNames{DependencyStatus::UnavailableInvalid, "UnavailableInvalid", "invalid"},
    StatusNames{DependencyStatus::UnavailableMissing, "UnavailableMissing", "missing"},
    StatusNames{DependencyStatus::UnavailableUpdating, "UnavailableUpdating", "updating"},
    StatusNames{DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired",
                "update_required"},
    StatusNames{DependencyStatus::UnavailableOther, "UnavailableOther", "unavailable_other"},
};

const StatusNames& namesOf(DependencyStatus status) {
    for (const auto& s : kStatuses)
        if (s.status == status) return s;
    return kStatuses.back();  // only reachable through a cast from a bad number
}

}  // namespace

std::string_view dependencyStatusName(DependencyStatus status) {
    return namesOf(status).name;
}

std::string_view dependencyStatusOption(DependencyStatus status) {
    return namesOf(status).option;
}

// The comparison is exact: "missing" gives UnavailableMissing, "Missing" gives nullopt.
std::optional<DependencyStatus> parseDependencyStatus(std::string_view option) {
    for (const auto& s : kStatuses)
        if (s.option == option) return s.status;
    return std::nullopt;
}

std::string dependencyStatusOptions() {
    std::string out;
    for (const auto& s : kStatuses) {
        // Empty only before the first spelling, so no separator leads or trails: "available,
        // disabled, ...".
        if (!out.empty()) out += ", ";
        out += s.option;
    }
    return out;
}

}  // namespace vr::appservices
