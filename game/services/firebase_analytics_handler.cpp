/*
 * Gates analytics events behind one flag, isInitialized. FireBaseInitializer calls
 * InitializeFirebase_Analytics after a successful dependency check; that configures the services
 * and then sets the flag. The logging methods test it first and return silently while it is false,
 * so callers need no check of their own. Progress text goes through PrintStatus to the shared
 * status line, whereas a bad parameter group is reported straight to the engine log.
 */
#include "game/services/firebase_analytics_handler.hpp"

#include <chrono>
#include <vector>

#include "engine/engine.hpp"
#include "game/services/status_line.hpp"
#include "platform/app_services/app_services.hpp"

namespace game {
namespace {

vr::appservices::AppServicesSandbox& services(vr::Engine& engine) {
    return engine.world<vr::appservices::AppServicesSandbox>();
}

}  // namespace

void FirebaseAnalyticsHandler::onCreate() {
    // Only the component goes: whatever else sits on its object stays.
    if (Instance)
        engine().destroy(*this);
    else
        Instance = ref<FirebaseAnalyticsHandler>();
}

void FirebaseAnalyticsHandler::InitializeFirebase_Analytics() {
    using namespace std::chrono;
    auto& sdk = services(engine());
    PrintStatus("Enabling data collection.", false);
    sdk.setAnalyticsCollectionEnabled(true);
    PrintStatus("Set user properties.", false);
    sdk.setUserProperty(vr::appservices::kUserPropertySignUpMethod, "Google");
    // 0 h + 30 min + 0 s, passed as 1800 seconds.
    sdk.setSessionTimeout(duration_cast<seconds>(hours(0) + minutes(30) + seconds(0)));
    // Set last, so no event passes the gate before collection, the user property and the timeout
    // are configured.
    isInitialized = true;
}

void FirebaseAnalyticsHandler::LogFirebaseEvent(const std::string& eventName) {
    if (!isInitialized) return;
    services(engine()).logEvent(eventName);
}

void FirebaseAnalyticsHandler::LogFirebaseEvent(const std::string& eventName,
                                                const std::string& parameterName,
                                                const std::string& parameterValue) {
    if (!isInitialized) return;
    services(engine()).logEvent(eventName, parameterName, parameterValue);
}

// The initialisation test comes before the argument test, so a malformed group sent too early is
// dropped without an error line.
void FirebaseAnalyticsHandler::LogFirebaseEvent_Group(const std::string& eventName,
                                                      int totalParameters,
                                                      std::span<const std::string> parameterName,
                                                      std::span<const std::string> parameterValue) {
    if (!isInitialized) return;
    const auto count = static_cast<std::size_t>(totalParameters);
    // The negative test has to come first in meaning: cast to size_t, -1 becomes a huge count. A
    // total of 3 with 3 names and 2 values is refused; a total of 2 with 3 of each logs the first
    // two pairs, and 0 logs the event with an empty list.
    if (totalParameters < 0 || parameterName.size() < count || parameterValue.size() < count) {
        engine().log().error("LogFirebaseEvent_Group(\"" + eventName + "\"): totalParameters " +
                             std::to_string(totalParameters) + " with " +
                             std::to_string(parameterName.size()) + " names and " +
                             std::to_string(parameterValue.size()) + " values; event not logged");
        return;
    }
    std::vector<vr::appservices::AnalyticsParameter> parameters;
    parameters.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        parameters.push_back({parameterName[i], parameterValue[i]});
    services(engine()).logEvent(eventName, std::move(parameters));
}

void FirebaseAnalyticsHandler::PrintStatus(std::string_view text, bool /*errorLog*/) {
    writeStatusLine(text);
}

}  // namespace game
