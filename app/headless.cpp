#include "app/headless.hpp"

#include <cstdio>
#include <iostream>

#include "engine/data_dir.hpp"
#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/shell/menu_manager.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/ads_sdk/sandbox_config.hpp"
#include "platform/app_services/app_services.hpp"
#include "app/autoplay.hpp"
#include "app/script.hpp"
#include "desktop/desktop.hpp"
#include "scenes/scenes.hpp"

namespace app {
namespace {

constexpr double kDefaultMaxSeconds = 60.0;

/// Opens the player's settings store in the data folder; the folder, or nothing (after a logged
/// line) if there is no usable one.
std::optional<std::filesystem::path> openStore(const Options& options, vr::Log& log,
                                               vr::SettingsStore& settings) {
    auto dataDir = vr::resolveDataDir(options.dataDir, log);
    if (dataDir) settings.open(*dataDir / "settings.db");
    return dataDir;
}

}  // namespace

int runGame(const Options& options, const RunHooks& hooks) {
    std::optional<Script> script;
    if (options.scriptPath) {
        auto loaded = loadScript(*options.scriptPath);
        if (auto* error = std::get_if<std::string>(&loaded)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 2;
        }
        script = std::move(std::get<Script>(loaded));
    }

    std::optional<vr::ads::SandboxConfig> adsConfig;
    if (options.adsConfigPath) {
        auto loaded = vr::ads::loadSandboxConfig(*options.adsConfigPath);
        if (auto* error = std::get_if<std::string>(&loaded)) {
            std::fprintf(stderr, "vanride: --ads-config: %s\n", error->c_str());
            return 2;
        }
        adsConfig = std::move(std::get<vr::ads::SandboxConfig>(loaded));
    }

    vr::Log log;
    log.addSink(vr::Log::stderrSink());
    vr::SettingsStore settings(log);
    auto dataDir = openStore(options, log, settings);
    if (!dataDir) return 1;

    // Headless runs simulate a device; a window runs on this machine unless told otherwise.
    vr::SettablePlatformServices simulated;
    simulated.memoryMb = options.memoryMb;
    simulated.reachable = !options.offline;
    simulated.clockStart = options.headless || options.clockSet ? options.clock
                                                                 : vr::LocalDateTime::fromSystemClock();
    vr::SystemPlatformServices system(log);
    const bool simulate = options.headless || options.deviceSet;
    vr::PlatformServices& platform = simulate ? static_cast<vr::PlatformServices&>(simulated) : system;

    // The ad SDK's initialisation state lives as long as the process; each run is a fresh app.
    game::AdmobManager::_isInitialized.reset();
    game::Menu_manager::VanLevels = 0;
    vr::Engine engine(log, settings, platform, options.seed);
    simulated.elapsedSeconds = [&engine] { return engine.time().realTime(); };
    if (options.tracePath) {
        std::string error;
        if (!engine.trace().open(*options.tracePath, &error)) {
            std::fprintf(stderr, "vanride: --trace: cannot write '%s': %s\n",
                         options.tracePath->c_str(), error.c_str());
            return 1;
        }
    }

    auto& services = engine.world<vr::appservices::AppServicesSandbox>();
    services.setDependencyOutcome(options.analyticsStatus);
    services.openEventLog(*dataDir);
    if (adsConfig) engine.world<vr::ads::AdsSandbox>().configure(std::move(*adsConfig));

    scenes::registerAll(engine);
    engine.loadScene(scenes::kStartScene);
    if (hooks.onStart) hooks.onStart(engine);

    // Stops at whichever limit comes first; with none given, after a minute of play (the pilot
    // keeps its own limits and quits when it is done).
    const bool noLimit = !options.seconds && !options.frames && !options.autoplay;
    const vr::Ticks limit = vr::secondsToTicks(noLimit ? kDefaultMaxSeconds : options.seconds.value_or(0));
    std::optional<AutoPilot> pilot;
    auto startPilot = [&](int level) {
        AutoPilotOptions pilotOptions{level, options.autoplayWatchIntro, &std::cout};
        pilotOptions.collectRewards = options.autoplayRewards;
        pilot.emplace(engine, pilotOptions);
    };
    if (options.autoplay) startPilot(options.level.value_or(0));
    std::optional<ScriptPlayer> player;
    if (script)
        player.emplace(std::move(*script), engine, [&](bool on) {
            if (on) {
                if (!pilot) startPilot(game::Menu_manager::VanLevels);
            } else if (pilot) {
                pilot->releaseControls();
                pilot.reset();
            }
        });
    auto beforeFrame = [&] {
        // The start scene has brought the services up and asked for the splash: go to the level.
        if (options.level && !options.autoplay && engine.time().frameCount() == 1) {
            game::Menu_manager::VanLevels = *options.level;
            engine.loadScene("Van-gameplay");
        }
        if (player) player->beforeFrame();
        if (pilot) pilot->beforeFrame();
        if (hooks.beforeFrame) hooks.beforeFrame(engine);
    };

    if (!options.headless) {
        vr::desktop::DesktopOptions window;
        window.width = options.windowWidth;
        window.height = options.windowHeight;
        window.fullscreen = options.fullscreen;
        window.vsync = options.vsync;
        window.frames = options.frames;
        window.seconds = options.seconds;
        window.dataDir = *dataDir;
        if (options.screenshotPath) window.screenshot = std::filesystem::path(*options.screenshotPath);
        int status = vr::desktop::runDesktop(window, engine, [&](vr::desktop::Desktop&) { beforeFrame(); });
        settings.flush();
        if (status != vr::desktop::kExitOk) return status;
        return pilot ? pilot->exitStatus() : 0;
    }

    for (std::uint64_t n = 0; !engine.quitRequested(); ++n) {
        if (options.frames && n >= *options.frames) break;
        if ((noLimit || options.seconds) && engine.time().realTicks() >= limit) break;
        beforeFrame();
        engine.frame(options.dt);
    }
    // Every write is already in the database; closing the store checkpoints it.
    return pilot ? pilot->exitStatus() : 0;
}

int printSettings(const Options& options) {
    vr::Log log;
    log.addSink(vr::Log::stderrSink());
    vr::SettingsStore settings(log);
    if (!openStore(options, log, settings)) return 1;
    for (const auto& entry : settings.entries()) {
        std::printf("%s\t%s\t%s\n", entry.key.c_str(),
                    std::string(vr::settingTypeName(entry.type())).c_str(),
                    vr::formatSettingValue(entry.value).c_str());
    }
    return 0;
}

}  // namespace app
