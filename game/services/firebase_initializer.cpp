#include "game/services/firebase_initializer.hpp"

#include <string>

#include "engine/engine.hpp"
#include "game/services/firebase_analytics_handler.hpp"
#include "platform/app_services/app_services.hpp"

namespace game {

void FireBaseInitializer::onCreate() {
    // A second initializer (the start scene again) stays, inert: the check runs once per run.
    if (Instance) return;
    Instance = ref<FireBaseInitializer>();
    if (!object().parent()) engine().keepAlive(object());
    engine().world<vr::appservices::AppServicesSandbox>().checkAndFixDependencies(
        [self = ref<FireBaseInitializer>()](DependencyStatus status) {
            if (auto* initializer = self.get()) initializer->dependenciesChecked(status);
        });
}

void FireBaseInitializer::dependenciesChecked(DependencyStatus status) {
    _dependencyStatus = status;
    if (status != DependencyStatus::Available) {
        // Not a status line: this one is written whatever DebugMode says. No retry.
        engine().log().error("Could not resolve all Firebase dependencies: " +
                             std::string(vr::appservices::dependencyStatusName(status)));
        return;
    }
    _firebaseInitialized = true;
    // The handler is expected by now; an absent one is a logged no-op of the main-thread queue.
    FirebaseAnalyticsHandler::Instance->InitializeFirebase_Analytics();
}

}  // namespace game
