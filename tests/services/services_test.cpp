/*
 * Checks the analytics start-up, event logging, the event log file and the inert service
 * components against an in-process sandbox of the app services. The fixture hooks the sandbox's
 * event callback, so a test typically adds the handler and initializer, steps 19 frames until the
 * dependency check has handed over, and then compares the collected events and log lines. Events
 * logged before that point are dropped. The file tests open the log in a temporary folder, some
 * with separate sandboxes on the same engine, and read the JSON Lines back; one forks a writer and
 * kills it to see how an unfinished line is treated.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/ads/ads_controller.hpp"
#include "game/services/firebase_analytics_handler.hpp"
#include "game/services/firebase_initializer.hpp"
#include "game/services/firebase_remote_config_handler.hpp"
#include "game/services/inert_components.hpp"
#include "platform/app_services/app_services.hpp"
#include "tests/engine/engine_fixture.hpp"
#include "tests/test_files.hpp"

namespace game {
namespace {

namespace fs = std::filesystem;
using vr::LogLevel;
using vr::appservices::AnalyticsEvent;
using vr::appservices::AnalyticsParameter;
using vr::appservices::AppServicesSandbox;
using vr::appservices::DependencyStatus;
using Lines = std::vector<std::pair<LogLevel, std::string>>;

/// A fresh folder under the system temp folder, removed with its contents.
struct TempDir {
    fs::path path;
    // mkdtemp creates the folder and writes the chosen name over the six X's in place. It
    // therefore needs a mutable buffer with them at the very end, and path can be taken from
    // pattern only afterwards.
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "vanride-services-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    // The error_code overload reports a failed removal through ec instead of throwing, since an
    // exception leaving a destructor would end the process.
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// getline drops the newline and yields an unfinished last line like a whole one: "a\nb" and
// "a\nb\n" both give two entries. A test that cares about the final newline has to read the raw
// file instead.
std::vector<std::string> readLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

using test_files::readFile;

/// Names of the parameters of an event, in order, as "name=value".
std::vector<std::string> flatten(const AnalyticsEvent& e) {
    std::vector<std::string> out;
    for (const auto& p : e.parameters) out.push_back(p.name + "=" + std::get<std::string>(p.value));
    return out;
}

class ServicesTest : public vr::testing::EngineTest {
protected:
    ServicesTest() {
        sandbox().onEvent = [this](const AnalyticsEvent& e) { events.push_back(e); };
    }

    AppServicesSandbox& sandbox() { return engine.world<AppServicesSandbox>(); }

    /// The facade on an inactive object: present for the status-line switch, no hooks run.
    void facade(bool debugMode) {
        auto& o = engine.createObject("AdsController");
        // Deactivated before the component is added, because on an active object the add could run
        // the component's hooks. That is also why Instance is set by hand below.
        o.setActive(false);
        auto& ads = o.addComponent<AdsController>();
        ads.DebugMode = debugMode;
        AdsController::Instance = ads.ref<AdsController>();
    }

    /// The two analytics components, each on a root object, as the start scene places them.
    void addServices() {
        handler = &engine.createObject("FirebaseAnalyticsHandler")
                       .addComponent<FirebaseAnalyticsHandler>();
        initializer =
            &engine.createObject("FireBaseInitializer").addComponent<FireBaseInitializer>();
    }

    /// Steps past the dependency check (0.3 s at 60 Hz hands over in frame 18, runs in 19).
    void completeCheck() { step(19); }

    std::vector<AnalyticsEvent> events;
    vr::LogCapture logs{log};
    FirebaseAnalyticsHandler* handler = nullptr;
    FireBaseInitializer* initializer = nullptr;
};

// Analytics start-up ---------------------------------------------------------------------------

TEST_F(ServicesTest, EventsBeforeTheCheckCompletesAreDroppedWithoutALine) {
    // Debug mode is on, so silence in the first 18 frames can't be put down to the status switch
    // being off.
    facade(true);
    addServices();
    const std::vector<std::string> names{"a"}, values{"1"};
    // 0.3 s at 60 Hz is 18 frames, so none of these 18 rounds finds the handler initialised. A
    // round logs with no parameter, with one and with a group, then with a count of 5 for a single
    // name, which would bring an error line after the check.
    for (int frame = 1; frame <= 18; ++frame) {
        handler->LogFirebaseEvent("early");
        handler->LogFirebaseEvent("early", "p", "v");
        handler->LogFirebaseEvent_Group("early", 1, names, values);
        handler->LogFirebaseEvent_Group("early", 5, names,
                                        values);  // refused only once initialised
        step();
    }
    EXPECT_FALSE(handler->isInitialized);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(logs.lines.empty());

    step();  // the continuation runs at the start of frame 19
    ASSERT_TRUE(handler->isInitialized);
    EXPECT_EQ(logs.lines, (Lines{{LogLevel::Info, "Enabling data collection."},
                                 {LogLevel::Info, "Set user properties."}}));
    handler->LogFirebaseEvent("late", "p", "v");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "late");
    EXPECT_EQ(flatten(events[0]), (std::vector<std::string>{"p=v"}));
}

// One start of the services: the switches and the check's result going in, the complete log coming
// out. debugMode counts only together with withFacade, as without a facade there is no object to
// carry it.
struct StartCase {
    const char* label;
    bool withFacade;
    bool debugMode;
    DependencyStatus outcome;
    Lines expected;
};

class ServicesStartTest : public ServicesTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ServicesStartTest, StatusLinesFollowDebugModeAndTheErrorLineAlwaysShows) {
    const StartCase& c = GetParam();
    if (c.withFacade) facade(c.debugMode);
    // Set before the components exist, because adding the initializer is what requests the check.
    sandbox().setDependencyOutcome(c.outcome);
    addServices();
    completeCheck();
    // 120 frames are 2 s, over six times the length of the check, so a retry would show up in
    // checksRequested or as a second error line.
    step(120);  // no retry, no late lines

    EXPECT_EQ(logs.lines, c.expected);
    EXPECT_EQ(sandbox().checksRequested(), 1);
    EXPECT_EQ(initializer->_dependencyStatus, c.outcome);
    // One result drives both flags and the fate of the event below: with anything but Available
    // the handler stays uninitialised and the event is dropped.
    const bool available = c.outcome == DependencyStatus::Available;
    EXPECT_EQ(initializer->_firebaseInitialized, available);
    EXPECT_EQ(handler->isInitialized, available);
    if (available) {
        EXPECT_TRUE(sandbox().collectionEnabled());
        EXPECT_EQ(sandbox().userProperty("sign_up_method"), "Google");
        EXPECT_EQ(sandbox().sessionTimeout(), std::chrono::minutes(30));
    }
    handler->LogFirebaseEvent("after");
    EXPECT_EQ(events.size(), available ? 1u : 0u);
}

const Lines kStatusLines{{LogLevel::Info, "Enabling data collection."},
                         {LogLevel::Info, "Set user properties."}};

// The error rows cover debug on, debug off and no facade, which shows that the error line doesn't
// depend on the switch that rules the status lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServicesStartTest,
    ::testing::Values(
        StartCase{"AvailableDebug", true, true, DependencyStatus::Available, kStatusLines},
        StartCase{"AvailableQuiet", true, false, DependencyStatus::Available, {}},
        StartCase{"AvailableNoFacade", false, false, DependencyStatus::Available, {}},
        StartCase{
            "MissingQuiet",
            true,
            false,
            DependencyStatus::UnavailableMissing,
            {{LogLevel::Error, "Could not resolve all Firebase dependencies: UnavailableMissing"}}},
        StartCase{
            "OtherNoFacade",
            false,
            false,
            DependencyStatus::UnavailableOther,
            {{LogLevel::Error, "Could not resolve all Firebase dependencies: UnavailableOther"}}},
        StartCase{"UpdateRequiredDebug",
                  true,
                  true,
                  DependencyStatus::UnavailableUpdateRequired,
                  {{LogLevel::Error,
                    "Could not resolve all Firebase dependencies: "
                    "UnavailableUpdateRequired"}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ServicesTest, SecondInitializerNeitherChecksAgainNorRemovesItself) {
    addServices();
    auto& child = engine.createObject("child", &engine.createObject("holder"));
    auto& second = child.addComponent<FireBaseInitializer>();  // created while the check runs
    completeCheck();
    auto& again = engine.createObject("FireBaseInitializer2").addComponent<FireBaseInitializer>();
    step(30);

    EXPECT_EQ(sandbox().checksRequested(), 1);
    EXPECT_EQ(FireBaseInitializer::Instance.get(), initializer);
    EXPECT_TRUE(initializer->object().keptAlive());  // a root: survives scene loads
    // Unlike a second analytics handler, a second initializer stays: component and object live on,
    // but it is neither kept alive across scenes nor marked as initialised.
    for (FireBaseInitializer* inert : {&second, &again}) {
        EXPECT_FALSE(inert->destroyed());
        EXPECT_FALSE(inert->object().destroyed());
        EXPECT_FALSE(inert->object().keptAlive());
        EXPECT_FALSE(inert->_firebaseInitialized);
    }
    EXPECT_TRUE(handler->isInitialized);
}

TEST_F(ServicesTest, FirstInitializerUnderAParentIsNotKeptAlive) {
    auto& parent = engine.createObject("services");
    auto& first =
        engine.createObject("FireBaseInitializer", &parent).addComponent<FireBaseInitializer>();
    EXPECT_EQ(FireBaseInitializer::Instance.get(), &first);
    EXPECT_FALSE(first.object().keptAlive());
    EXPECT_TRUE(logs.lines.empty());  // not even the engine's "not a root object" line
}

TEST_F(ServicesTest, AvailableWithoutAHandlerIsOneLoggedNoOp) {
    auto& alone = engine.createObject("FireBaseInitializer").addComponent<FireBaseInitializer>();
    completeCheck();
    // The flag records the result of the check, not whether a handler was there to use it, so it
    // is true although the start ended in an error line.
    EXPECT_TRUE(alone._firebaseInitialized);
    ASSERT_EQ(logs.lines.size(), 1u);
    EXPECT_EQ(logs.lines[0].first, LogLevel::Error);
    EXPECT_TRUE(logs.contains("FirebaseAnalyticsHandler"));
}

TEST_F(ServicesTest, SecondHandlerRemovesOnlyItself) {
    addServices();
    auto& other = engine.createObject("other");
    other.addComponent<GameAnalyticsInitializer>();
    // A ref can still be tested after the component is gone, where a plain reference or pointer
    // would dangle.
    auto second = other.addComponent<FirebaseAnalyticsHandler>().ref<FirebaseAnalyticsHandler>();
    EXPECT_EQ(FirebaseAnalyticsHandler::Instance.get(), handler);
    step();

    EXPECT_FALSE(second);
    EXPECT_EQ(other.getComponent<FirebaseAnalyticsHandler>(), nullptr);
    EXPECT_NE(other.getComponent<GameAnalyticsInitializer>(), nullptr);
    EXPECT_FALSE(other.destroyed());
    EXPECT_FALSE(other.keptAlive());  // the handler never asks to stay
    EXPECT_EQ(FirebaseAnalyticsHandler::Instance.get(), handler);
}

TEST(DependencyStatusTest, OptionNamesReadBackAndNothingElseDoes) {
    for (auto status :
         {DependencyStatus::Available, DependencyStatus::UnavailableDisabled,
          DependencyStatus::UnavailableInvalid, DependencyStatus::UnavailableMissing,
          DependencyStatus::UnavailableUpdating, DependencyStatus::UnavailableUpdateRequired,
          DependencyStatus::UnavailableOther}) {
        auto option = vr::appservices::dependencyStatusOption(status);
        EXPECT_EQ(vr::appservices::parseDependencyStatus(option), status) << option;
        EXPECT_NE(vr::appservices::dependencyStatusOptions().find(option), std::string::npos);
    }
    // Matching is exact: the enumerator's own spelling, capitals, a trailing space and a number
    // are all refused.
    for (const char* bad : {"", "Available", "AVAILABLE", "available ", "UnavailableOther", "7"})
        EXPECT_FALSE(vr::appservices::parseDependencyStatus(bad)) << bad;
}

// Event logging --------------------------------------------------------------------------------

struct GroupCase {
    const char* label;
    int total;
    std::vector<std::string> names, values;
    std::vector<std::string> logged;  // "name=value"; refused when refusedLine is set
    // Null when the event is expected to be logged. Otherwise it is the exact error text, and
    // logged goes unread because the test returns after checking the refusal.
    const char* refusedLine;
};

class GroupEventTest : public ServicesTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupEventTest, LogsExactlyTheFirstTotalParameters) {
    const GroupCase& c = GetParam();
    addServices();
    completeCheck();
    logs.lines.clear();
    handler->LogFirebaseEvent_Group("level_end", c.total, c.names, c.values);
    if (c.refusedLine) {
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(logs.lines, (Lines{{LogLevel::Error, c.refusedLine}}));
        return;
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "level_end");
    EXPECT_EQ(flatten(events[0]), c.logged);
    EXPECT_TRUE(logs.lines.empty());
}

// The count decides: 2 with three names and four values logs a=1 and b=2 and ignores the rest,
// while 2 with a single value logs nothing at all instead of a shortened event. The z, a, m row is
// out of alphabetical order, so sorting the parameters would fail it.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupEventTest,
    ::testing::Values(
        GroupCase{"NoParameters", 0, {}, {}, {}, nullptr},
        GroupCase{"ZeroOfLongerArrays", 0, {"a"}, {"1"}, {}, nullptr},
        GroupCase{
            "ExtrasIgnored", 2, {"a", "b", "c"}, {"1", "2", "3", "4"}, {"a=1", "b=2"}, nullptr},
        GroupCase{"Exact", 3, {"z", "a", "m"}, {"1", "2", "3"}, {"z=1", "a=2", "m=3"}, nullptr},
        GroupCase{"ValuesShort",
                  2,
                  {"a", "b"},
                  {"1"},
                  {},
                  "LogFirebaseEvent_Group(\"level_end\"): totalParameters 2 with 2 names and 1 "
                  "values; event not logged"},
        GroupCase{"NamesShort",
                  3,
                  {"a", "b"},
                  {"1", "2", "3"},
                  {},
                  "LogFirebaseEvent_Group(\"level_end\"): totalParameters 3 with 2 names and 3 "
                  "values; event not logged"},
        GroupCase{"Negative",
                  -1,
                  {},
                  {},
                  {},
                  "LogFirebaseEvent_Group(\"level_end\"): totalParameters -1 with 0 names and 0 "
                  "values; event not logged"}),
    [](const auto& info) { return std::string(info.param.label); });

// The event log file ---------------------------------------------------------------------------

TEST_F(ServicesTest, EventLogAppendsAcrossReopensWithParametersInOrder) {
    TempDir dir;
    const fs::path file = dir.path / "analytics.jsonl";
    platform.clockStart = *vr::LocalDateTime::fromFields(2026, 3, 4, 5, 6, 7);
    // Ties real time to the engine's frames, which makes both time fields of a line exact: after
    // 75 steps rt is 75 / 60 = 1.25, and the local time 05:06:07 has become 05:06:08 with the
    // fraction dropped.
    platform.elapsedSeconds = [this] { return engine.time().realTime(); };
    {
        // Lives in its own block so that it is destroyed before the permissions are read and a
        // second sandbox opens the same file.
        AppServicesSandbox first(engine);
        ASSERT_TRUE(first.openEventLog(dir.path));
        first.logEvent("plain");
        step(75);  // 1.25 s
        first.logEvent("typed", {{"zeta", std::string("z")},
                                 {"count", std::int64_t{-3}},
                                 {"value", 0.25},
                                 {"alpha", std::string("a")}});
    }
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    AppServicesSandbox second(engine);
    ASSERT_TRUE(second.openEventLog(dir.path));
    second.logEvent("again", "p", "v");

    auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"name":"plain","params":{},"rt":0.0,"local":"2026-03-04T05:06:07"})");
    EXPECT_EQ(lines[1],
              R"({"name":"typed","params":{"zeta":"z","count":-3,"value":0.25,"alpha":"a"},)"
              R"("rt":1.25,"local":"2026-03-04T05:06:08"})");
    EXPECT_EQ(lines[2],
              R"({"name":"again","params":{"p":"v"},"rt":1.25,"local":"2026-03-04T05:06:08"})");
    EXPECT_TRUE(logs.lines.empty());
}

TEST_F(ServicesTest, StringsArePassedUnchangedAndEscaped) {
    TempDir dir;
    ASSERT_TRUE(sandbox().openEventLog(dir.path));
    // The string with the zero byte is built with its length, 6, because construction from a plain
    // literal would stop after "nul".
    const std::vector<std::string> texts{
        "quote\" back\\slash",
        "new\nline\ttab",
        std::string("nul\0x\x01", 6),
        "\xc3\xbc\xe2\x82\xac\xf0\x9f\x9a\x90",  // ü € and a bus, passed as they are
        "",
    };
    for (const auto& t : texts) sandbox().logEvent(t, t, t);
    sandbox().logEvent("bad\xff", "k\xc3", "v\x80z");  // invalid UTF-8

    auto lines = readLines(dir.path / "analytics.jsonl");
    // An unescaped newline would split its event in two and make this count too high.
    ASSERT_EQ(lines.size(), texts.size() + 1);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto json = nlohmann::json::parse(lines[i]);
        EXPECT_EQ(json["name"], texts[i]);
        ASSERT_EQ(json["params"].size(), 1u);
        EXPECT_EQ(json["params"][texts[i]], texts[i]);
    }
    auto bad = nlohmann::json::parse(lines.back());
    // A bad byte comes back as EF BF BD, the UTF-8 form of the replacement character U+FFFD, while
    // the bytes around it are kept, as the z in the value shows.
    EXPECT_EQ(bad["name"], "bad\xef\xbf\xbd");
    EXPECT_EQ(bad["params"]["k\xef\xbf\xbd"], "v\xef\xbf\xbdz");
}

TEST_F(ServicesTest, EventLogThatCannotOpenIsOneErrorLineAndEventsAreStillTraced) {
    TempDir dir;
    // Puts a directory where the log file should be, so this open fails although the folder
    // exists.
    fs::create_directories(dir.path / "taken" / "analytics.jsonl");
    const struct {
        fs::path folder;
        const char* fragment;
    } cases[] = {
        {dir.path / "missing", "No such file or directory"},
        {dir.path / "taken", "is not a regular file"},
    };
    const fs::path tracePath = dir.path / "trace.jsonl";
    ASSERT_TRUE(engine.trace().open(tracePath.string()));
    for (const auto& c : cases) {
        logs.lines.clear();
        EXPECT_FALSE(sandbox().openEventLog(c.folder));
        ASSERT_EQ(logs.lines.size(), 1u);
        EXPECT_EQ(logs.lines[0].first, LogLevel::Error);
        EXPECT_NE(logs.lines[0].second.find((c.folder / "analytics.jsonl").string()),
                  std::string::npos);
        EXPECT_NE(logs.lines[0].second.find(c.fragment), std::string::npos) << logs.lines[0].second;
        // Logged after the failed open: the trace must still receive the event, once per case,
        // which gives the total of 2 below.
        sandbox().logEvent("traced", "p", "v");
    }
    engine.trace().close();
    int traced = 0;
    for (const auto& line : readLines(tracePath)) {
        auto json = nlohmann::json::parse(line);
        if (json["ev"] != "analytics") continue;
        ++traced;
        EXPECT_EQ(json["name"], "traced");
        EXPECT_EQ(json["params"], nlohmann::json({{"p", "v"}}));
    }
    EXPECT_EQ(traced, 2);
    EXPECT_FALSE(fs::exists(dir.path / "missing"));
    EXPECT_TRUE(fs::is_directory(dir.path / "taken" / "analytics.jsonl"));
}

/// Runs in a forked child: logs events as fast as it can until it is killed.
[[noreturn]] void writeEventsUntilKilled(const fs::path& folder) {
    vr::Log log;
    vr::SettingsStore settings(log);
    settings.openInMemory();
    vr::SettablePlatformServices platform;
    vr::Engine engine(log, settings, platform);
    auto& services = engine.world<AppServicesSandbox>();
    // _exit ends the child at once, without running the exit handlers or flushing the stdio
    // buffers it inherited from the test process. Codes 2 and 3 tell a failed open from a writer
    // that ran out of time.
    if (!services.openEventLog(folder)) ::_exit(2);
    std::vector<AnalyticsParameter> parameters;
    // Values of 90 letters make a line of more than 1000 bytes, so the log passes 512 KiB within a
    // few hundred events and the kill has a fair chance of landing inside a line.
    for (int i = 0; i < 12; ++i)
        parameters.push_back({"parameter_" + std::to_string(i), std::string(90, 'a' + i)});
    // 30 s is longer than the 20 s the parent waits, so the child doesn't end before a slow parent
    // kills it, and it can't run on for ever if the parent dies.
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (std::int64_t n = 0; std::chrono::steady_clock::now() < stop; ++n) {
        // Replaces the first value with the running number, which is what lets the parent spot a
        // lost or repeated event.
        parameters[0].value = n;
        services.logEvent("written_until_killed", parameters);
    }
    ::_exit(3);  // the parent never killed us
}

TEST_F(ServicesTest, EventLogStaysJsonLinesWhenTheWriterIsKilled) {
    TempDir dir;
    const fs::path file = dir.path / "analytics.jsonl";
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The call doesn't return, so the child can't fall through into the parent's part of the test.
    if (child == 0) writeEventsUntilKilled(dir.path);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::error_code ec;
    // Waits for 512 KiB or the deadline, whichever comes first; the error_code forms keep a file
    // that isn't there yet from throwing. After a timeout the child is still killed and reaped,
    // and the size check then fails.
    while (std::chrono::steady_clock::now() < deadline &&
           (!fs::exists(file, ec) || fs::file_size(file, ec) < 512 * 1024))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // Reaping the child also guarantees that it has stopped writing before the file is read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with status " << status;

    // Every finished line is a whole event, numbered without a gap.
    std::string text = readFile(file);
    ASSERT_GT(text.size(), 512u * 1024u);
    const bool torn = text.back() != '\n';
    std::istringstream in(text);
    std::int64_t expected = 0;
    for (std::string line; std::getline(in, line);) {
        // getline sets eof when it runs out of text before a newline, which happens for the last
        // line only if it is unfinished. Such a line is neither parsed nor counted.
        if (in.eof() && torn) break;  // the line being written when the kill came
        auto json = nlohmann::json::parse(line);
        ASSERT_EQ(json["params"]["parameter_0"], expected) << line;
        ++expected;
    }

    // Opening again leaves whole JSON Lines before appending: at worst the killed event is gone.
    AppServicesSandbox reopened(engine);
    ASSERT_TRUE(reopened.openEventLog(dir.path));
    reopened.logEvent("after_kill");
    auto lines = readLines(file);
    // With 400 finished events, numbered 0 to 399, expected is 400 here and the file must hold 401
    // lines: those plus after_kill, with nothing left of a torn one.
    ASSERT_EQ(static_cast<std::int64_t>(lines.size()), expected + 1);
    for (const auto& line : lines) EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    EXPECT_EQ(nlohmann::json::parse(lines.back())["name"], "after_kill");
    EXPECT_EQ(readFile(file).back(), '\n');
    EXPECT_EQ(logs.lines.size(), torn ? 1u : 0u);  // the trim is reported
}

TEST_F(ServicesTest, ReopenTrimsOnlyAnUnfinishedLastLine) {
    const struct {
        const char* label;
        std::string before;
        // The last entry only holds the place of the appended event: that line carries times, so
        // the test checks its name instead of its text.
        std::vector<std::string> after;  // lines once "x" has been appended
        // Cutting a piece off is logged once, adding a missing newline isn't. A last line that is
        // whole JSON is kept, so {"b":2} survives where {"name":"cut goes.
        std::size_t logLines;
    } cases[] = {
        {"whole", "{\"a\":1}\n", {"{\"a\":1}", ""}, 0},
        {"torn", "{\"a\":1}\n{\"name\":\"cut", {"{\"a\":1}", ""}, 1},
        {"tornOnly", "{\"na", {""}, 1},
        {"missingNewline", "{\"a\":1}\n{\"b\":2}", {"{\"a\":1}", "{\"b\":2}", ""}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const fs::path file = dir.path / "analytics.jsonl";
        // The unnamed stream closes at the end of this statement, so the bytes are in the file
        // before openEventLog looks at it.
        std::ofstream(file, std::ios::binary) << c.before;
        logs.lines.clear();
        AppServicesSandbox services(engine);
        ASSERT_TRUE(services.openEventLog(dir.path));
        services.logEvent("x");
        auto lines = readLines(file);
        ASSERT_EQ(lines.size(), c.after.size());
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], c.after[i]);
        EXPECT_EQ(nlohmann::json::parse(lines.back())["name"], "x");
        EXPECT_EQ(logs.lines.size(), c.logLines);
    }
}

// Remote configuration and the inert components ------------------------------------------------

TEST_F(ServicesTest, RemoteConfigIsAnInertDataHolder) {
    auto& config = engine.createObject("FirebaseRemoteConfigHandler")
                       .addComponent<FirebaseRemoteConfigHandler>();
    step(3);
    // Instance stays unset even after the component has been added and three frames have run,
    // unlike that of the analytics handler.
    EXPECT_FALSE(FirebaseRemoteConfigHandler::Instance);
    EXPECT_TRUE(config.dict.empty());
    EXPECT_FALSE(config.initialized);
    EXPECT_TRUE(config.RemoteData.empty());
    EXPECT_FALSE(FirebaseRemoteConfigHandler::RemoteConfigUpdated(engine));
    EXPECT_FALSE(FirebaseRemoteConfigHandler::RemoteConfigureFailed(engine));

    using Type = FirebaseRemoteConfigHandler::remoteData::Type;
    const FirebaseRemoteConfigHandler::remoteData entry;
    EXPECT_EQ(entry.key, "");
    EXPECT_EQ(entry.value, "");
    EXPECT_EQ(entry.defaultvalue, "");
    EXPECT_EQ(entry.valueType, Type::String);
    EXPECT_EQ(static_cast<int>(Type::Number), 1);
    EXPECT_EQ(static_cast<int>(Type::Bool), 2);

    // The dictionary holds values of any type; the callbacks are there for the other services.
    config.dict["coins"] = 500;
    // Wrapped in std::string because std::any keeps the exact type it is given: a bare literal
    // would be stored as const char*, and an any_cast to std::string would throw.
    config.dict["name"] = std::string("van");
    EXPECT_EQ(std::any_cast<int>(config.dict.at("coins")), 500);
    int raised = 0;
    FirebaseRemoteConfigHandler::RemoteConfigUpdated(engine) = [&raised] { ++raised; };
    step(3);
    EXPECT_EQ(raised, 0);
    // Cleared because the lambda refers to the local raised, which is gone when the test returns
    // while the engine lives on in the fixture.
    FirebaseRemoteConfigHandler::RemoteConfigUpdated(engine) = nullptr;
}

TEST_F(ServicesTest, RemoteConfigStatusLineNeedsTheFacadeInDebugMode) {
    FirebaseRemoteConfigHandler::PrintStatus("without facade", true);
    facade(false);
    FirebaseRemoteConfigHandler::PrintStatus("quiet", false);
    // Switched on the live facade, so PrintStatus has to read the flag at each call; the same
    // object kept the line before it quiet.
    AdsController::Instance->DebugMode = true;
    FirebaseRemoteConfigHandler::PrintStatus("shown", true);
    EXPECT_EQ(logs.lines, (Lines{{LogLevel::Info, "shown"}}));
}

TEST_F(ServicesTest, SecondInAppReviewDestroysItsOwnObject) {
    auto& first = engine.createObject("InAppReview").addComponent<InAppReview>();
    auto& secondObject = engine.createObject("InAppReview2");
    secondObject.addComponent<InAppReview>();
    step();
    EXPECT_EQ(InAppReview::Instance.get(), &first);
    EXPECT_FALSE(first.object().destroyed());
    // The duplicate takes its whole object with it, where a second analytics handler removes just
    // its component.
    EXPECT_EQ(engine.findAny("InAppReview2"), nullptr);
    EXPECT_FALSE(IAP_Controller::Instance);
}

}  // namespace
}  // namespace game
