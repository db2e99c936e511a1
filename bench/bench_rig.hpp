// An engine on an in-memory settings store and settable platform services, for benchmarks.
#pragma once

#include <memory>

#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"

namespace bench {

struct Rig {
    vr::Log log;
    vr::SettingsStore settings{log};
    vr::SettablePlatformServices platform;
    std::unique_ptr<vr::Engine> engine;
    Rig() {
        settings.openInMemory();
        engine = std::make_unique<vr::Engine>(log, settings, platform);
    }
};

}  // namespace bench
