/*
 * Plays random sessions against the game, checks each for broken invariants and turns a violation
 * into a script that can be run again. explore starts one exploreSession per seed, which runs the
 * game with an ExplorerPlayer deciding the steps and returns them as a SessionScript. If a
 * violation came, explore replays that script, has shrinkSteps drop whole units of steps while the
 * same invariant still breaks, and writes the result to a file. A replay goes through the script's
 * text and the option parser, so text() must carry everything a run depends on. Runs share no data
 * folder: each gets its own ScratchDir.
 */
#include "app/explorer.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <system_error>

#include "app/explorer_player.hpp"
#include "engine/engine.hpp"

namespace app {
namespace {

// A session's pilot stretches and its last handover get the pilot's own limits; this cap only
// stops a session that the pilot never gives up on (real seconds).
constexpr double kSessionCapSeconds = 1200.0;
// What a violation's shrinking may take: replays, and wall seconds (a long session's replay
// takes a second or two).
constexpr int kShrinkTries = 200;
constexpr double kShrinkSeconds = 90.0;
// A long hunt on a broken build finds the same invariant again and again: past this many cut
// down, a session's script is written whole (up to its violation).
constexpr int kShrinksPerInvariant = 3;

/// A folder of its own under the system's temporary folder, removed with the object.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vanride-explore-XXXXXX").string();
        // mkdtemp fills in the X's in place and returns null on failure; path_ then stays empty,
        // which is what ok() reports and what keeps the destructor from removing anything.
        if (char* made = ::mkdtemp(pattern.data())) path_ = made;
    }
    ~ScratchDir() {
        // The error_code form keeps remove_all from throwing file system errors out of a
        // destructor; a folder that cannot be removed is left behind.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder when it went, while the other object still used it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

private:
    std::filesystem::path path_;
};

// Runs a script's text as a command line would. Failures to set up come back as a violation named
// "explorer", a name the checker does not use, so explore cannot take them for a replay of
// something the checker found.
std::optional<Violation> replayText(const std::string& text, const std::function<void(vr::Engine&)>& plant) {
    ScratchDir dir;
    if (!dir.ok()) return Violation{"explorer", 0, "cannot make a temporary folder"};
    const auto file = dir.path() / "session.txt";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the parser opens it.
    std::ofstream(file, std::ios::binary) << text;
    auto parsed = parseWithScript({"--headless", "--script", file.string(), "--data-dir",
                                   (dir.path() / "data").string(), "--check-invariants"});
    if (!parsed.options) return Violation{"explorer", 0, parsed.error};
    std::optional<Violation> found;
    RunHooks hooks;
    hooks.quiet = true;
    hooks.onViolation = [&](const Violation& v) { found = v; };
    if (plant) hooks.beforeFrame = plant;
    runGame(*parsed.options, hooks);
    return found;
}

}  // namespace

std::string SessionScript::text() const {
    std::string out = "# vanride explorer session: replay with  vanride --headless --script THIS-FILE\n";
    for (const auto& line : header) out += line + "\n";
    for (const auto& step : steps) out += formatStep(step) + "\n";
    // The last line fixes the length and step of the run: 600 frames at 60 a second give "0 frames
    // 600 1/60". With frames at 0 the line is left out.
    if (frames > 0)
        out += "0 frames " + std::to_string(frames) + " 1/" + std::to_string(framesPerSecond) + "\n";
    return out;
}

// Runs one session and records it as it goes. The hooks capture locals by reference, which holds
// because runGame returns before any of them is destroyed; the scratch folder likewise outlives
// the run.
SessionResult exploreSession(std::uint64_t seed, const std::function<void(vr::Engine&)>& plant) {
    SessionResult result;
    result.seed = seed;
    ScratchDir dir;
    if (!dir.ok()) {
        result.violation = Violation{"explorer", 0, "cannot make a temporary folder"};
        return result;
    }
    ExplorerPlayer player(seed);
    const SessionSetup& setup = player.setup();

    Options o;
    o.headless = true;
    o.seed = seed;
    o.dataDir = dir.path() / "data";
    o.memoryMb = setup.memoryMb;
    o.offline = setup.offline;
    o.analyticsStatus = setup.analytics;
    o.level = setup.level;
    o.adsConfigText = setup.adsConfig;
    o.checkInvariants = true;
    // One frame in ticks. explore turns a frame number back into ticks with the same division, so
    // the two must stay alike.
    o.dt = vr::kTicksPerSecond / setup.framesPerSecond;
    // At 60 frames a second the cap is 1200 * 60 = 72000 frames.
    o.frames = static_cast<std::uint64_t>(kSessionCapSeconds * setup.framesPerSecond);

    RunHooks hooks;
    hooks.quiet = true;
    hooks.moreSteps = [&](vr::Engine& engine, std::vector<ScriptStep>& out) { player.decide(engine, out); };
    hooks.onViolation = [&](const Violation& v) { result.violation = v; };
    std::uint64_t frames = 0;
    double simulated = 0;
    // Both values are read before a frame runs, so after the run they describe the start of the
    // last frame.
    hooks.beforeFrame = [&](vr::Engine& engine) {
        if (plant) plant(engine);
        frames = engine.time().frameCount();
        simulated = engine.time().realTime();
    };
    runGame(o, hooks);

    result.script.header = setup.header(o);
    result.script.steps = player.steps();
    result.steps = result.script.steps.size();
    // The counter was read before the last frame, hence the + 1: a last reading of 599 means 600
    // frames. A violation's frame number was read after its frame and needs no correction.
    result.frames = result.violation ? result.violation->frame : frames + 1;
    result.simulatedSeconds = simulated;
    result.script.frames = result.frames;
    result.script.framesPerSecond = setup.framesPerSecond;
    return result;
}

std::optional<Violation> replay(const SessionScript& script, const std::function<void(vr::Engine&)>& plant) {
    return replayText(script.text(), plant);
}

// Groups steps so that shrinking cannot take away a release and leave its press held. Units may
// interleave: key down, pointer down, key up, pointer up gives {0, 2} and {1, 3}. Each index lands
// in exactly one unit, and units are ordered by their first step.
std::vector<std::vector<std::size_t>> stepUnits(const std::vector<ScriptStep>& steps) {
    using V = ScriptStep::Verb;
    // Whether `b` ends what `a` began; nullopt when `a` begins nothing.
    auto ends = [](const ScriptStep& a, const ScriptStep& b) -> std::optional<bool> {
        switch (a.verb) {
            case V::Key:
                if (!a.on) return std::nullopt;
                return b.verb == V::Key && b.code == a.code && !b.on;
            case V::Pointer:
                if (a.code != static_cast<int>(ScriptStep::Pointer::Down)) return std::nullopt;
                return b.verb == V::Pointer && b.code == static_cast<int>(ScriptStep::Pointer::Up);
            case V::Background: return b.verb == V::Foreground;
            case V::Control:
                // Controls at zero begin nothing. Otherwise the next Control step ends the hold,
                // whatever its values, and joins this unit.
                if (a.throttle == 0 && a.brake == 0 && a.steer == 0) return std::nullopt;
                return b.verb == V::Control;
            case V::Wheel: return b.verb == V::WheelRelease;
            case V::Network:
            case V::Autopilot:
                // Network begins a unit when switched off, Autopilot when switched on; the
                // opposite switch of the same verb ends it.
                if (a.on == (a.verb == V::Network)) return std::nullopt;
                return b.verb == a.verb && b.on != a.on;
            default: return std::nullopt;
        }
    };
    std::vector<std::vector<std::size_t>> units;
    std::vector<bool> taken(steps.size(), false);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (taken[i]) continue;
        std::vector<std::size_t> unit{i};
        taken[i] = true;
        // Whether the result is empty depends on the first argument alone, so comparing the step
        // with itself asks if it begins anything. That also makes it valid to dereference every
        // later ends(steps[i], ...) in the loop.
        if (ends(steps[i], steps[i])) {
            for (std::size_t j = i + 1; j < steps.size(); ++j) {
                if (taken[j]) continue;
                // Pointer steps between a press and its release belong to the same drag, so they
                // are taken without ending the unit.
                const bool gesture = steps[i].verb == V::Pointer && steps[j].verb == V::Pointer;
                if (!*ends(steps[i], steps[j]) && !gesture) continue;
                unit.push_back(j);
                taken[j] = true;
                if (*ends(steps[i], steps[j])) break;
            }
        }
        units.push_back(std::move(unit));
    }
    return units;
}

// Throughout the search `kept` is the last set that `breaks` accepted, or the full set, so running
// out of budget still returns a set that breaks.
std::vector<ScriptStep> shrinkSteps(std::vector<ScriptStep> steps,
                                    const std::function<bool(const std::vector<ScriptStep>&)>& breaks,
                                    int budget) {
    // Zeller's ddmin over units (a press with its release), by complements: drop one of n
    // chunks at a time; when none can go, cut finer.
    const auto all = stepUnits(steps);
    std::vector<std::size_t> kept(all.size());
    for (std::size_t i = 0; i < kept.size(); ++i) kept[i] = i;
    auto flatten = [&](const std::vector<std::size_t>& units) {
        std::vector<std::size_t> indices;
        for (std::size_t u : units) indices.insert(indices.end(), all[u].begin(), all[u].end());
        // Units can interleave, so {0, 2} and {1, 3} must be sorted back to 0, 1, 2, 3 or the
        // steps would play out of order.
        std::sort(indices.begin(), indices.end());
        std::vector<ScriptStep> out;
        for (std::size_t i : indices) out.push_back(steps[i]);
        return out;
    };
    std::size_t n = 2;
    while (kept.size() >= 2 && budget > 0) {
        // Rounded up, so n chunks cover everything: 5 units with n = 2 give chunks of 3 and 2. The
        // min below clips the short last one.
        const std::size_t chunk = (kept.size() + n - 1) / n;
        bool reduced = false;
        for (std::size_t start = 0; start < kept.size() && budget > 0; start += chunk) {
            std::vector<std::size_t> rest(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(start));
            rest.insert(rest.end(), kept.begin() + static_cast<std::ptrdiff_t>(std::min(start + chunk, kept.size())),
                        kept.end());
            --budget;
            if (breaks(flatten(rest))) {
                kept = std::move(rest);
                // One chunk is gone, so n - 1 keeps the chunk size about the same; below 2 the
                // only chunk would be the whole set.
                n = std::max<std::size_t>(n - 1, 2);
                reduced = true;
                break;
            }
        }
        if (reduced) continue;
        // Chunks of one unit are the finest cut. When none of them can go, no single unit can be
        // dropped and the search is done.
        if (chunk <= 1) break;
        n = std::min(n * 2, kept.size());
    }
    // The loop needs two units, so a violation that comes with no steps at all is tried here.
    if (kept.size() == 1 && budget > 0 && breaks({})) kept.clear();
    return flatten(kept);
}

// Returns 2 when the output folder cannot be used, before any session runs; otherwise 1 or 0 by
// whether violations were found.
int explore(const Options& options, const std::function<void(vr::Engine&)>& plant) {
    const std::uint64_t sessions = options.explore.value_or(1);
    const std::filesystem::path outDir = options.exploreDir.value_or(".");
    std::error_code made;
    std::filesystem::create_directories(outDir, made);
    if (made || !std::filesystem::is_directory(outDir)) {
        std::fprintf(stderr, "vanride: --explore-dir: cannot use '%s'%s%s\n", outDir.string().c_str(),
                     made ? ": " : "", made ? made.message().c_str() : "");
        return 2;
    }
    std::uint64_t steps = 0, violations = 0;
    std::map<std::string, int> shrunk;  // per invariant
    double simulated = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::uint64_t i = 0; i < sessions; ++i) {
        // Seeds run on from the given one: seed 100 with three sessions plays 100, 101 and 102, so
        // a reported session can be played alone by its seed.
        const std::uint64_t seed = options.seed + i;
        SessionResult r = exploreSession(seed, plant);
        steps += r.steps;
        simulated += r.simulatedSeconds;
        if (!r.violation) continue;
        ++violations;
        const Violation found = *r.violation;
        // Cut down to the fewest steps that still break the same invariant; those after its
        // frame never ran.
        SessionScript small = r.script;
        // The violation's frame as script time: frame 120 at 60 a second is two seconds of ticks.
        // A step exactly at that time is kept.
        const vr::Ticks end = static_cast<vr::Ticks>(found.frame) * (vr::kTicksPerSecond / small.framesPerSecond);
        std::erase_if(small.steps, [end](const ScriptStep& s) { return s.at > end; });
        // shrinkSteps requires that its input breaks, so the trimmed script must show the same
        // invariant once before any cutting.
        const bool replays = [&] {
            auto again = replay(small, plant);
            return again && again->invariant == found.invariant;
        }();
        // The count starts at 0 and rises only for violations that replay, so the first three of
        // an invariant are cut down and the fourth is not.
        const bool cut = replays && shrunk[found.invariant]++ < kShrinksPerInvariant;
        const auto shrinkStart = std::chrono::steady_clock::now();
        if (cut)
            small.steps = shrinkSteps(small.steps, [&](const std::vector<ScriptStep>& kept) {
                // Past the time limit every remaining try answers "does not break" without a
                // replay, so the search ends quickly with what it has. A replay already running is
                // not interrupted.
                if (std::chrono::duration<double>(std::chrono::steady_clock::now() - shrinkStart).count() >
                    kShrinkSeconds)
                    return false;
                SessionScript tried = small;
                tried.steps = kept;
                auto again = replay(tried, plant);
                return again && again->invariant == found.invariant;
            }, kShrinkTries);
        // With fewer steps the invariant may break at another frame, so the script's length is set
        // from a last replay.
        if (cut)
            if (auto shown = replay(small, plant)) small.frames = shown->frame;
        const auto file = outDir / ("explore-" + std::to_string(seed) + "-" + found.invariant + ".txt");
        std::ofstream(file, std::ios::binary) << small.text();
        const char* what = !replays ? "does not replay; whole session in"
                           : cut    ? "script"
                                    : "script (not cut down: shown often enough)";
        std::printf("explore: %s broken in session %llu at frame %llu: %s; %s %s (%zu steps)\n",
                    found.invariant.c_str(), static_cast<unsigned long long>(seed),
                    static_cast<unsigned long long>(found.frame), found.detail.c_str(), what,
                    file.string().c_str(), small.steps.size());
        // Shows each violation at once in a long hunt, even when stdout is a pipe and fully
        // buffered.
        std::fflush(stdout);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("explore: %llu sessions, %llu steps, %.0f s simulated in %.1f s, %llu violations\n",
                static_cast<unsigned long long>(sessions), static_cast<unsigned long long>(steps), simulated,
                wall, static_cast<unsigned long long>(violations));
    return violations > 0 ? 1 : 0;
}

}  // namespace app
