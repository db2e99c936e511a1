// What the game keeps across scene loads for as long as its engine runs: the selected level, the
// ad SDK's initialisation and the remote-configuration callbacks. Reached through the names the
// components give them (Menu_manager::VanLevels, AdmobManager::_isInitialized, ...); a second
// engine, a second run or test, starts with its own.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/engine.hpp"

namespace game {

struct Session {
    std::int32_t vanLevels = 0;  // the selected level, 0-based; never stored
    /// Ad SDK initialisation: none = not started or the last attempt failed, false = under
    /// way, true = done.
    std::optional<bool> adsInitialized;
    std::function<void()> remoteConfigUpdated;
    std::function<void()> remoteConfigureFailed;
};

inline Session& session(vr::Engine& engine) { return engine.session<Session>(); }

}  // namespace game
