/*
 * Turns the argument list into an Options value or one line of error text, and holds the help
 * text. parseOptions walks the arguments once and hands number and frame time texts to small
 * parsers that give nullopt unless the whole text fits; the branch for each option then checks the
 * range and words the complaint. Nothing is kept between calls, and a repeated option with a value
 * overwrites the earlier one, so the order of arguments matters.
 */
#include "app/options.hpp"

#include "desktop/desktop.hpp"

#include <charconv>
#include <cmath>

#include "engine/text_escape.hpp"

namespace app {
namespace {

// Accepts only text that is a number from first to last character: "5x" stops short of the end, ""
// and " 5" fail at the start, and "1e999" is out of range. std::from_chars ignores the locale, so
// the decimal point is a dot everywhere.
std::optional<double> parseNumber(const std::string& text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan". A NaN is neither below nor above a bound, so it would
    // slip past the callers' range checks if it were let through here.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The type sets the range: 3000000000 is refused for a 32-bit int, and "-1" for an unsigned type,
// since from_chars takes a minus sign only for signed ones. Nothing wraps or gets clipped, so
// callers only check their own narrower limits.
template <class Int>
std::optional<Int> parseInteger(const std::string& text) {
    Int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

/// Seconds as a decimal ("0.02") or a fraction ("1/60"), kept exact in ticks.
std::optional<vr::Ticks> parseFrameTime(const std::string& text) {
    // A slash anywhere picks the fraction form. The split is at the first one, so in "1/60/2" the
    // denominator text is "60/2", which parseInteger refuses; an empty side, as in "/60", fails
    // the same way.
    if (auto slash = text.find('/'); slash != std::string::npos) {
        auto num = parseInteger<std::int64_t>(text.substr(0, slash));
        auto den = parseInteger<std::int64_t>(text.substr(slash + 1));
        // Over 1 s is refused anyway; the bounds keep the product in range.
        if (!num || !den || *num <= 0 || *den <= 0 || *num > *den || *num > 1'000'000'000)
            return std::nullopt;
        // Multiplies before dividing: in whole numbers, 1/60 taken first would be 0. The division
        // drops the remainder, so the frame time is less than one tick short of the exact
        // fraction.
        const vr::Ticks ticks = vr::kTicksPerSecond * *num / *den;
        if (ticks <= 0) return std::nullopt;  // under a tick: frames that never advance
        return ticks;
    }
    auto seconds = parseNumber(text);
    if (!seconds || *seconds <= 0 || *seconds > 1) return std::nullopt;
    const vr::Ticks ticks = vr::secondsToTicks(*seconds);
    if (ticks <= 0) return std::nullopt;
    return ticks;
}

}  // namespace

// fromFields gives an optional, dereferenced without a test because the fields are literals that
// form a real date. Both bounds are themselves accepted by --clock, and both are written out again
// in the help and in that option's error message.
const vr::LocalDateTime kEarliestClock = *vr::LocalDateTime::fromFields(1970, 1, 1, 0, 0, 0);
const vr::LocalDateTime kLatestClock = *vr::LocalDateTime::fromFields(9899, 12, 31, 23, 59, 59);

// A raw string, so the backslash forms near its end reach the reader as typed. The defaults shown
// repeat the initial values in Options, such as 1280x720 and 4096 MB, and the ranges repeat the
// checks in parseOptions; nothing ties them together, so a change to one needs the other.
std::string usage() {
    return R"(usage: vanride [options]
       vanride settings [--data-dir DIR]

Runs the game in a window, or headless with --headless.

Options:
  --headless         run without window or audio, as fast as the machine allows
  --fullscreen       the window covers the screen
  --window WxH       window size in pixels (default 1280x720)
  --no-vsync         do not wait for the display's refresh
  --screenshot FILE  write a PNG of the last frame when the run ends (window only)
  --audio-capture FILE
                     mix the run's sound as a player would hear it into a WAV file and
                     print each scene's peak and loudness (headless only)
  --dt SECONDS       frame time of the headless run, decimal or a fraction (default 1/60)
  --seconds N        real seconds to simulate, 0 to 1e9 (default: until the game quits,
                     at most 60)
  --frames N         frames to run
  --seed N           random seed (default 1)
  --data-dir DIR     where progress is kept (default $XDG_DATA_HOME/vanride,
                     or ~/.local/share/vanride)
  --memory-mb N      the device's system memory in MB (default 4096)
  --offline          the network is unreachable
  --clock DATETIME   local start date and time, ISO 8601, from 1970-01-01T00:00:00 to
                     9899-12-31T23:59:59 (default 2026-01-01T12:00:00)
  --trace FILE       write one JSON object per line for every event ('-' for stdout)
  --analytics-status STATUS
                     outcome of the app-services dependency check (default available)
  --ads-config FILE  sandbox ad network behaviour (fill, latency, errors, consent), JSON
  --ads MODE         sandbox (default): the sandbox ad network; off: no advertising at all
  --ads-test-panel   the ad test panel in the main menu (always there in a debug build)
  --autoplay         a built-in pilot plays every mission from the menu on, then quits;
                     exit status 1 if a level could not be finished
  --autoplay-watch-intro
                     the pilot watches the introductions instead of skipping them
  --autoplay-rewards the pilot also claims the daily reward and spins the wheel in the menu
  --level N          start level N (1 to 5) straight from the start scene, past splash and
                     menu; with --autoplay, the pilot's first level
  --script FILE      play a script (a regular file of at most 64 MiB, lines under 1 MiB),
                     one "<real seconds> <verb> <arguments>" a line:
                       press BUTTON          a button, by object or operation name
                       type FIELD TEXT       text into a field, replacing it
                       drive THROTTLE STEER  -1..1 each; a throttle below 0 brakes
                       control T B S         throttle, brake, steer set directly
                       autopilot on|off      the pilot takes the mission, or gives it back
                       network on|off        the device's network
                       quit                  the game quits
                     and what a recording writes: pointer down|move|up X Y, key NAME down|up,
                     pad axis NAME V, pad button NAME down|up, wheel DEG, wheel release,
                     drag DX DY, text "JSON", backspace, submit, background, foreground,
                     ad close|click, consent yes|no, screen W H, frames N DT. Header lines
                     (no time): option --seed 7 (--seed, --clock, --memory-mb, --offline,
                     --analytics-status, --level, --dt, --autoplay...), ads-config {JSON},
                     setting ["key","int|float|string",value], settings none. Options on the
                     command line win over the header's; headless, a script with frames
                     replays those very frames, then the run ends (a window steps its own)
  --record FILE      write everything the player does (and a script's steps) as a script,
                     with the options, stored keys and frame times that shaped the run;
                     --script FILE --headless replays it to the same trace
  --check-invariants headless: after every frame check what must always hold (no dead
                     screen, full-screen ads that end, no banner while driving, coins and
                     unlock keys only as earned, no van moving without its driver and engine,
                     one music and none while paused, no shadows or far view on 2 GB or
                     less, no unexplained error line, the pilot can finish a level it is
                     handed);
                     the first broken one prints one line and the exit status is 1
  --explore N        headless: N sessions from fresh data folders, each a careless,
                     impatient player (presses anywhere, Escape, keys, driving, background,
                     ads, network) mixed with the pilot, seeds --seed to --seed+N-1, every
                     invariant checked; a violation prints one line and writes its session,
                     cut down to the fewest steps that still break it, as a script that
                     --script FILE replays (past three of one invariant, whole); exit
                     status 1 if any
  --explore-dir DIR  where --explore writes those scripts (default: the current folder)
  --report           at the end print frames, real and scaled seconds, speed over the wall
                     clock, frame time median/95th/99th percentile and peak memory
  --help             show this help

  In the window: F3 shows or hides the performance overlay (frame time and its graph,
  frames per second, draw calls, objects, sequences, scene and level); F12 saves a
  screenshot in the data folder.

  vanride settings   prints every stored key as key<TAB>type<TAB>value, sorted by key; it
                     only reads, so it may run beside a game. In keys and values a backslash
                     is written \\, a tab \t, a newline \n, a carriage return \r, and any other
                     control byte, byte of broken UTF-8 or C1 control as \xHH

Exit status: 0 done; 1 the run failed (no usable data folder, a level the pilot could not
finish, ...); 2 a bad option or script; 3 no window could be opened; 4 the data folder is in
use by another game (one game per folder); 5 the trace could not be written whole.
)";
}

// Reads left to right and returns at the first argument it cannot accept, so later mistakes are
// not reported. Switches set their flags and move on; options with a value pass through the table
// of names, then the chain of branches. An empty list gives the defaults: a run in a window.
ParseResult parseOptions(const std::vector<std::string>& args) {
    Options o;
    std::size_t i = 0;
    // The word counts only as the first argument. Anywhere else it is an unknown option, unless it
    // stands as the value of one, as in --data-dir settings.
    if (!args.empty() && args[0] == "settings") {
        o.command = Command::Settings;
        i = 1;
    }
    auto fail = [](std::string text) { return ParseResult{std::nullopt, std::move(text)}; };
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Checked before the settings-only rule, so vanride settings --help shows the help as
        // well. Nothing after it is read, but a mistake before it still wins.
        if (arg == "--help" || arg == "-h") {
            o.command = Command::Help;
            return {o, {}};
        }
        auto takesValue = [&](std::string_view name) { return arg == name; };
        const bool settingsOnly = o.command == Command::Settings;
        if (settingsOnly && arg != "--data-dir")
            return fail("vanride settings: unknown option " + vr::quoteText(arg) + " (only --data-dir)");
        // A switch must end its turn with continue: falling through, its name would miss the table
        // of valued options and be refused as unknown. No switch has an opposite that a later
        // argument could use to undo it.
        if (arg == "--headless") {
            o.headless = true;
            continue;
        }
        if (arg == "--offline") {
            // deviceSet rises together with the value here, for --memory-mb and for --clock. A new
            // option that describes the device has to raise it too, or a window run would not know
            // to simulate it.
            o.offline = o.deviceSet = true;
            continue;
        }
        if (arg == "--fullscreen") {
            o.fullscreen = true;
            continue;
        }
        if (arg == "--no-vsync") {
            o.vsync = false;
            continue;
        }
        if (arg == "--autoplay") {
            o.autoplay = true;
            continue;
        }
        if (arg == "--autoplay-watch-intro") {
            // Implies --autoplay, so this works alone, as --autoplay-rewards does.
            o.autoplay = o.autoplayWatchIntro = true;
            continue;
        }
        if (arg == "--autoplay-rewards") {
            o.autoplay = o.autoplayRewards = true;
            continue;
        }
        if (arg == "--ads-test-panel") {
            o.adsTestPanel = true;
            continue;
        }
        if (arg == "--report") {
            o.report = true;
            continue;
        }
        if (arg == "--check-invariants") {
            o.checkInvariants = true;
            continue;
        }
        // Has to list the same names as the chain of branches below. A branch whose name is absent
        // here is never reached, and a name without a branch would swallow its value and change
        // nothing.
        static const char* const kValued[] = {"--dt",       "--seconds",   "--frames",
                                              "--seed",     "--data-dir",  "--memory-mb",
                                              "--clock",    "--trace",     "--script",
                                              "--analytics-status", "--ads-config", "--ads", "--level",
                                              "--window", "--screenshot", "--record", "--audio-capture",
                                              "--explore", "--explore-dir"};
        bool known = false;
        for (const char* name : kValued) known |= takesValue(name);
        if (!known) return fail("vanride: unknown option " + vr::quoteText(arg) + " (see --help)");
        if (i + 1 >= args.size()) return fail("vanride: " + arg + " needs a value");
        // Takes the next argument whatever it looks like, which lets --trace accept '-' and
        // --seconds -5 get as far as its range check. It also means --seed --offline fails on the
        // seed instead of going offline. arg refers to the option's own element, so it still names
        // the option after i moves on.
        const std::string& value = args[++i];
        auto bad = [&](std::string_view expected) {
            return fail("vanride: " + arg + ": expected " + std::string(expected) + ", got " +
                        vr::quoteText(value));
        };
        if (arg == "--dt") {
            auto dt = parseFrameTime(value);
            if (!dt || *dt > vr::kTicksPerSecond) return bad("seconds in (0, 1] like 0.02 or 1/60");
            o.dt = *dt;
        } else if (arg == "--seconds") {
            auto s = parseNumber(value);
            // The clocks count ticks in 64 bits: past about 1.3e10 s they would wrap.
            if (!s || *s < 0 || *s > kMaxSeconds) return bad("a number of seconds from 0 to 1e9");
            o.seconds = *s;
        } else if (arg == "--frames") {
            // 0 passes here, as it does for --seconds; both fields are optionals, so 0 stays
            // distinct from not given.
            auto n = parseInteger<std::uint64_t>(value);
            if (!n) return bad("a whole number of frames");
            o.frames = *n;
        } else if (arg == "--seed") {
            auto n = parseInteger<std::uint64_t>(value);
            if (!n) return bad("a whole number");
            o.seed = *n;
        } else if (arg == "--data-dir") {
            if (value.empty()) return bad("a folder");
            o.dataDir = std::filesystem::path(value);
        } else if (arg == "--memory-mb") {
            auto n = parseInteger<int>(value);
            if (!n || *n <= 0) return bad("a positive number of megabytes");
            o.memoryMb = *n;
            o.deviceSet = true;
        } else if (arg == "--clock") {
            auto t = vr::LocalDateTime::parseIso(value);
            if (!t) return bad("a local date and time like 2026-12-30T08:00:00");
            // Room after it for a long run and the next day's reward, so no date sticks at
            // the end of the calendar.
            if (*t < kEarliestClock || *t > kLatestClock)
                return bad("a date and time from 1970-01-01T00:00:00 to 9899-12-31T23:59:59");
            o.clock = *t;
            // clockSet is raised by this option alone, which tells a chosen start date from the
            // default that clock holds anyway.
            o.deviceSet = o.clockSet = true;
        } else if (arg == "--analytics-status") {
            auto status = vr::appservices::parseDependencyStatus(value);
            if (!status) return bad("one of " + vr::appservices::dependencyStatusOptions());
            o.analyticsStatus = *status;
        } else if (arg == "--ads-config") {
            if (value.empty()) return bad("a JSON file");
            o.adsConfigPath = value;
        } else if (arg == "--ads") {
            if (value != "off" && value != "sandbox") return bad("off or sandbox");
            // Assigned from the comparison, not just set, so a later --ads sandbox takes back an
            // earlier --ads off.
            o.adsOff = value == "off";
        } else if (arg == "--window") {
            auto size = vr::desktop::parseWindowSize(value);
            if (!size) return bad("a size like 1280x720");
            o.windowWidth = size->first;
            o.windowSet = true;
            o.windowHeight = size->second;
        } else if (arg == "--screenshot") {
            if (value.empty()) return bad("a PNG file name");
            o.screenshotPath = value;
        } else if (arg == "--audio-capture") {
            if (value.empty()) return bad("a WAV file name");
            o.audioCapturePath = value;
        } else if (arg == "--level") {
            auto n = parseInteger<int>(value);
            if (!n || *n < 1 || *n > 5) return bad("a level from 1 to 5");
            // Counted from 1 on the command line, from 0 inside: --level 3 is stored as 2.
            // Recorder::writeHeader adds the 1 again.
            o.level = *n - 1;
        } else if (arg == "--script") {
            if (value.empty()) return bad("a script file");
            o.scriptPath = value;
        } else if (arg == "--record") {
            if (value.empty()) return bad("a file name");
            o.recordPath = value;
        } else if (arg == "--explore") {
            auto n = parseInteger<std::uint64_t>(value);
            // 0 is refused because main tests only whether explore holds a value: a stored 0 would
            // still start exploring.
            if (!n || *n == 0) return bad("a number of sessions >= 1");
            o.explore = *n;
        } else if (arg == "--explore-dir") {
            if (value.empty()) return bad("a folder");
            o.exploreDir = value;
        } else if (arg == "--trace") {
            if (value.empty()) return bad("a file name or '-'");
            o.tracePath = value;
        }
    }
    // Outside settings mode options are judged one by one, not against each other, so --headless
    // with --screenshot comes back just as given.
    return {o, {}};
}

}  // namespace app
