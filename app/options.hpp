// The command line of `vanride`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/date_time.hpp"
#include "engine/time.hpp"
#include "platform/app_services/dependency_status.hpp"

namespace app {

enum class Command { Run, Settings, Help };

struct Options {
    Command command = Command::Run;
    bool headless = false;
    vr::Ticks dt = vr::kTicksPerSecond / 60;
    std::optional<double> seconds;         // real seconds to simulate
    std::optional<std::uint64_t> frames;   // frames to run
    std::uint64_t seed = 1;
    std::optional<std::filesystem::path> dataDir;
    int memoryMb = 4096;
    /// --memory-mb, --offline or --clock given: a window run simulates the device too.
    bool deviceSet = false;
    bool clockSet = false;
    bool offline = false;
    vr::LocalDateTime clock = *vr::LocalDateTime::fromFields(2026, 1, 1, 12, 0, 0);
    std::optional<std::string> tracePath;
    std::optional<std::string> scriptPath;
    vr::appservices::DependencyStatus analyticsStatus = vr::appservices::DependencyStatus::Available;
    std::optional<std::string> adsConfigPath;
    std::optional<std::string> adsConfigText;  // the JSON a script's header carries
    bool adsOff = false;        // --ads off: no ad facade or ad network manager at all
    bool adsTestPanel = false;  // the ad test panel in the menu (a debug build has it anyway)
    std::optional<int> level;  // 0-based; straight to the gameplay scene, or the pilot's first
    bool autoplay = false;
    bool autoplayWatchIntro = false;
    bool autoplayRewards = false;  // the pilot also claims the daily reward and spins the wheel
    bool report = false;           // print the run's figures at its end
    std::optional<std::string> recordPath;  // write what the player did as a script
    std::optional<std::string> audioCapturePath;  // headless: the mixed sound as a WAV file
    /// --explore N: play N seeded sessions as a careless player, checking invariants.
    std::optional<std::uint64_t> explore;
    std::optional<std::string> exploreDir;  // where a violation's script goes (default: here)
    bool checkInvariants = false;           // headless: stop at the first broken invariant
    // The window.
    bool fullscreen = false;
    int windowWidth = 1280, windowHeight = 720;
    bool windowSet = false;  // --window given: windowed for this run, whatever the options say
    bool vsync = true;
    std::optional<std::string> screenshotPath;
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // one line naming the option, when options is empty
};

/// The ranges of --seconds and --clock.
inline constexpr double kMaxSeconds = 1e9;
extern const vr::LocalDateTime kEarliestClock;
extern const vr::LocalDateTime kLatestClock;

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage();

}  // namespace app
