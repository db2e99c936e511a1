// Whole games under one ad-network or device fault each: every cell plays all five missions
// headless with the pilot, and shows its screens with the same timing as the same device with
// ads off.
//
// Ads off: the network answers every load with "No fill", so no banner or full-screen ad ever
// reaches the screen while the game's ad code makes all its usual calls. (A failed
// initialisation is no such baseline: the slots still load and show.) The baseline shares the
// cell's device options (memory, network, dependency check), which change screens of their own.
//
// Screen timing: every activation change under the game's canvases, and every scene load, is
// timed from the latest player action or arrival before it (a click, a zone marker hidden, a
// scene load). The pilot waits while a full-screen ad is up, which moves its next action and so
// every absolute time after it; the intervals that the game's own sequences fix stay put.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.hpp"
#include "engine/engine.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/ads/ads_controller.hpp"
#include "platform/ads_sdk/ads_sandbox.hpp"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr double kFrameSeconds = 1.0 / 60;            // the runner's default step
constexpr double kTolerance = kFrameSeconds + 0.001;  // s; the trace writes milliseconds
constexpr double kPlayerClosesAfter = 3.0;            // real seconds an ad stays up unclosed
// Frames the game may take to hear that an ad went up, failed to open or was closed.
constexpr int kHearingFrames = 3;

// Error lines the game's ad code writes by design, matched exactly. Only these may appear.
const std::set<std::string> kAdErrorLines = {
    "No Ad Network is available",
    "Remote config integration has to be imported to read its JSON data",
};

/// One network behaviour for all five formats; the published test identifiers follow it too.
std::string network(const std::string& behaviour, const std::string& extra = "") {
    std::string formats;
    for (const char* f :
         {"banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open"})
        formats += std::string(formats.empty() ? "" : ", ") + "\"" + f + "\": " + behaviour;
    return R"({"testIdsAlwaysFill": false, )" + extra + R"("formats": {)" + formats + "}}";
}

const std::string kAdsOff = network(R"({"fill": "error"})");

/// An ad trace line that must (or must not) be there: "key=value" pairs separated by ';'.
using Match = std::string;

struct Cell {
    std::string name;
    std::string ads = "{}";  // the sandbox's config file
    /// Device options; the ads-off baseline runs with them too.
    std::function<void(app::Options&)> device = [](app::Options&) {};
    bool flapAppState = false;                  // background and foreground in turn, every frame
    bool playerClosesAds = false;               // close an ad that has been up kPlayerClosesAfter
    std::vector<std::string> expectedErrors{};  // this fault's own error lines; each must appear
    std::vector<Match> mustSee{}, mustNotSee{};
    /// Scene loads must happen while a full-screen load is pending and while an ad is up.
    bool sceneChangesUnderAds = false;
};

void PrintTo(const Cell& c, std::ostream* os) {
    *os << c.name;
}

struct GameRun {
    int status = -1;
    std::string out;  // the pilot's milestones
    std::vector<json> trace;
    int playerCloses = 0;
    double wallSeconds = 0;
    fs::path dir;  // data, config and trace; kept when the cell fails
    /// Moments the ad manager's busy flags or the facade's backdrop disagreed with the screen
    /// for longer than kHearingFrames.
    std::vector<std::string> outOfStep;
};

/// Whether the game's idea of a full-screen ad (the manager busy, the backdrop up) matches the
/// screen; called before each frame.
void checkInStep(vr::Engine& engine, int& frames, GameRun& run) {
    const auto* facade = game::AdsController::Instance.get();
    const auto* manager = facade ? facade->_admobManager.get() : nullptr;
    if (!manager) return;
    const bool up = engine.world<vr::ads::AdsSandbox>().fullScreenAdUp();
    const bool busy = manager->isShowingInterstitial || manager->isShowingRewarded ||
                      manager->isShowingRewardedInterstitial || manager->isShowingAppopen;
    const auto* backdrop = facade->BlackBackgroundImage.get();
    const bool dark = backdrop && backdrop->activeSelf();
    if (busy == up && dark == up) {
        frames = 0;
    } else if (++frames == kHearingFrames + 1 && run.outOfStep.size() < 5) {
        run.outOfStep.push_back("at " + std::to_string(engine.time().realTime()) + " s: ad up " +
                                (up ? "yes" : "no") + ", manager busy " + (busy ? "yes" : "no") +
                                ", backdrop " + (dark ? "on" : "off"));
    }
}

/// Puts std::cout back however the run ends.
struct CaptureCout {
    explicit CaptureCout(std::ostream& to) : old(std::cout.rdbuf(to.rdbuf())) {}
    ~CaptureCout() { std::cout.rdbuf(old); }
    std::streambuf* old;
};

GameRun play(const Cell& cell, bool adsOff) {
    const fs::path dir = fs::path(testing::TempDir()) / "fault_matrix" /
                         (cell.name + (adsOff ? "_adsoff_" : "_") + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::ofstream(dir / "ads.json") << (adsOff ? kAdsOff : cell.ads);

    app::Options options;
    options.headless = true;
    options.autoplay = true;
    options.dataDir = dir / "data";
    options.tracePath = (dir / "trace.jsonl").string();
    options.adsConfigPath = (dir / "ads.json").string();
    cell.device(options);

    GameRun run;
    run.dir = dir;
    bool background = false;
    std::optional<double> upSince;
    int outOfStepFrames = 0;
    app::RunHooks hooks;
    hooks.beforeFrame = [&](vr::Engine& engine) {
        checkInStep(engine, outOfStepFrames, run);
        if (adsOff) return;
        auto& ads = engine.world<vr::ads::AdsSandbox>();
        if (cell.flapAppState) {
            background = !background;
            ads.setAppState(background ? vr::ads::AppState::Background
                                       : vr::ads::AppState::Foreground);
        }
        if (!cell.playerClosesAds) return;
        const double now = engine.time().realTime();
        if (!ads.fullScreenAdUp()) {
            upSince.reset();
        } else if (!upSince) {
            upSince = now;
        } else if (now - *upSince >= kPlayerClosesAfter) {
            ads.closeFullScreenAd();
            ++run.playerCloses;
            upSince.reset();
        }
    };

    std::ostringstream out;
    const auto start = std::chrono::steady_clock::now();
    {
        CaptureCout capture(out);
        run.status = app::runGame(options, hooks);
    }
    run.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.out = out.str();
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) run.trace.push_back(json::parse(line));
    return run;
}

// Screen timing ---------------------------------------------------------------------------------

struct Screen {
    std::string what;    // "homepnl on", "scene Van-gameplay"
    std::string after;   // the action or arrival it is timed from
    double seconds = 0;  // scaled
};

std::string levelName(std::size_t segment) {
    return segment == 0 ? "start and menu" : "level " + std::to_string(segment - 1);
}

/// The screens by level: segment 0 up to the first level, then one per level played.
std::vector<std::vector<Screen>> screens(const std::vector<json>& trace) {
    std::vector<std::vector<Screen>> segments(1);
    std::string after = "start";
    double anchor = 0;
    for (const json& e : trace) {
        const std::string ev = e.value("ev", "");
        const double t = e.value("t", 0.0);
        if (ev == "scene") {
            const std::string name = e.value("name", "");
            if (name == "Van-gameplay") segments.emplace_back();
            segments.back().push_back({"scene " + name, after, t - anchor});
            after = "scene " + name;
            anchor = t;
        } else if (ev == "click") {
            after = "click " + e.value("obj", "");
            anchor = t;
        } else if (ev == "active") {
            const std::string obj = e.value("obj", "");
            const std::string path = e.value("path", "");
            const bool on = e.value("value", false);
            const std::string root = path.substr(0, path.find('/'));
            if (!on && obj.size() > 7 && obj.ends_with("_marker")) {
                after = "arrival " + obj;
                anchor = t;
            } else if (root.ends_with("Canvas")) {
                segments.back().push_back({obj + (on ? " on" : " off"), after, t - anchor});
            }
        }
    }
    return segments;
}

std::string describe(const std::vector<Screen>& s, std::size_t i) {
    if (i >= s.size()) return "(nothing)";
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", s[i].seconds);
    return s[i].what + " " + seconds + " s after " + s[i].after;
}

/// Empty when the cell's screens match the baseline's level by level; else what differs.
std::string compareScreens(const std::vector<json>& baseline, const std::vector<json>& cell) {
    const auto want = screens(baseline), got = screens(cell);
    std::string report;
    if (want.size() != got.size())
        report += "segments: " + std::to_string(got.size()) + " played, " +
                  std::to_string(want.size()) + " with ads off\n";
    for (std::size_t s = 0; s < std::min(want.size(), got.size()); ++s) {
        const auto& w = want[s];
        const auto& g = got[s];
        for (std::size_t i = 0; i < std::max(w.size(), g.size()); ++i) {
            const bool same = i < w.size() && i < g.size() && w[i].what == g[i].what &&
                              w[i].after == g[i].after &&
                              std::abs(w[i].seconds - g[i].seconds) <= kTolerance;
            if (same) continue;
            report += levelName(s) + ", screen change " + std::to_string(i) + ": " +
                      describe(g, i) + "; with ads off: " + describe(w, i) + "\n";
            break;  // the rest of the level follows from it
        }
    }
    return report;
}

// The ad trace ----------------------------------------------------------------------------------

bool matches(const json& line, const Match& match) {
    std::stringstream pairs(match);
    for (std::string pair; std::getline(pairs, pair, ';');) {
        const auto eq = pair.find('=');
        const std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
        if (!line.contains(key)) return false;
        const json& v = line[key];
        if ((v.is_string() ? v.get<std::string>() : v.dump()) != value) return false;
    }
    return true;
}

bool anyAdLine(const std::vector<json>& trace, const Match& match) {
    return std::any_of(trace.begin(), trace.end(), [&](const json& e) {
        return e.value("ev", "") == "ad" && matches(e, match);
    });
}

struct AdFigures {
    std::map<std::string, int> ops;
    int scenesWhileLoading = 0;  // scene loads with a full-screen load not yet answered
    int scenesWhileUp = 0;       // scene loads with a full-screen ad on screen
};

AdFigures adFigures(const std::vector<json>& trace) {
    AdFigures f;
    int loading = 0;
    std::set<std::string> up;
    for (const json& e : trace) {
        const std::string ev = e.value("ev", "");
        if (ev == "scene") {
            f.scenesWhileLoading += loading > 0;
            f.scenesWhileUp += !up.empty();
        }
        if (ev != "ad") continue;
        const std::string op = e.value("op", ""), format = e.value("format", "");
        ++f.ops[op];
        if (format.empty() || format == "banner") continue;
        const std::string ad = format + "/" + e.value("slot", "") + "/" + e.value("id", "");
        if (op == "load") ++loading;
        if (op == "loaded" || op == "load_failed") --loading;
        if (op == "opened") up.insert(ad);
        if (op == "closed" || op == "destroy") up.erase(ad);
    }
    return f;
}

// The matrix ------------------------------------------------------------------------------------

class FaultMatrix : public testing::TestWithParam<Cell> {};

TEST_P(FaultMatrix, PlaysEveryMissionWithTheScreenTimingOfAdsOff) {
    const Cell& cell = GetParam();
    const GameRun baseline = play(cell, true);
    ASSERT_EQ(baseline.status, 0) << "ads off:\n" << baseline.out;
    const GameRun run = play(cell, false);
    const auto levels = screens(baseline.trace);
    ASSERT_EQ(levels.size(), 6u);  // start and menu, then the five levels
    for (const auto& level : levels) EXPECT_GT(level.size(), 10u);

    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("5 of 5 levels completed"), std::string::npos) << run.out;
    const std::string differences = compareScreens(baseline.trace, run.trace);
    EXPECT_TRUE(differences.empty()) << differences;
    for (const auto& moment : run.outOfStep)
        ADD_FAILURE() << "the game lost track of an ad " << moment;

    // Both runs: the baseline shares the device, and with it the device's own error lines.
    for (const GameRun* r : {&baseline, &run}) {
        std::set<std::string> seen;
        for (const json& e : r->trace) {
            if (e.value("ev", "") != "log") continue;
            const std::string text = e.value("text", "");
            EXPECT_EQ(text.find("absent reference"), std::string::npos) << text;
            if (e.value("level", "") != "error") continue;
            seen.insert(text);
            const bool expected = kAdErrorLines.contains(text) ||
                                  std::find(cell.expectedErrors.begin(), cell.expectedErrors.end(),
                                            text) != cell.expectedErrors.end();
            EXPECT_TRUE(expected) << "error line: " << text;
        }
        for (const auto& line : cell.expectedErrors)
            EXPECT_TRUE(seen.contains(line)) << "missing error line: " << line;
    }

    // The fault was met: the network did what the cell says.
    for (const Match& m : cell.mustSee) EXPECT_TRUE(anyAdLine(run.trace, m)) << "no ad line " << m;
    for (const Match& m : cell.mustNotSee) EXPECT_FALSE(anyAdLine(run.trace, m)) << "ad line " << m;
    const AdFigures figures = adFigures(run.trace);
    if (cell.sceneChangesUnderAds) {
        EXPECT_GT(figures.scenesWhileLoading, 0);
        EXPECT_GT(figures.scenesWhileUp, 0);
    }
    if (cell.playerClosesAds) {
        EXPECT_GT(run.playerCloses, 0);
    }

    auto count = [&](const char* op) {
        auto it = figures.ops.find(op);
        return it == figures.ops.end() ? 0 : it->second;
    };
    std::cout << "[ cell     ] " << cell.name << ": loads " << count("load") << ", filled "
              << count("loaded") << ", failed " << count("load_failed") << ", opened "
              << count("opened") << ", failed to open " << count("failed_to_open")
              << ", closed by the player " << run.playerCloses << "; scene loads while loading "
              << figures.scenesWhileLoading << ", while an ad is up " << figures.scenesWhileUp
              << "; " << baseline.wallSeconds << " s + " << run.wallSeconds << " s\n";
    if (HasFailure()) {
        std::cout << "[ kept     ] " << run.dir.string() << "\n";
    } else {
        fs::remove_all(baseline.dir);
        fs::remove_all(run.dir);
    }
}

std::vector<Cell> cells() {
    const char* kOpened = "op=opened";
    const char* kLoaded = "op=loaded";
    const char* kLoadFailed = "op=load_failed";
    const char* kInitialize = "op=initialize";
    std::vector<Cell> c;
    c.push_back({.name = "AdsOff",
                 .ads = kAdsOff,
                 .mustSee = {kLoadFailed},
                 .mustNotSee = {kLoaded, "op=show"}});
    c.push_back({.name = "SandboxDefaults", .mustSee = {kOpened}});

    c.push_back({.name = "Fill0",
                 .ads = network(R"({"fillRate": 0})"),
                 .mustSee = {kLoadFailed},
                 .mustNotSee = {kLoaded}});
    c.push_back({.name = "Fill50",
                 .ads = network(R"({"fillRate": 0.5})"),
                 .mustSee = {kLoaded, kLoadFailed, kOpened}});
    c.push_back({.name = "Fill100",
                 .ads = network(R"({"fillRate": 1})"),
                 .mustSee = {kOpened},
                 .mustNotSee = {kLoadFailed}});

    c.push_back({.name = "Latency0", .ads = network(R"({"latency": 0})"), .mustSee = {kOpened}});
    c.push_back({.name = "Latency4", .ads = network(R"({"latency": 4})"), .mustSee = {kOpened}});
    c.push_back({.name = "Latency10",
                 .ads = network(R"({"latency": 10})"),
                 .mustSee = {kOpened},
                 .sceneChangesUnderAds = true});

    c.push_back({.name = "LoadErrors",
                 .ads = network(R"({"fill": "error", "loadError": {"code": 0,
                                    "message": "Internal error."}})"),
                 .mustSee = {"op=load_failed;error=Internal error."},
                 .mustNotSee = {kLoaded}});
    c.push_back({.name = "LoadsBringNeither",
                 .ads = network(R"({"fill": "none"})"),
                 .mustSee = {kLoadFailed},
                 .mustNotSee = {kLoaded}});
    // A day of latency: no load ever calls back within the run, neither ad nor error.
    c.push_back({.name = "LoadsNeverAnswer",
                 .ads = network(R"({"latency": 86400})"),
                 .mustSee = {"op=load"},
                 .mustNotSee = {kLoaded, kLoadFailed}});
    c.push_back({.name = "OpenErrors",
                 .ads = network(R"({"openError": {"code": 0, "message": "Ad failed to render."}})"),
                 .mustSee = {"op=failed_to_open;error=Ad failed to render."},
                 .mustNotSee = {kOpened}});
    c.push_back({.name = "AdsNeverCloseByThemselves",
                 .ads = network(R"({"fill": "ad"})", R"("fullScreenSeconds": 0, )"),
                 .playerClosesAds = true,
                 .mustSee = {kOpened, "op=closed"}});

    c.push_back(
        {.name = "ConsentRequiredAndGiven",
         .ads = R"({"consent": {"status": "unknown", "required": true, "form": "consent"}})",
         .mustSee = {"op=consent_form;state=consent", kInitialize, kOpened}});
    c.push_back(
        {.name = "ConsentFormDismissed",
         .ads = R"({"consent": {"status": "unknown", "required": true, "form": "dismiss"}})",
         .mustSee = {"op=consent_form;state=dismiss"},
         .mustNotSee = {kInitialize}});
    c.push_back({.name = "ConsentError",
                 .ads = R"({"consent": {"status": "required", "error": "Form unavailable."}})",
                 .mustSee = {"op=consent_result;error=Form unavailable."},
                 .mustNotSee = {kInitialize}});
    c.push_back({.name = "InitialisationFails",
                 .ads = R"({"init": {"status": false}})",
                 .mustSee = {"op=initialized;status=none", kOpened}});

    c.push_back(
        {.name = "DependencyCheckFails",
         .device =
             [](app::Options& o) {
                 o.analyticsStatus = vr::appservices::DependencyStatus::UnavailableMissing;
             },
         .expectedErrors = {"Could not resolve all Firebase dependencies: UnavailableMissing"},
         .mustSee = {kOpened}});
    c.push_back({.name = "NetworkOff",
                 .device = [](app::Options& o) { o.offline = true; },
                 .mustSee = {"op=load_failed;error=The network is unreachable."},
                 .mustNotSee = {kLoaded}});
    c.push_back({.name = "AppStateFlapsEveryFrame",
                 .flapAppState = true,
                 .mustSee = {"op=app_state;state=Background", kOpened}});
    c.push_back({.name = "Memory512MB",
                 .device = [](app::Options& o) { o.memoryMb = 512; },
                 .mustSee = {kOpened}});
    c.push_back({.name = "Memory16GB",
                 .device = [](app::Options& o) { o.memoryMb = 16384; },
                 .mustSee = {kOpened}});
    c.push_back({.name = "ConsentFormNeverAnswered",
                 .ads = R"({"consent": {"status": "unknown", "required": true, "formSeconds": 0}})",
                 .mustSee = {"op=consent_form;state=up"},
                 .mustNotSee = {kInitialize}});
    // Every fault above that leaves the ads something to do, each format with its own. Network
    // off and the consent faults stop all loading, and failed opens would leave nothing up for
    // the player to close (a plain run shows only interstitials; the app-open ads fail to open
    // anyway, the app being in the background every other frame), so those stay cells of their
    // own.
    c.push_back(
        {.name = "EverythingAtOnce",
         .ads = R"({"testIdsAlwaysFill": false, "fullScreenSeconds": 0, "seed": 5,
                    "init": {"status": false},
                    "formats": {
                      "banner": {"fill": "none"},
                      "interstitial": {"fillRate": 0.5, "latency": 10,
                                       "loadError": {"code": 0, "message": "Internal error."}},
                      "rewarded": {"latency": 4},
                      "rewarded_interstitial": {"latency": 86400},
                      "app_open": {"latency": 4}}})",
         .device =
             [](app::Options& o) {
                 o.memoryMb = 512;
                 o.analyticsStatus = vr::appservices::DependencyStatus::UnavailableMissing;
             },
         .flapAppState = true,
         .playerClosesAds = true,
         .expectedErrors = {"Could not resolve all Firebase dependencies: UnavailableMissing"},
         .mustSee = {kOpened, kLoadFailed, "op=load_failed;error=Internal error.",
                     "op=initialized;status=none", "op=app_state;state=Background", "op=closed"},
         .sceneChangesUnderAds = true});
    return c;
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix, testing::ValuesIn(cells()),
                         [](const testing::TestParamInfo<Cell>& info) { return info.param.name; });

}  // namespace
