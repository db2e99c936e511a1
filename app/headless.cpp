#include "app/headless.hpp"

#include <cstdio>

#include "engine/data_dir.hpp"
#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"
#include "app/script.hpp"
#include "scenes/scenes.hpp"

namespace app {
namespace {

constexpr double kDefaultMaxSeconds = 60.0;

/// Opens the player's settings store in the data folder; false (after a logged line) if there is
/// no usable folder.
bool openStore(const Options& options, vr::Log& log, vr::SettingsStore& settings) {
    auto dataDir = vr::resolveDataDir(options.dataDir, log);
    if (!dataDir) return false;
    settings.open(*dataDir / "settings.db");
    return true;
}

}  // namespace

int runHeadless(const Options& options) {
    std::optional<Script> script;
    if (options.scriptPath) {
        auto loaded = loadScript(*options.scriptPath);
        if (auto* error = std::get_if<std::string>(&loaded)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 2;
        }
        script = std::move(std::get<Script>(loaded));
    }

    vr::Log log;
    log.addSink(vr::Log::stderrSink());
    vr::SettingsStore settings(log);
    if (!openStore(options, log, settings)) return 1;

    vr::SettablePlatformServices platform;
    platform.memoryMb = options.memoryMb;
    platform.reachable = !options.offline;
    platform.clockStart = options.clock;

    vr::Engine engine(log, settings, platform, options.seed);
    platform.elapsedSeconds = [&engine] { return engine.time().realTime(); };
    if (options.tracePath) {
        std::string error;
        if (!engine.trace().open(*options.tracePath, &error)) {
            std::fprintf(stderr, "vanride: --trace: cannot write '%s': %s\n",
                         options.tracePath->c_str(), error.c_str());
            return 1;
        }
    }

    scenes::registerAll(engine);
    engine.loadScene(scenes::kStartScene);

    // Stops at whichever limit comes first; with none given, after a minute of play.
    const bool noLimit = !options.seconds && !options.frames;
    const vr::Ticks limit = vr::secondsToTicks(noLimit ? kDefaultMaxSeconds : options.seconds.value_or(0));
    std::optional<ScriptPlayer> player;
    if (script) player.emplace(std::move(*script), engine);
    for (std::uint64_t n = 0; !engine.quitRequested(); ++n) {
        if (options.frames && n >= *options.frames) break;
        if ((noLimit || options.seconds) && engine.time().realTicks() >= limit) break;
        if (player) player->beforeFrame();
        engine.frame(options.dt);
    }
    // Every write is already in the database; closing the store checkpoints it.
    return 0;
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
