// app::parseOptions on any command line (the input split on NUL or newline): options that hold
// only values the runner can use, or one error line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/options.hpp"
#include "fuzz/check.hpp"

using vr::fuzz::require;

// Turns the input into an argument list, runs parseOptions on it and checks the outcome. Without
// options there must be a printable one-line error that begins with "vanride"; with options the
// error must be empty and each value checked below must lie in its range. The settings command has
// a further rule, checked last, that run options stay at their defaults.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Starts with one empty argument for the loop to fill. Each separator opens another, so
    // "a\n\nb" gives "a", "" and "b", and a trailing newline leaves an empty last argument.
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\0' || c == '\n')
            args.emplace_back();
        else
            args.back().push_back(c);
    }
    // Without this an empty input would be one empty argument, and the empty list would never be
    // tried.
    if (size == 0) args.clear();

    const app::ParseResult result = app::parseOptions(args);
    if (!result.options) {
        vr::fuzz::requireErrorLine(result.error);
        vr::fuzz::requireNoControlBytes(result.error);
        require(result.error.starts_with("vanride"), "the error says who speaks", result.error);
        return 0;
    }
    require(result.error.empty(), "parsed options come without an error", result.error);
    const app::Options& o = *result.options;
    // dt is counted in ticks, so kTicksPerSecond is the one-second upper end.
    require(o.dt > 0 && o.dt <= vr::kTicksPerSecond, "the frame time is in (0, 1] s",
            std::to_string(o.dt));
    require(!o.seconds || (std::isfinite(*o.seconds) && *o.seconds >= 0 &&
                           *o.seconds <= app::kMaxSeconds),
            "seconds are finite, not negative and within what the clocks hold");
    require(o.clock >= app::kEarliestClock && o.clock <= app::kLatestClock,
            "the clock leaves room for a run and the next day");
    require(o.memoryMb > 0, "memory is positive");
    require(!o.level || (*o.level >= 0 && *o.level <= 4), "the level is one of five");
    require(o.windowWidth >= 64 && o.windowWidth <= 16384 && o.windowHeight >= 64 &&
                o.windowHeight <= 16384,
            "the window size is in 64..16384");
    require(!o.dataDir || !o.dataDir->empty(), "a data folder is named");
    // These paths are optional; one that is given may not be empty.
    for (const auto* path :
         {&o.tracePath, &o.scriptPath, &o.adsConfigPath, &o.screenshotPath, &o.recordPath})
        require(!*path || !(*path)->empty(), "a file is named");
    if (o.command == app::Command::Settings) {
        // Default options serve as the yardstick: headless and dt are plain values that cannot be
        // absent, so they are compared with their defaults, while the optionals must be empty.
        app::Options plain;
        plain.command = app::Command::Settings;
        plain.dataDir = o.dataDir;
        require(o.headless == plain.headless && o.dt == plain.dt && !o.seconds && !o.frames &&
                    !o.tracePath && !o.scriptPath && !o.level && !o.autoplay,
                "vanride settings takes only --data-dir");
    }
    return 0;
}
