/*
 * Runs one game from its options, in a window or headless, and returns the process's exit status;
 * a second entry point prints the stored settings. runGame() reads its input files, opens the
 * outputs, locks the data folder, then builds the store, the platform services and the engine on
 * top of each other. Before each frame the script player acts, then the pilot, then the caller's
 * hook; after it the report, the recorder and, headless, the invariant checker take their turn.
 * Once the frames are over, finish() closes the outputs and may replace the status.
 */
#include "app/headless.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/data_dir.hpp"
#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"
#include "engine/text_escape.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/shell/menu_manager.hpp"
#include "game/shell/splaash.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"
#include "platform/ads_sdk/sandbox_config.hpp"
#include "platform/app_services/app_services.hpp"
#include "app/audio_capture.hpp"
#include "app/autoplay.hpp"
#include "app/recorder.hpp"
#include "app/report.hpp"
#include "app/script.hpp"
#include "app/systems.hpp"
#include "desktop/desktop.hpp"
#include "scenes/launch_options.hpp"
#include "scenes/scenes.hpp"

namespace app {
namespace {

constexpr double kDefaultMaxSeconds = 60.0;

// Shared by the game and by printSettings(), so that both open the same store.
constexpr const char* kStoreFile = "settings.db";

/// The ad config as one line of JSON, for a recording's header.
std::optional<std::string> adsConfigLine(const Options& options) {
    // The file wins over the text, and is parsed and dumped again to bring it down to one line. If
    // it does not parse, the text is returned, which may be unset.
    if (options.adsConfigPath) {
        std::ifstream in(*options.adsConfigPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // The false turns exceptions off: bad JSON comes back as a discarded value.
        auto json = nlohmann::json::parse(text.str(), nullptr, false);
        // With the replace handler, bytes that are not valid UTF-8 are substituted; the default
        // handler would throw.
        if (!json.is_discarded()) return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return options.adsConfigText;
}

/// A recording's stored keys go into a fresh data folder; any other is left as it is.
void applyRecordedSettings(const Script& script, vr::SettingsStore& settings, vr::Log& log) {
    // Not the same as an empty list: a recording that began with no keys has the flag set and no
    // entries, and a folder that holds keys is then reported below.
    if (!script.hasSettings) return;
    const auto current = settings.entries();
    if (current.empty()) {
        for (const auto& entry : script.settings) {
            // The value holds one of the three types, so one branch runs and the key keeps its
            // recorded type.
            if (auto* i = std::get_if<std::int32_t>(&entry.value)) settings.setInt(entry.key, *i);
            if (auto* f = std::get_if<float>(&entry.value)) settings.setFloat(entry.key, *f);
            if (auto* t = std::get_if<std::string>(&entry.value)) settings.setString(entry.key, *t);
        }
        return;
    }
    // entries() comes sorted by key; a recording's header need not be.
    auto sorted = script.settings;
    std::sort(sorted.begin(), sorted.end(),
              [](const vr::SettingEntry& a, const vr::SettingEntry& b) { return a.key < b.key; });
    // Given both ends, std::equal compares lengths too, so one extra or missing key already counts
    // as a difference.
    const bool same = std::equal(sorted.begin(), sorted.end(), current.begin(), current.end(),
                                 [](const vr::SettingEntry& a, const vr::SettingEntry& b) {
                                     return a.key == b.key && a.value == b.value;
                                 });
    if (!same)
        log.error(script.name + ": the data folder's stored keys are not those the recording began "
                  "with; it is left as it is, so the replay may go another way (use a fresh --data-dir)");
}

/// The overlay's scene-and-level line.
std::string sceneCaption(vr::Engine& engine) {
    // VanLevels counts from 0 and the caption from 1.
    std::string text = "scene " + engine.activeSceneName();
    if (engine.activeSceneName() == "Van-gameplay")
        text += ", level " + std::to_string(game::Menu_manager::VanLevels(engine) + 1);
    return text;
}

}  // namespace

// Returns 2 for options or input files that cannot be used and 1 for an output or data folder that
// cannot be opened. Locals are destroyed in reverse order, so the engine goes before the recorder,
// the services and the store it refers to; keep that in mind when moving a declaration.
int runGame(const Options& options, const RunHooks& hooks) {
    std::optional<Script> script;
    // Inputs are read before any output is created, so a bad script or ad config ends the run
    // without touching the recording or capture file.
    if (options.scriptPath) {
        auto loaded = loadScript(*options.scriptPath);
        if (auto* error = std::get_if<std::string>(&loaded)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 2;
        }
        script = std::move(std::get<Script>(loaded));
    }

    std::optional<vr::ads::SandboxConfig> adsConfig;
    // The file given by option wins over the config text. Errors in the text are reported under
    // the script's name.
    if (options.adsConfigPath) {
        auto loaded = vr::ads::loadSandboxConfig(*options.adsConfigPath);
        if (auto* error = std::get_if<std::string>(&loaded)) {
            std::fprintf(stderr, "vanride: --ads-config: %s\n", error->c_str());
            return 2;
        }
        adsConfig = std::move(std::get<vr::ads::SandboxConfig>(loaded));
    } else if (options.adsConfigText) {
        auto loaded = vr::ads::parseSandboxConfig(*options.adsConfigText, "ads-config");
        if (auto* error = std::get_if<std::string>(&loaded)) {
            std::fprintf(stderr, "vanride: %s: %s\n", options.scriptPath.value_or("").c_str(), error->c_str());
            return 2;
        }
        adsConfig = std::move(std::get<vr::ads::SandboxConfig>(loaded));
    }

    std::optional<AudioCapture> capture;
    if (options.audioCapturePath) {
        if (!options.headless) {
            std::fprintf(stderr, "vanride: --audio-capture: only a headless run captures (give --headless)\n");
            return 2;
        }
        std::string error;
        if (!capture.emplace(*options.audioCapturePath).open(&error)) {
            std::fprintf(stderr, "vanride: --audio-capture: cannot write '%s': %s\n",
                         options.audioCapturePath->c_str(), error.c_str());
            return 1;
        }
    }

    std::unique_ptr<Recorder> recorder;
    if (options.recordPath) {
        std::error_code ec;
        // The paths are compared as text and then as files, which also catches two spellings of
        // one file. A recording file that does not exist yet makes equivalent() fail; with the
        // error code passed in, that is a plain false and not an exception.
        if (options.scriptPath && (*options.recordPath == *options.scriptPath ||
                                   std::filesystem::equivalent(*options.recordPath, *options.scriptPath, ec))) {
            std::fprintf(stderr, "vanride: --record: '%s' is the --script being played; give another file\n",
                         options.recordPath->c_str());
            return 2;
        }
        std::string error;
        recorder = Recorder::create(*options.recordPath, error);
        if (!recorder) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }

    vr::Log log;
    // Quiet only takes stderr away; the log itself still exists for whatever else listens.
    if (!hooks.quiet) log.addSink(vr::Log::stderrSink());
    auto dataDir = vr::resolveDataDir(options.dataDir, log);
    if (!dataDir) return 1;
    // One game per folder: two would each read-add-write the same keys and lose coins.
    vr::DataDirLock dataLock;
    std::string lockError;
    switch (dataLock.lock(*dataDir, lockError)) {
        case vr::DataDirLock::Result::InUse:
            log.error("vanride: the data folder " + vr::quoteText(dataDir->string(), 4096) +
                      " is in use by another game; close that one first (or give another --data-dir)");
            // A status of its own, so that a caller can tell a busy folder from other failures.
            return kExitDataDirInUse;
        case vr::DataDirLock::Result::Failed:
            log.error("vanride: cannot lock the data folder " + vr::quoteText(dataDir->string(), 4096) +
                      " (" + lockError + "); playing on, but a second game on it could lose progress");
            break;
        case vr::DataDirLock::Result::Locked:
            break;
    }
    // Declared after the lock, so the store is closed before the lock object goes.
    vr::SettingsStore settings(log);
    settings.open(*dataDir / kStoreFile);
    // Before the recorder writes its header and before the engine is built, so both start from the
    // recorded keys.
    if (script) applyRecordedSettings(*script, settings, log);

    // Headless runs simulate a device; a window runs on this machine unless told otherwise.
    vr::SettablePlatformServices simulated;
    // Filled in even if the run ends up on the real machine; which of the two services the engine
    // gets is decided below.
    simulated.memoryMb = options.memoryMb;
    simulated.reachable = !options.offline;
    simulated.clockStart = options.headless || options.clockSet ? options.clock
                                                                 : vr::LocalDateTime::fromSystemClock();
    vr::SystemPlatformServices system(log);
    // A recorded window run simulates this machine as it was at the start, so that it replays.
    const bool simulate = options.headless || options.deviceSet || recorder;
    // Read once: later changes to the machine's network do not reach a recorded run.
    if (recorder && !options.headless && !options.deviceSet) {
        simulated.memoryMb = system.systemMemoryMb();
        simulated.reachable = system.networkReachable();
    }
    vr::PlatformServices& platform = simulate ? static_cast<vr::PlatformServices&>(simulated) : system;
    if (recorder) {
        const auto adsLine = adsConfigLine(options);
        // Written before the engine exists, so the entries are those the run starts from and not
        // ones it has changed.
        recorder->writeHeader(options, {simulated.memoryMb, simulated.reachable, simulated.clockStart},
                              settings.entries(), adsLine ? &*adsLine : nullptr);
    }

    vr::Engine engine(log, settings, platform, options.seed);
    registerSystems(engine);
    // The simulated clock follows the engine's time and not the machine's, so a headless run that
    // goes faster than real time still reads matching times. The engine is captured by reference;
    // it is declared later and so goes first.
    simulated.elapsedSeconds = [&engine] { return engine.time().realTime(); };
    if (recorder) recorder->attach(engine);
    if (options.tracePath) {
        std::string error;
        if (!engine.trace().open(*options.tracePath, &error)) {
            std::fprintf(stderr, "vanride: --trace: cannot write '%s': %s\n",
                         options.tracePath->c_str(), error.c_str());
            return 1;
        }
    }

    // Made before the scenes, so that it sees every line and the stored balance they start from.
    std::optional<InvariantChecker> checker;
    // A window run builds no checker, so the option has no effect there. The flag tells the
    // checker that analytics was made unavailable on purpose.
    if (options.checkInvariants && options.headless)
        checker.emplace(engine, RunFaults{options.analyticsStatus != vr::appservices::DependencyStatus::Available});

    auto& services = engine.world<vr::appservices::AppServicesSandbox>();
    // The services and the ad sandbox get their settings before the first scene is loaded, so that
    // it starts under them.
    services.setDependencyOutcome(options.analyticsStatus);
    services.openEventLog(*dataDir);
    if (adsConfig) engine.world<vr::ads::AdsSandbox>().configure(std::move(*adsConfig));

    auto& launch = engine.world<scenes::LaunchOptions>();
    launch.ads = !options.adsOff;
    // Only ever switches the panel on: one already enabled in the launch options stays so.
    launch.adTestPanel = launch.adTestPanel || options.adsTestPanel;
    scenes::registerAll(engine);
    engine.loadScene(scenes::kStartScene);
    if (hooks.onStart) hooks.onStart(engine);

    // Stops at whichever limit comes first; with none given, after a minute of play (the pilot
    // keeps its own limits and quits when it is done).
    const bool recordedFrames = script && !script->frames.empty();
    const bool noLimit = !options.seconds && !options.frames && !options.autoplay && !recordedFrames;
    // Zero when something else limits the run. That does no harm, as the loop looks at this limit
    // only with noLimit or a given number of seconds: with --frames 100 alone it is never
    // compared.
    const vr::Ticks limit = vr::secondsToTicks(noLimit ? kDefaultMaxSeconds : options.seconds.value_or(0));
    std::optional<AutoPilot> pilot;
    auto startPilot = [&](int level) {
        AutoPilotOptions pilotOptions{level, options.autoplayWatchIntro, hooks.quiet ? nullptr : &std::cout};
        pilotOptions.collectRewards = options.autoplayRewards;
        pilot.emplace(engine, pilotOptions);
    };
    if (options.autoplay) startPilot(options.level.value_or(0));
    std::optional<ScriptPlayer> player;
    // Steps made by the hook need a player to perform them, so a run without a script gets an
    // empty one.
    if (!script && hooks.moreSteps) script.emplace().name = "explorer";
    if (script) {
        // Switching on while a pilot runs changes nothing; a new one starts at the level now
        // selected. Switching off lets go of the controls before the pilot is destroyed, since
        // nothing would release them afterwards. With the pilot gone, its exit status no longer
        // counts for the run.
        player.emplace(std::move(*script), engine, [&](bool on) {
            if (on) {
                if (!pilot) startPilot(game::Menu_manager::VanLevels(engine));
            } else if (pilot) {
                pilot->releaseControls();
                pilot.reset();
            }
        });
        // Only the simulated services change; on the machine's own network the step is logged and
        // has no further effect.
        player->onNetwork([&, simulate](bool on) {
            if (!simulate) log.error("network on/off: this run uses the machine's own network (give --offline or --memory-mb to simulate one)");
            simulated.reachable = on;
        });
        if (recorder) player->onStep([&](const ScriptStep& step) { recorder->step(step); });
    }
    std::optional<RunReport> report;
    if (options.report) report.emplace();
    vr::Ticks lastReal = 0;
    auto afterFrame = [&](double frameSeconds) {
        if (report) report->addFrame(frameSeconds);
        // Records how far the engine's real time moved over the frame, not how long the frame took
        // to compute: from 300 to 316 ticks is a frame of 16.
        if (recorder) recorder->frameDone(engine.time().realTicks() - lastReal);
        lastReal = engine.time().realTicks();
    };
    // Every way out after the frames passes through here, as this is where the recording and the
    // capture are completed. A write failure replaces the status it was given, and a capture
    // failure comes after a trace failure and overrides it.
    auto finish = [&](int status) {
        // Every line is flushed as it is written, so a failure has shown by now.
        if (const std::string error = engine.trace().writeError(); !error.empty()) {
            log.error("vanride: --trace: writing " + vr::quoteText(*options.tracePath, 4096) +
                      " failed (" + error + "); the trace is incomplete");
            status = kExitTraceIncomplete;
        }
        if (recorder) {
            // Noted only if the game asked to quit, so a run stopped by a time or frame limit
            // records no quit.
            if (engine.quitRequested()) recorder->quit();
            recorder->finish();
        }
        if (capture) {
            std::string error;
            if (!capture->finish(&error)) {
                log.error("vanride: --audio-capture: writing " +
                          vr::quoteText(*options.audioCapturePath, 4096) + " failed (" + error + ")");
                status = 1;
            }
            if (!hooks.quiet)
                for (const std::string& line : capture->summary()) std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        }
        if (report) {
            auto figures = report->figures(engine.time().realTime(), engine.time().time());
            std::fputs(RunReport::format(figures, options.headless ? "headless" : "window").c_str(), stdout);
            std::fflush(stdout);
        }
        return status;
    };
    // Kept outside the frame function so that its storage is reused; it is cleared before each
    // call of the hook.
    std::vector<ScriptStep> madeSteps;
    bool broken = false;
    // After a headless frame: false ends the run at a broken invariant.
    auto checked = [&] {
        if (!checker) return true;
        // The checker is told when the pilot has already failed, that is, has a nonzero exit
        // status.
        auto violation = checker->afterFrame(pilot && pilot->exitStatus() != 0);
        if (!violation) return true;
        broken = true;
        if (hooks.onViolation) {
            hooks.onViolation(*violation);
        } else {
            std::fprintf(stderr, "vanride: invariant %s broken at frame %llu (seed %llu): %s\n",
                         violation->invariant.c_str(), static_cast<unsigned long long>(violation->frame),
                         static_cast<unsigned long long>(options.seed), violation->detail.c_str());
        }
        return false;
    };
    auto beforeFrame = [&] {
        // The start scene has brought the services up and asked for the splash: go to the level.
        if (options.level && !options.autoplay && engine.time().frameCount() == 1) {
            // Before the second frame only, since the frame count is 1 just once. With autoplay
            // this is skipped, because the pilot was given the level itself.
            game::pickQualityForDevice(engine);  // the splash it skips would have
            game::Menu_manager::VanLevels(engine) = *options.level;
            engine.loadScene("Van-gameplay");
        }
        if (player && hooks.moreSteps) {
            madeSteps.clear();
            hooks.moreSteps(engine, madeSteps);
            // Performed at once, before the scripted steps and before the pilot's turn.
            for (const ScriptStep& step : madeSteps) player->perform(step);
        }
        if (player) player->beforeFrame();
        // After the player, so an Autopilot step counts within the same frame: a pilot just
        // switched on acts now, and one switched off no longer does.
        if (pilot) pilot->beforeFrame();
        if (hooks.beforeFrame) hooks.beforeFrame(engine);
    };

    if (!options.headless) {
        vr::desktop::DesktopOptions window;
        window.width = options.windowWidth;
        window.height = options.windowHeight;
        window.fullscreen = options.fullscreen;
        window.windowed = options.windowSet;
        window.vsync = options.vsync;
        window.frames = options.frames;
        // Passed on as given: the default of one minute applies to the headless loop and not to a
        // window.
        window.seconds = options.seconds;
        window.dataDir = *dataDir;
        if (options.screenshotPath) window.screenshot = std::filesystem::path(*options.screenshotPath);
        // Only lent: the recorder stays owned here and is finished after the window has closed.
        window.recorder = recorder.get();
        window.perfCaption = [&engine] { return sceneCaption(engine); };
        int status = vr::desktop::runDesktop(
            window, engine, [&](vr::desktop::Desktop&) { beforeFrame(); },
            [&](vr::desktop::Desktop& desktop) { afterFrame(desktop.frameTimes().update); });
        settings.flush();
        // A failure of the window comes before the pilot's result.
        if (status != vr::desktop::kExitOk) return finish(status);
        return finish(pilot ? pilot->exitStatus() : 0);
    }

    // Limits are tested before each frame, so --frames 3 runs n = 0, 1 and 2, and --frames 0 runs
    // none.
    for (std::uint64_t n = 0; !engine.quitRequested(); ++n) {
        if (options.frames && n >= *options.frames) break;
        if ((noLimit || options.seconds) && engine.time().realTicks() >= limit) break;
        vr::Ticks dt = options.dt;
        // A recording brings its own frame lengths, which replace the fixed step; the run ends
        // when they are used up.
        if (recordedFrames) {
            auto next = player->nextFrame();
            if (!next) {
                player->beforeFrame();  // what came after the last frame (the window closing)
                break;
            }
            dt = *next;
        }
        beforeFrame();
        // The measured time covers the engine's frame and the audio capture, but not the steps and
        // the pilot before it.
        const auto start = std::chrono::steady_clock::now();
        engine.frame(dt);
        if (capture) capture->frame(engine, dt);
        afterFrame(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Comes after afterFrame(), so the frame that broke the invariant is already in the
        // recording and the report.
        if (!checked()) break;
    }
    // Every write is already in the database; closing the store checkpoints it.
    if (broken) return finish(1);
    // Without a pilot the run counts as a success. A broken invariant has returned above, so a
    // pilot that did well cannot hide it.
    return finish(pilot ? pilot->exitStatus() : 0);
}

// Prints one entry per line as key, type and value, separated by tabs. The log goes to stderr, so
// stdout carries nothing but entries.
int printSettings(const Options& options) {
    vr::Log log;
    log.addSink(vr::Log::stderrSink());
    auto dataDir = vr::resolveDataDir(options.dataDir, log);
    if (!dataDir) return 1;
    // Read only and unlocked: it may run beside a game, and changes nothing.
    vr::SettingsStore settings(log);
    // A store that cannot be opened gives status 1 and no output; an empty one prints nothing and
    // gives 0.
    if (!settings.openReadOnly(*dataDir / kStoreFile)) return 1;
    for (const auto& entry : settings.entries()) {
        std::printf("%s\t%s\t%s\n", vr::escapeText(entry.key).c_str(),
                    std::string(vr::settingTypeName(entry.type())).c_str(),
                    vr::escapeText(vr::formatSettingValue(entry.value)).c_str());
    }
    return 0;
}

}  // namespace app
