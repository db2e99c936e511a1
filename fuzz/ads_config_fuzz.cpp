// vr::ads::parseSandboxConfig on any text: a config whose times and amounts the sandbox can use,
// or one error line "NAME: what".
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/check.hpp"
#include "platform/ads_sdk/sandbox_config.hpp"

namespace {

using vr::fuzz::require;
using namespace vr::ads;

// Hands the raw bytes to parseSandboxConfig as text and checks whichever of the two results comes
// back. An error string must begin with this name; a config has its times, rates, codes and
// amounts held to their ranges. checkBehaviour carries the rules for one behaviour, and the entry
// point applies it per ad format, both to the format's own entry and to what behaviourFor
// resolves. A broken property aborts in require, so returning 0 means the input passed.
constexpr std::string_view kName = "fuzz.json";

// Both ends are allowed: 0 and 86400 pass, while -1, 86401, NaN and infinity fail.
bool isSeconds(double s) { return std::isfinite(s) && s >= 0 && s <= 86400; }

void checkBehaviour(const FormatBehaviour& b) {
    require(isSeconds(b.latencySeconds), "a load latency is 0 to 86400 s");
    require(b.fillRate >= 0 && b.fillRate <= 1, "a fill rate is 0 to 1");
    require(b.loadError.code >= 0, "a load error code is not negative");
    // The open error is optional, so its code is looked at only when there is one.
    require(!b.openError || b.openError->code >= 0, "an open error code is not negative");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = parseSandboxConfig(text, kName);
    if (auto* error = std::get_if<std::string>(&parsed)) {
        vr::fuzz::requireErrorLine(*error);
        // The size test asks for text after the prefix: "fuzz.json" is 9 characters and ": " is 2,
        // so an error needs at least 12.
        require(error->starts_with(std::string(kName) + ": ") && error->size() > kName.size() + 2,
                "the error starts with the file's name", *error);
        return 0;
    }
    const auto& config = std::get<SandboxConfig>(parsed);
    require(isSeconds(config.fullScreenSeconds), "full-screen time is 0 to 86400 s");
    require(isSeconds(config.init.latencySeconds), "init latency is 0 to 86400 s");
    require(isSeconds(config.consent.latencySeconds) && isSeconds(config.consent.formSeconds),
            "consent times are 0 to 86400 s");
    // No consent error is fine; one that is present but empty is not.
    require(!config.consent.error || !config.consent.error->empty(), "a consent error has text");
    require(std::isfinite(config.reward.amount) && config.reward.amount >= 0,
            "the reward is finite and not negative");
    require(config.paid.micros >= 0 && config.paid.currency.size() == 3, "paid value is sane");
    for (int f = 0; f < kAdFormatCount; ++f) {
        const auto format = static_cast<AdFormat>(f);
        checkBehaviour(config.format(format));
        checkBehaviour(config.behaviourFor(format, testUnitId(format)));
        // Each listed unit is resolved against each format, since nothing here ties a unit id to
        // one format.
        for (const auto& [unit, override] : config.units) {
            require(!unit.empty(), "a unit id is not empty");
            checkBehaviour(config.behaviourFor(format, unit));
        }
    }
    return 0;
}
