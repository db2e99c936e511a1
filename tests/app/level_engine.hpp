// An engine that plays one gameplay level from the start, as `--level` does, for tests that drive
// it with plain inputs (no pilot): in-memory store, the run's system order, the buttons control
// mode, every scene registered.
#pragma once

#include <gtest/gtest.h>

#include "app/systems.hpp"
#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/vehicle/control_mode.hpp"
#include "scenes/scenes.hpp"

namespace app::testing {

class LevelEngineTest : public ::testing::TestWithParam<int> {
protected:
    LevelEngineTest() {
        settings.openInMemory();
        app::registerSystems(engine);
        vr::vehicle::ControlSettings::setMobileControlMode(vr::vehicle::ControlMode::TouchButtons);
        scenes::registerAll(engine);
    }

    /// Loads level `L` (0-based) and runs its first frame.
    void startLevel(int L, vr::Ticks frame) {
        game::Menu_manager::VanLevels(engine) = L;
        engine.loadScene(scenes::kGameplayScene);
        engine.frame(frame);
    }

    vr::Log log;
    vr::SettingsStore settings{log};
    vr::SettablePlatformServices platform;
    vr::Engine engine{log, settings, platform};
};

}  // namespace app::testing
