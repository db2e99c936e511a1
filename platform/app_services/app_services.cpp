/*
 * Answers dependency checks after a configured delay and records analytics events in the trace and
 * the event log. A request captures the current outcome and delay, has a worker store the outcome
 * in its own PendingCheck, and queues that record; lateFrame joins the worker once the due tick is
 * reached and posts the continuation to the main-thread queue. The logEvent overloads end in the
 * vector one, which stamps the event and passes it on. The pending list and the settings need no
 * lock, because a worker writes only its own record's result.
 */
#include "platform/app_services/app_services.hpp"

#include <cmath>
#include <system_error>
#include <thread>

#include "engine/platform_services.hpp"

namespace vr::appservices {

// Members are destroyed in reverse order, so worker, declared last, joins while result still
// exists. Keep it last.
struct AppServicesSandbox::PendingCheck {
    Ticks dueAt = 0;  // engine real time
    DependencyContinuation continuation;
    DependencyStatus result = DependencyStatus::UnavailableOther;  // written by the worker
    std::jthread worker;
};

AppServicesSandbox::AppServicesSandbox(Engine& engine) : engine_(engine), file_(engine.log()) {}

AppServicesSandbox::~AppServicesSandbox() = default;  // each jthread joins

void AppServicesSandbox::setCheckSeconds(double seconds) {
    // NaN compares false with everything, so the sign test alone would let it through. Zero is
    // accepted and makes a check due at the next lateFrame.
    if (!std::isfinite(seconds) || seconds < 0) {
        engine_.log().error("app services: check time " + std::to_string(seconds) +
                            " s refused; it must be 0 or more; keeping " +
                            std::to_string(checkSeconds_) + " s");
        return;
    }
    checkSeconds_ = seconds;
}

bool AppServicesSandbox::openEventLog(const std::filesystem::path& folder) {
    return file_.open(folder);
}

void AppServicesSandbox::checkAndFixDependencies(DependencyContinuation continueOnMainThread) {
    ++checksRequested_;
    engine_.trace().event("dependency_check").str("op", "request");
    auto check = std::make_unique<PendingCheck>();
    // Fixed as an absolute tick here, so a later setCheckSeconds does not shift this check. With
    // 0.3 s, a request at 10.00 s is due at 10.30 s: a late phase at 10.29 s passes it over, one
    // at 10.31 s delivers it.
    check->dueAt = engine_.time().realTicks() + secondsToTicks(checkSeconds_);
    check->continuation = std::move(continueOnMainThread);
    // The sandbox has nothing to install: the worker stands where the device's blocking check
    // would run and reports the configured outcome. join() in lateFrame publishes its result.
    try {
        // The raw pointer stays valid because the record lives on the heap: neither moving the
        // unique_ptr into pending_ nor growing that vector relocates it. The outcome is copied so
        // that the worker does not read outcome_, which the main thread may change.
        check->worker =
            std::jthread([c = check.get(), outcome = outcome_] { c->result = outcome; });
    } catch (const std::system_error& e) {
        // No thread to be had: answer in place; the hand-over below is unchanged.
        engine_.log().error(std::string("app services: no worker thread for the check: ") +
                            e.what());
        check->result = outcome_;
    }
    pending_.push_back(std::move(check));
}

void AppServicesSandbox::lateFrame() {
    if (pending_.empty()) return;
    const Ticks now = engine_.time().realTicks();
    // The predicate delivers as well as selects: it returns true only after a record's result has
    // been handed over.
    std::erase_if(pending_, [&](std::unique_ptr<PendingCheck>& check) {
        if (now < check->dueAt) return false;
        // The worker is done in microseconds; waiting for it here keeps delivery on the due
        // frame however the threads were scheduled.
        if (check->worker.joinable()) check->worker.join();
        // Copied out because the record is destroyed by the erase, while the posted call still
        // needs the status.
        DependencyStatus status = check->result;
        engine_.trace()
            .event("dependency_check")
            .str("op", "result")
            .str("status", dependencyStatusName(status));
        // An empty std::function throws when called, so a check without a continuation ends with
        // its trace event.
        if (check->continuation)
            engine_.mainThread().post(
                [continuation = std::move(check->continuation), status] { continuation(status); });
        return true;
    });
}

void AppServicesSandbox::setAnalyticsCollectionEnabled(bool enabled) {
    collectionEnabled_ = enabled;
    engine_.trace().event("analytics_collection").flag("enabled", enabled);
}

void AppServicesSandbox::setUserProperty(std::string_view name, std::string_view value) {
    // Stored whether or not collection is enabled; a repeated name takes the new value.
    userProperties_.insert_or_assign(std::string(name), std::string(value));
    engine_.trace().event("analytics_user_property").str("name", name).str("value", value);
}

std::optional<std::string> AppServicesSandbox::userProperty(std::string_view name) const {
    // The map's transparent comparator finds a string_view without building a string.
    auto it = userProperties_.find(name);
    if (it == userProperties_.end()) return std::nullopt;
    return it->second;
}

void AppServicesSandbox::setSessionTimeout(std::chrono::seconds timeout) {
    sessionTimeout_ = timeout;
    engine_.trace().event("analytics_session_timeout").num("seconds", timeout.count());
}

void AppServicesSandbox::logEvent(std::string_view name) {
    logEvent(name, {});
}

void AppServicesSandbox::logEvent(std::string_view name, std::string_view parameterName,
                                  std::string_view parameterValue) {
    std::vector<AnalyticsParameter> parameters;
    parameters.push_back({std::string(parameterName), std::string(parameterValue)});
    logEvent(name, std::move(parameters));
}

void AppServicesSandbox::logEvent(std::string_view name,
                                  std::vector<AnalyticsParameter> parameters) {
    if (!collectionEnabled_) return;
    AnalyticsEvent event;
    event.name = std::string(name);
    event.parameters = std::move(parameters);
    // Rounds to whole milliseconds: 12.3456 s becomes 12346 ms, then 12.346 s.
    event.realTime = std::round(engine_.time().realTime() * 1000.0) / 1000.0;
    event.local = engine_.platform().localNow();

    // Tested first so that no JSON is built for a closed trace.
    if (engine_.trace().isOpen())
        engine_.trace()
            .event("analytics")
            .str("name", event.name)
            .raw("params", parametersJson(event.parameters));
    file_.append(eventLine(event));
    if (onEvent) onEvent(event);
}

}  // namespace vr::appservices
