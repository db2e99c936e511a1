// Analytics for the game: configures collection, the sign-up user property and the session
// timeout once the dependency check succeeds, and logs events from then on. Events logged
// earlier are dropped, not queued. Names and values go to the services unchanged.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace game {

class FirebaseAnalyticsHandler : public vr::Component {
public:
    static inline vr::Ref<FirebaseAnalyticsHandler> Instance;

    /// Every logging operation is skipped while false.
    bool isInitialized = false;

    /// Called by FireBaseInitializer when the services are available.
    void InitializeFirebase_Analytics();

    void LogFirebaseEvent(const std::string& eventName);
    void LogFirebaseEvent(const std::string& eventName, const std::string& parameterName,
                          const std::string& parameterValue);
    /// Logs the first totalParameters name/value pairs. A negative count or arrays shorter than
    /// it are refused with an error line and nothing is logged.
    void LogFirebaseEvent_Group(const std::string& eventName, int totalParameters,
                                std::span<const std::string> parameterName,
                                std::span<const std::string> parameterValue);

    /// A status line; errorLog is accepted and ignored.
    void PrintStatus(std::string_view text, bool errorLog);

protected:
    void onCreate() override;
};

}  // namespace game
