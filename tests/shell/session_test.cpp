// The game's state that outlives scene loads belongs to its engine: a second engine in the same
// process, a second run or test, starts with none of the first one's.
#include <memory>

#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/services/firebase_remote_config_handler.hpp"
#include "game/shell/menu_manager.hpp"
#include "scenes/scenes.hpp"

#include <gtest/gtest.h>

namespace game {
namespace {

constexpr vr::Ticks kFrame = vr::kTicksPerSecond / 60;

/// One run of the game: its own store, device and engine, on the start scene.
struct GameRun {
    GameRun() {
        settings.openInMemory();
        scenes::registerAll(engine);
        engine.loadScene(scenes::kStartScene);
    }
    /// Frames until the ad SDK is up; whether it came up within a minute.
    bool adsUp() {
        for (int i = 0; i < 60 * 60 && AdmobManager::_isInitialized(engine) != true; ++i)
            engine.frame(kFrame);
        return AdmobManager::_isInitialized(engine) == true;
    }
    vr::Log log;
    vr::SettingsStore settings{log};
    vr::SettablePlatformServices platform;
    vr::Engine engine{log, settings, platform};
};

TEST(Session, ASecondEngineInTheProcessStartsFresh) {
    auto first = std::make_unique<GameRun>();
    ASSERT_TRUE(first->adsUp());
    Menu_manager::VanLevels(first->engine) = 3;
    int raised = 0;
    FirebaseRemoteConfigHandler::RemoteConfigUpdated(first->engine) = [&raised] { ++raised; };
    FirebaseRemoteConfigHandler::RemoteConfigureFailed(first->engine) = [&raised] { ++raised; };

    // Side by side, and after the first has gone.
    for (int alive : {1, 0}) {
        SCOPED_TRACE(alive ? "beside the first" : "after the first");
        if (!alive) first.reset();
        GameRun second;
        vr::Engine& e = second.engine;
        EXPECT_EQ(Menu_manager::VanLevels(e), 0);
        EXPECT_FALSE(AdmobManager::_isInitialized(e).has_value());
        EXPECT_FALSE(FirebaseRemoteConfigHandler::RemoteConfigUpdated(e));
        EXPECT_FALSE(FirebaseRemoteConfigHandler::RemoteConfigureFailed(e));
        // Its start scene brings the SDK up itself rather than taking the first run's word.
        EXPECT_TRUE(second.adsUp());
        if (alive) {
            EXPECT_EQ(Menu_manager::VanLevels(first->engine), 3);
            EXPECT_EQ(AdmobManager::_isInitialized(first->engine), true);
        }
    }
    EXPECT_EQ(raised, 0);
}

}  // namespace
}  // namespace game
