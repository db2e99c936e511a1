// What the scenes build differently for how the app was started: engine.world<LaunchOptions>(),
// set by the app before the start scene loads. Left alone, a run is a player's: advertising
// through the sandbox network, and the ad test panel only in a debug build.
#pragma once

#include "engine/engine.hpp"

namespace scenes {

#ifdef NDEBUG
inline constexpr bool kDebugBuild = false;
#else
inline constexpr bool kDebugBuild = true;
#endif

class LaunchOptions final : public vr::EngineSystem {
public:
    explicit LaunchOptions(vr::Engine& /*engine*/) {}

    /// False: no ad facade and no ad network manager at all, so the game runs as it does
    /// without advertising.
    bool ads = true;
    /// The ad test panel and its button in the main menu.
    bool adTestPanel = kDebugBuild;
};

}  // namespace scenes
