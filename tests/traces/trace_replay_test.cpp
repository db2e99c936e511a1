// Whole runs against the traces they wrote when they were recorded: the same options and seed
// must write the same trace, byte for byte, however the code under them is reworked for speed.
//
// The fixtures hold what the game does today. A change that means to alter what a run does
// (a new event, another timing) regenerates them with ./scripts/record-traces, and the diff
// of tests/traces/fixtures/ shows what changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless.hpp"
#include "app/script.hpp"
#include "tests/test_files.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = VANRIDE_TRACE_FIXTURES;

struct TracedRun {
    std::string name;
    /// The command line without --data-dir and --trace; "@file" names a file in the fixtures.
    std::vector<std::string> args;
};

void PrintTo(const TracedRun& run, std::ostream* os) { *os << run.name; }

const std::vector<TracedRun> kRuns = {
    {"rewards", {"--headless", "--autoplay", "--autoplay-rewards"}},
    {"menus", {"--headless", "--script", "@menus.txt", "--seconds", "140"}},
    {"faults",
     {"--headless", "--autoplay", "--seed", "7", "--ads-config", "@faults.json", "--memory-mb",
      "512"}},
    {"intro",
     {"--headless", "--autoplay", "--autoplay-watch-intro", "--level", "4", "--seed", "3",
      "--offline", "--clock", "2026-03-29T01:30:00"}},
    {"explorer", {"--headless", "--script", "@explorer.txt"}},
};

bool recording() {
    const char* v = std::getenv("VANRIDE_RECORD_TRACES");
    return v && *v && std::string(v) != "0";
}

/// Runs one recorded case into a fresh data folder of this test's own and returns its trace.
std::string play(const TracedRun& run) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const fs::path dir = fs::path(::testing::TempDir()) /
                         ("trace_replay_" + std::string(test->name()) + "_" + run.name);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::vector<std::string> args;
    for (const auto& a : run.args)
        args.push_back(a.starts_with("@") ? (kFixtures / a.substr(1)).string() : a);
    args.insert(args.end(),
                {"--data-dir", (dir / "data").string(), "--trace", (dir / "trace.jsonl").string()});
    auto parsed = app::parseWithScript(args);
    EXPECT_TRUE(parsed.options) << parsed.error;
    if (!parsed.options) return {};
    EXPECT_EQ(app::runGame(*parsed.options), 0) << run.name;
    return test_files::readFile(dir / "trace.jsonl");
}

/// The first line where two traces part, for a message a person can act on.
std::string firstDifference(const std::string& want, const std::string& got) {
    std::istringstream a(want), b(got);
    std::string la, lb;
    for (int line = 1;; ++line) {
        bool ha = static_cast<bool>(std::getline(a, la)), hb = static_cast<bool>(std::getline(b, lb));
        if (!ha && !hb) return "the traces differ only in their line ends";
        if (ha != hb || la != lb)
            return "line " + std::to_string(line) + "\n  recorded: " + (ha ? la : "(end)") +
                   "\n  now:      " + (hb ? lb : "(end)");
    }
}

void expectAsRecorded(const TracedRun& run, const std::string& trace) {
    const fs::path fixture = kFixtures / (run.name + ".jsonl");
    if (recording()) {
        test_files::writeFile(fixture, trace);
        return;
    }
    ASSERT_TRUE(fs::exists(fixture)) << fixture << " is missing; run ./scripts/record-traces";
    const std::string recorded = test_files::readFile(fixture);
    if (trace == recorded) return;
    ADD_FAILURE() << "the " << run.name << " run no longer writes its recorded trace ("
                  << fixture.string() << "): " << firstDifference(recorded, trace)
                  << "\nIf the game was meant to change (a merged branch that alters what runs do), "
                     "regenerate the fixtures with ./scripts/record-traces and review their diff.";
}

class TraceReplay : public ::testing::TestWithParam<TracedRun> {};

TEST_P(TraceReplay, WritesTheRecordedTrace) {
    const TracedRun& run = GetParam();
    expectAsRecorded(run, play(run));
}

INSTANTIATE_TEST_SUITE_P(Runs, TraceReplay, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return info.param.name; });

// What a process keeps between runs (assets made once, say) must not leak into the next run.
TEST(TraceReplayInOneProcess, LaterRunsWriteTheirRecordedTraces) {
    if (recording()) GTEST_SKIP() << "recording";
    for (const auto& run : {kRuns[1], kRuns[0], kRuns[3]}) expectAsRecorded(run, play(run));
}

}  // namespace
