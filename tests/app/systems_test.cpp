// A run's systems take part in the frame in the one written order, whatever touches one first.
#include "app/systems.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio.hpp"
#include "engine/engine.hpp"
#include "engine/physics.hpp"
#include "engine/platform_services.hpp"
#include "engine/render.hpp"
#include "engine/settings_store.hpp"
#include "engine/ui.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/app_services/app_services.hpp"
#include "platform/options/options_system.hpp"
#include "scenes/launch_options.hpp"
#include "scenes/scenes.hpp"

namespace {

// Lists the engine's systems in the order it holds them. Dereferencing the pointer inside typeid
// gives the type of the actual system, not of the EngineSystem base.
std::vector<std::string> order(const vr::Engine& e) {
    std::vector<std::string> names;
    for (const vr::EngineSystem* s : e.systems()) names.push_back(vr::shortTypeName(typeid(*s)));
    return names;
}

// Makes the systems in different sequences and expects the same final list, so a system made late
// has to be put in its registered place, not at the end.
TEST(SystemOrder, IsTheWrittenOneWhateverARunTouchesFirst) {
    // The order the trace fixtures were recorded in.
    const std::vector<std::string> written{"AppServicesSandbox", "LaunchOptions", "UiSystem",
                                           "AdsSandbox",         "AudioSystem",   "OptionsSystem",
                                           "RenderState",        "PhysicsWorld"};
    struct Touch {
        const char* what;
        void (*touch)(vr::Engine&);
    };
    const Touch touches[] = {
        {"backwards",
         [](vr::Engine& e) {
             // The exact reverse of the written list, the hardest case: each new system belongs
             // ahead of all those made before it.
             e.world<vr::PhysicsWorld>();
             e.world<vr::RenderState>();
             e.world<vr::options::OptionsSystem>();
             e.world<vr::AudioSystem>();
             e.world<vr::ads::AdsSandbox>();
             e.world<vr::UiSystem>();
             e.world<scenes::LaunchOptions>();
             e.world<vr::appservices::AppServicesSandbox>();
         }},
        {"as the game does, the level first",
         [](vr::Engine& e) {
             // Scenes are registered before one is loaded by its name. Half a second of each scene
             // has to bring all eight systems into being, as the whole list is compared.
             scenes::registerAll(e);
             e.loadScene(scenes::kGameplayScene);
             for (int i = 0; i < 30; ++i) e.frame(vr::kTicksPerSecond / 60);
             e.loadScene(scenes::kStartScene);
             for (int i = 0; i < 30; ++i) e.frame(vr::kTicksPerSecond / 60);
         }},
    };
    for (const Touch& t : touches) {
        SCOPED_TRACE(t.what);
        // Each case needs a new engine, since systems made by the previous one would already be in
        // place. Log, settings and platform are declared first so that they outlive the engine
        // that is given them.
        vr::Log log;
        vr::SettingsStore settings{log};
        settings.openInMemory();
        vr::SettablePlatformServices platform;
        vr::Engine engine{log, settings, platform};
        // Fixes the order before anything is touched, yet makes no system itself, as the next
        // check shows.
        app::registerSystems(engine);
        EXPECT_TRUE(engine.systems().empty()) << "each is still made when first used";
        t.touch(engine);
        EXPECT_EQ(order(engine), written);
    }
}

}  // namespace
