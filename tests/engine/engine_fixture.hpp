// An engine on an in-memory settings store and settable platform services, stepped by hand.
#pragma once

#include <gtest/gtest.h>

#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"

namespace vr::testing {

class EngineTest : public ::testing::Test {
protected:
    EngineTest() { settings.openInMemory(); }

    /// Steps n frames of dt seconds (1/60 s by default).
    void step(int n = 1, Ticks dt = kTicksPerSecond / 60) {
        for (int i = 0; i < n; ++i) engine.frame(dt);
    }

    /// Hook records of test components; declared first so it outlives the engine.
    std::vector<std::string> ev;
    Log log;
    SettingsStore settings{log};
    SettablePlatformServices platform;
    Engine engine{log, settings, platform};
};

}  // namespace vr::testing
