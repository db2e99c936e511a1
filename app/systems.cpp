#include "app/systems.hpp"

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/render.hpp"
#include "engine/ui.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/app_services/app_services.hpp"
#include "platform/options/options_system.hpp"
#include "scenes/launch_options.hpp"

namespace app {

void registerSystems(vr::Engine& engine) {
    // The order the recorded traces were made in: the late frames of the app services, the UI
    // and the ad sandbox post work for the next frame, which then runs in this order.
    engine.registerSystem<vr::appservices::AppServicesSandbox>();
    engine.registerSystem<scenes::LaunchOptions>();
    engine.registerSystem<vr::UiSystem>();
    engine.registerSystem<vr::ads::AdsSandbox>();
    engine.registerSystem<vr::AudioSystem>();
    engine.registerSystem<vr::options::OptionsSystem>();
    engine.registerSystem<vr::RenderState>();
    engine.registerSystem<vr::PhysicsWorld>();
}

}  // namespace app
