// Runs the app-services dependency check once at start-up and, when the services are usable,
// switches analytics on. Kept alive across scene loads when its object is a root.
#pragma once

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "platform/app_services/dependency_status.hpp"

namespace game {

class FireBaseInitializer : public vr::Component {
public:
    using DependencyStatus = vr::appservices::DependencyStatus;

    static inline vr::Ref<FireBaseInitializer> Instance;

    /// Last status the check reported; read by the other services.
    DependencyStatus _dependencyStatus = DependencyStatus::UnavailableOther;
    /// True once the check has reported the services available; read by the other services.
    bool _firebaseInitialized = false;

protected:
    void onCreate() override;

private:
    void dependenciesChecked(DependencyStatus status);
};

}  // namespace game
