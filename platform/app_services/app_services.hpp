// The app-services sandbox: a dependency check that answers asynchronously, and analytics that
// appends every event to analytics.jsonl in the data folder and to the trace.
//
//   auto& services = engine.world<vr::appservices::AppServicesSandbox>();
//   services.checkAndFixDependencies([](DependencyStatus s) { /* on the main thread */ });
//   services.logEvent("ad_show", "format", "banner");
//
// The check's work runs on a worker thread, but its result is handed over at a fixed moment of
// the engine's real-time clock (checkSeconds after the request): the first frame whose late
// phase sees that moment posts the continuation to the main-thread queue, so it runs at the
// start of the next frame and headless runs repeat exactly. Analytics calls are main thread
// only.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.hpp"
#include "platform/app_services/dependency_status.hpp"
#include "platform/app_services/event_log.hpp"

namespace vr::appservices {

/// The predefined user property naming how the player signed up.
inline constexpr std::string_view kUserPropertySignUpMethod = "sign_up_method";

class AppServicesSandbox : public EngineSystem {
public:
    static constexpr double kDefaultCheckSeconds = 0.3;  // real seconds

    explicit AppServicesSandbox(Engine& engine);
    /// Joins every worker still running; results not yet handed over are dropped.
    ~AppServicesSandbox() override;
    AppServicesSandbox(const AppServicesSandbox&) = delete;
    AppServicesSandbox& operator=(const AppServicesSandbox&) = delete;

    // Behaviour, set by the runner or a test; a check takes the values current at its request.
    void setDependencyOutcome(DependencyStatus status) { outcome_ = status; }
    DependencyStatus dependencyOutcome() const { return outcome_; }
    /// Real seconds from request to result; a negative or non-finite value is refused with an
    /// error line.
    void setCheckSeconds(double seconds);
    double checkSeconds() const { return checkSeconds_; }
    /// Appends events to folder/analytics.jsonl from now on. Without it (or if it fails, after
    /// one error line) events only go to the trace.
    bool openEventLog(const std::filesystem::path& folder);
    bool eventLogOpen() const { return file_.isOpen(); }

    // Dependency check ------------------------------------------------------------------------
    using DependencyContinuation = std::function<void(DependencyStatus)>;
    /// Starts a check; continueOnMainThread gets its status on the main thread.
    void checkAndFixDependencies(DependencyContinuation continueOnMainThread);
    int checksRequested() const { return checksRequested_; }

    // Analytics -------------------------------------------------------------------------------
    /// On by default; while off, logged events are dropped.
    void setAnalyticsCollectionEnabled(bool enabled);
    bool collectionEnabled() const { return collectionEnabled_; }
    void setUserProperty(std::string_view name, std::string_view value);
    std::optional<std::string> userProperty(std::string_view name) const;
    /// Inactivity after which a session ends.
    void setSessionTimeout(std::chrono::seconds timeout);
    std::chrono::seconds sessionTimeout() const { return sessionTimeout_; }

    void logEvent(std::string_view name);
    void logEvent(std::string_view name, std::string_view parameterName,
                  std::string_view parameterValue);
    void logEvent(std::string_view name, std::vector<AnalyticsParameter> parameters);
    /// Told of every collected event after it is written; for tests and tools.
    std::function<void(const AnalyticsEvent&)> onEvent;

    void lateFrame() override;

private:
    struct PendingCheck;

    Engine& engine_;
    DependencyStatus outcome_ = DependencyStatus::Available;
    double checkSeconds_ = kDefaultCheckSeconds;
    int checksRequested_ = 0;
    std::vector<std::unique_ptr<PendingCheck>> pending_;  // request order

    EventLogFile file_;
    bool collectionEnabled_ = true;
    std::map<std::string, std::string, std::less<>> userProperties_;
    std::chrono::seconds sessionTimeout_{30 * 60};
};

}  // namespace vr::appservices
