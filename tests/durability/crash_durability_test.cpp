// Kills the real game (SIGKILL) at many moments of a whole five-level run and restarts it on the
// same data folder after each kill, so the run goes on from the progress kept. After every child
// the settings database must be whole and hold exactly what the traces reported, each key with
// the type it was written with, and the coins must be the sum of what the traces say was paid.
//
// The moments: a seeded spread over the trace of one uninterrupted run, plus the moments right
// after a spin's coins, a daily claim and every level's finish. The parent follows the child's
// trace as it grows and kills on the chosen line; the child may get a little further before the
// signal lands, which is fine: every line it wrote is in the file by then. What can be missing
// from the trace is the one write that reached the database just before the kill and whose line
// was not written yet. Such a write must be the one the game makes next: the same child, run
// again from a copy of the folder as it was (a run is the same for the same options), shows it.
// A child that ended on its own leaves the store exactly as its trace says.
//
// A planted store that reports writes and keeps older values (planted_store.cpp) must fail it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/date_time.hpp"
#include "tests/durability/child_process.hpp"
#include "tests/durability/ledger.hpp"
#include "tests/durability/run_support.hpp"
#include "tests/test_files.hpp"

#ifndef VANRIDE_BINARY
#error "VANRIDE_BINARY must name the vanride executable"
#endif
#ifndef VANRIDE_PLANTED_STORE
#error "VANRIDE_PLANTED_STORE must name the game built with the planted store"
#endif
#ifndef VANRIDE_KILLS
#define VANRIDE_KILLS 56
#endif

namespace {

namespace fs = std::filesystem;
using durability::ChildRun;
using durability::isClick;
using durability::isEvent;
using durability::isSetting;
using durability::lastLines;
using durability::Write;
using nlohmann::json;

constexpr int kLevels = 5;
constexpr int kKills = VANRIDE_KILLS;
constexpr std::uint32_t kSeed = 20261230;

// ---- the moments to kill at ----

enum class Moment {
    Line,
    ClaimClick,
    ClaimCoins,
    ClaimDone,
    SpinCoins,
    FinishTrigger,
    FinishCoins
};

struct Target {
    Moment moment = Moment::Line;
    int level = -1;          // the level whose lines it is in; -1: the menu, before any level
    std::size_t offset = 0;  // Line: lines after that level's scene line (the menu: the start)

    std::string describe() const {
        switch (moment) {
            case Moment::Line:
                return (level < 0 ? "menu line " : "level " + std::to_string(level) + " line +") +
                       std::to_string(offset);
            case Moment::ClaimClick:
                return "the daily claim's click";
            case Moment::ClaimCoins:
                return "the daily claim's coin write";
            case Moment::ClaimDone:
                return "the daily claim's saved date";
            case Moment::SpinCoins:
                return "the spin's coin write";
            case Moment::FinishTrigger:
                return "level " + std::to_string(level) + "'s finish trigger";
            case Moment::FinishCoins:
                return "level " + std::to_string(level) + "'s +500 coin write";
        }
        return "?";
    }
};

bool isLevelScene(const json& line) {
    return isEvent(line, "scene") && line.value("name", "") == "Van-gameplay";
}

bool isFinishTrigger(const json& line, int level) {
    return isEvent(line, "trigger") && line.value("op", "") == "enter" &&
           line.value("zone", "") == "finish" + std::to_string(level);
}

/// Says, line by line, when the child has reached its target.
class MomentFinder {
public:
    explicit MomentFinder(Target target) : target_(target) {}

    bool reached(const json& line, std::size_t index) {
        switch (target_.moment) {
            case Moment::Line:
                if (target_.level < 0) return index >= target_.offset;
                if (!anchor_ && isLevelScene(line)) anchor_ = index;
                return anchor_ && index >= *anchor_ + target_.offset;
            case Moment::ClaimClick:
                return isClick(line, "ClaimReward");
            case Moment::ClaimCoins:
                armed_ = armed_ || isClick(line, "ClaimReward");
                return armed_ && isSetting(line, "coins");
            case Moment::ClaimDone:
                return isSetting(line, "SavedDate");
            case Moment::SpinCoins:
                armed_ = armed_ || isClick(line, "StartSpin");
                return armed_ && isSetting(line, "coins");
            case Moment::FinishTrigger:
                return isFinishTrigger(line, target_.level);
            case Moment::FinishCoins:
                armed_ = armed_ || isFinishTrigger(line, target_.level);
                return armed_ && isSetting(line, "coins");
        }
        return false;
    }

private:
    Target target_;
    std::optional<std::size_t> anchor_;
    bool armed_ = false;
};

/// The spin's payment first: a kill in mid-spin takes the spin away for good, and a kill may
/// land a little late at any speed of machine, so no moment may need a spin after the first kill.
/// Then the daily claim, then the random lines in run order, each level's closed by its finish.
std::vector<Target> schedule(const std::vector<json>& reference, int kills) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < reference.size(); ++i)
        if (isLevelScene(reference[i])) starts.push_back(i);
    if (starts.size() != kLevels) return {};

    std::vector<Target> targets = {
        {Moment::SpinCoins}, {Moment::ClaimClick}, {Moment::ClaimCoins}, {Moment::ClaimDone}};
    const int randomKills = kills - static_cast<int>(targets.size()) - 2 * kLevels;
    std::mt19937 random(kSeed);
    // Any line but the last, the quit: after it the game is on its way out by itself.
    std::uniform_int_distribution<std::size_t> anyLine(0, reference.size() - 2);
    std::vector<std::size_t> lines;
    for (int i = 0; i < randomKills; ++i) lines.push_back(anyLine(random));
    std::sort(lines.begin(), lines.end());

    auto line = lines.begin();
    for (; line != lines.end() && *line < starts[0]; ++line)
        targets.push_back({Moment::Line, -1, *line});
    for (int level = 0; level < kLevels; ++level) {
        const std::size_t start = starts[static_cast<std::size_t>(level)];
        const std::size_t end =
            level + 1 < kLevels ? starts[static_cast<std::size_t>(level) + 1] : reference.size();
        for (; line != lines.end() && *line < end; ++line)
            targets.push_back({Moment::Line, level, *line - start});
        targets.push_back({Moment::FinishTrigger, level});
        targets.push_back({Moment::FinishCoins, level});
    }
    return targets;
}

/// Kills after the count-th write (1: the first).
durability::KillMoment afterWrites(std::size_t count) {
    return [count, seen = std::size_t{0}](const json& line, std::size_t) mutable {
        return isEvent(line, "setting") && ++seen >= count;
    };
}

/// The writes of a trace, each with the end (exclusive index) of the commit it belongs to: a
/// write alone ends its own, writes made together (a "together" line before them) end theirs.
struct Commits {
    std::vector<Write> writes;
    std::vector<std::size_t> end;
};

Commits commitsOf(const std::vector<json>& lines) {
    Commits c;
    std::size_t groupEnd = 0;
    for (const json& line : lines) {
        if (isEvent(line, "together")) {
            groupEnd = c.writes.size() + line.value("writes", std::size_t{0});
        } else if (auto write = durability::asWrite(line)) {
            c.writes.push_back(std::move(*write));
            c.end.push_back(std::max(groupEnd, c.writes.size()));
        }
    }
    return c;
}

// The longest run of writes the game makes together (a daily claim), and then some.
constexpr std::size_t kLongestCommit = 16;

std::vector<Write> writesOf(const std::vector<json>& lines) {
    std::vector<Write> writes;
    for (const json& line : lines)
        if (auto write = durability::asWrite(line)) writes.push_back(std::move(*write));
    return writes;
}

bool sameWrite(const Write& a, const Write& b) {
    return a.key == b.key && a.type == b.type && durability::sameValue(a.type, a.value, b.value);
}

std::string describeWrite(const Write& write) {
    return write.key + " = " + write.value.dump() + " (" + write.type + ")";
}

std::string joined(const std::vector<std::string>& faults) {
    std::string text;
    for (const std::string& fault : faults) text += "\n  " + fault;
    return text;
}

/// Children of the game on one data folder, one after another, and what their traces told.
class CrashRun {
public:
    /// game: the executable and any arguments of its own before the game's options.
    CrashRun(std::vector<std::string> game, fs::path dir)
        : game_(std::move(game)), dir_(std::move(dir)) {
        for (const char* sub : {"traces", "output", "replay"}) fs::create_directories(dir_ / sub);
    }

    /// Runs the next child from level (0-based), killed at target's moment or left to end, and
    /// judges the store it left; whether it was killed.
    bool child(int level, const std::optional<Target>& target) {
        const int n = ++children_;
        const fs::path before = dir_ / "replay" / "before";
        std::error_code ec;
        fs::remove_all(before, ec);
        fs::create_directories(before);
        if (fs::exists(data())) fs::copy(data(), before, fs::copy_options::recursive);

        durability::KillMoment kill;
        if (target)
            kill = [finder = MomentFinder(*target)](const json& line, std::size_t index) mutable {
                return finder.reached(line, index);
            };
        const ChildRun run =
            durability::runChild(args(n, data(), trace(n), level), trace(n), output(n), kill);
        if (run.killed) {
            ++kills_;
        } else if (!run.started) {
            faults.push_back("cannot start " + game_[0]);
        } else if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
            faults.push_back("ended with status " + std::to_string(run.status) + ":\n" +
                             lastLines(output(n), 20));
        } else if (target && target->moment != Moment::Line) {
            // A random line near the end of a run may come after this child's own end.
            faults.push_back("the game ended before " + target->describe());
        }
        ledger.apply(run.lines, faults);

        std::string integrity;
        const auto rows = durability::readDatabase(data() / "settings.db", integrity);
        if (integrity != "ok") faults.push_back("integrity check: " + integrity);
        const std::vector<std::string> differ = ledger.differences(rows, faults);
        if (!run.killed) {
            for (const std::string& key : differ)
                faults.push_back("after a child that ended on its own the store holds " +
                                 storedText(rows, key) + ", the traces last said " +
                                 ledger.describe(key));
        } else if (!differ.empty()) {
            judgeUnreported(n, level, run, differ, rows);
        }
        ledger.checkCoins(rows, faults);
        // The store opened cleanly: nothing moved aside, no write refused.
        if (test_files::readFile(output(n)).find("settings:") != std::string::npos)
            faults.push_back("the store complained:\n" + lastLines(output(n), 20));
        return run.killed;
    }

    /// The first level the store does not hold as finished.
    int nextLevel() const {
        int level = 0;
        while (level < kLevels - 1 && ledger.intValue("Quorlix" + std::to_string(level)) == 1)
            ++level;
        return level;
    }
    int kills() const { return kills_; }
    /// Killed children whose store held the one write more that their replay showed.
    int cutShort() const { return cutShort_; }
    int children() const { return children_; }
    const fs::path& dir() const { return dir_; }
    fs::path data() const { return dir_ / "data"; }

    durability::Ledger ledger;
    std::vector<std::string> faults;

private:
    /// Child n's stored values that its trace does not show: they must be what the game commits
    /// right after the last write traced (one write, or the rest of writes made together), as a
    /// replay from the same folder shows. Never an older value, never a later commit.
    void judgeUnreported(int n, int level, const ChildRun& run,
                         const std::vector<std::string>& differ,
                         const std::map<std::string, durability::StoredRow>& rows) {
        const std::vector<Write> traced = writesOf(run.lines);
        const fs::path replayTrace = dir_ / "replay" / ("child" + std::to_string(n) + ".jsonl");
        const fs::path replayOutput = dir_ / "replay" / ("child" + std::to_string(n) + ".txt");
        const ChildRun replay = durability::runChild(
            args(n, dir_ / "replay" / "before", replayTrace, level), replayTrace, replayOutput,
            afterWrites(traced.size() + kLongestCommit));
        const Commits again = commitsOf(replay.lines);
        std::string stored;
        for (const std::string& key : differ) stored += " " + storedText(rows, key) + ";";
        const auto [mismatch, _] = std::mismatch(traced.begin(), traced.end(),
                                                 again.writes.begin(), again.writes.end(), sameWrite);
        if (mismatch != traced.end() || again.writes.size() == traced.size()) {
            const auto at = static_cast<std::size_t>(mismatch - traced.begin());
            faults.push_back("the store holds" + stored +
                             " unreported, and its replay from the "
                             "same folder went another way at write " +
                             std::to_string(at + 1) + " (" +
                             (at < again.writes.size() ? describeWrite(again.writes[at]) : "none") +
                             ", not " + (at < traced.size() ? describeWrite(traced[at]) : "none") +
                             "), so nothing shows it was written next");
            return;
        }
        const std::size_t from = traced.size();
        const std::size_t to = std::min(again.end[from], again.writes.size());
        durability::Ledger next = ledger;
        std::vector<std::string> nextFaults;
        std::string commit;
        for (std::size_t i = from; i < to; ++i) {
            next.accept(again.writes[i], nextFaults);
            commit += " " + describeWrite(again.writes[i]) + ";";
        }
        const std::vector<std::string> still = next.differences(rows, nextFaults);
        if (!still.empty() || !nextFaults.empty()) {
            faults.push_back("the store holds" + stored +
                             " which is neither what the traces last wrote nor the game's "
                             "next commit (" +
                             commit + " )");
            return;
        }
        ledger = std::move(next);
        ++cutShort_;
    }

    static std::string storedText(const std::map<std::string, durability::StoredRow>& rows,
                                  const std::string& key) {
        return durability::describeRow(key, rows.at(key));
    }

    /// Child n's arguments, on that data folder and trace, starting at level (0-based; through the
    /// menu). Each child plays a day after the one before, so the calendar has a reward due.
    std::vector<std::string> args(int n, const fs::path& data, const fs::path& trace,
                                  int level) const {
        const vr::LocalDateTime clock = vr::LocalDateTime::fromFields(2026, 1, 1, 12, 0, 0)
                                            ->plusMinutes(std::int64_t{n} * 25 * 60);
        std::vector<std::string> a = game_;
        a.insert(a.end(), {"--headless", "--autoplay-rewards"});
        a.insert(a.end(), {"--data-dir", data.string(), "--trace", trace.string()});
        a.insert(a.end(), {"--clock", clock.isoText(), "--seed", std::to_string(n + 1)});
        a.insert(a.end(), {"--level", std::to_string(level + 1)});
        return a;
    }
    fs::path trace(int n) const {
        return dir_ / "traces" / ("child" + std::to_string(n) + ".jsonl");
    }
    fs::path output(int n) const {
        return dir_ / "output" / ("child" + std::to_string(n) + ".txt");
    }

    std::vector<std::string> game_;
    fs::path dir_;
    int children_ = 0;
    int kills_ = 0;
    int cutShort_ = 0;
};

TEST(CrashDurability, NothingWrittenBeforeAKillIsLost) {
    const auto began = std::chrono::steady_clock::now();
    durability::TempDir dir("vanride-crash");
    // One uninterrupted run, on a folder of its own, to spread the moments over.
    CrashRun reference({VANRIDE_BINARY}, dir.path() / "reference");
    reference.child(0, std::nullopt);
    ASSERT_TRUE(reference.faults.empty()) << joined(reference.faults);
    const std::vector<Target> targets =
        schedule(durability::readTrace(reference.dir() / "traces" / "child1.jsonl"), kKills);
    ASSERT_EQ(targets.size(), static_cast<std::size_t>(kKills));

    CrashRun run({VANRIDE_BINARY}, dir.path() / "kills");
    for (const Target& target : targets) {
        const int level = target.level >= 0 ? target.level : run.nextLevel();
        run.child(level, target);
        ASSERT_TRUE(run.faults.empty()) << "child " << run.children() << ", killed after "
                                        << target.describe() << ":" << joined(run.faults);
    }
    // Uninterrupted from the first level the store does not hold as finished: a kill between a
    // finish's coins and its level's mark leaves that level to play again, as a player would.
    run.child(run.nextLevel(), std::nullopt);
    ASSERT_TRUE(run.faults.empty()) << "the last child:" << joined(run.faults);
    for (int level = 0; level < kLevels; ++level)
        EXPECT_EQ(run.ledger.intValue("Quorlix" + std::to_string(level)), 1) << level;
    for (const auto& entry : fs::directory_iterator(run.data()))
        EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos)
            << entry.path();

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf(
        "crash durability: %d kills survived over %d children, %d of them with a write cut "
        "short, %d coin payments, %lld coins, %.1f s\n",
        run.kills(), run.children(), run.cutShort(), run.ledger.payments(),
        static_cast<long long>(run.ledger.paid()), seconds);
    EXPECT_GE(run.kills(), 50);
}

// The same judge on a short run of the last level, with the game's own store and with planted
// stores that keep an older value of one row while the trace reports the newer.
struct PlantedCase {
    const char* fault;  // the double's mode; empty: the game itself
    const char* key;
};

class PlantedStore : public ::testing::TestWithParam<PlantedCase> {};

TEST_P(PlantedStore, TheJudgeFindsEveryLostWrite) {
    const PlantedCase& planted = GetParam();
    durability::TempDir dir("vanride-planted");
    std::vector<std::string> game{VANRIDE_BINARY};
    if (*planted.fault) game = {VANRIDE_PLANTED_STORE, planted.fault, planted.key};
    CrashRun run(game, dir.path());
    // Killed (after the daily claim and the spin) and ended children by turns, each playing the
    // last level.
    // Faults that name the planted key, in children that were killed and that ended.
    int inKilled = 0;
    int inEnded = 0;
    for (int i = 0; i < 4; ++i) {
        std::optional<Target> target;
        if (i % 2 == 0) target = Target{Moment::SpinCoins};
        const std::size_t from = run.faults.size();
        const bool killed = run.child(kLevels - 1, target);
        for (std::size_t f = from; f < run.faults.size(); ++f)
            if (*planted.key && run.faults[f].find(planted.key) != std::string::npos)
                ++(killed ? inKilled : inEnded);
    }
    if (!*planted.fault) {
        EXPECT_TRUE(run.faults.empty()) << joined(run.faults);
        return;
    }
    // Found both ways. (What the lost write leads to, such as a spin that never comes back, may
    // bring faults of its own.)
    EXPECT_GT(inKilled, 0) << joined(run.faults);
    EXPECT_GT(inEnded, 0) << joined(run.faults);
}

INSTANTIATE_TEST_SUITE_P(Stores, PlantedStore,
                         ::testing::Values(PlantedCase{"", ""}, PlantedCase{"drop", "SavedDate"},
                                           PlantedCase{"reorder", "SpinButtonState"}),
                         [](const ::testing::TestParamInfo<PlantedCase>& info) {
                             return *info.param.fault
                                        ? std::string(info.param.fault) + "_" + info.param.key
                                        : std::string("the_game_itself");
                         });

}  // namespace
