// Kills the real game (SIGKILL) at many moments of a whole five-level run and restarts it on the
// same data folder after each kill, so the run goes on from the progress kept. After every kill
// the settings database must be whole and hold every write the traces reported, each key with
// the type it was written with, and the coins must be the sum of what the traces say was paid.
//
// The moments: a seeded spread over the trace of one uninterrupted run, plus the moments right
// after a daily claim, a spin's coins and every level's finish. The parent follows the child's
// trace as it grows and kills on the chosen line; the child may get a little further before the
// signal lands, which is fine: every line it wrote is in the file by then. What can be missing
// from the trace is the one write that reached the database just before the kill and whose
// line was not written yet.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/date_time.hpp"
#include "tests/durability/run_support.hpp"

extern char** environ;

#ifndef VANRIDE_BINARY
#error "VANRIDE_BINARY must name the vanride executable"
#endif
#ifndef VANRIDE_KILLS
#define VANRIDE_KILLS 56
#endif

namespace {

namespace fs = std::filesystem;
using durability::isClick;
using durability::isEvent;
using durability::isSetting;
using nlohmann::json;

constexpr int kLevels = 5;
constexpr int kKills = VANRIDE_KILLS;
constexpr std::uint32_t kSeed = 20261230;
constexpr auto kChildTimeLimit = std::chrono::minutes(10);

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

/// The reward moments first, while the wheel still has its spin (a kill in mid-spin takes it
/// away for good); then the random lines in run order, each level's closed by its finish.
std::vector<Target> schedule(const std::vector<json>& reference, int kills) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < reference.size(); ++i)
        if (isLevelScene(reference[i])) starts.push_back(i);
    if (starts.size() != kLevels) return {};

    std::vector<Target> targets = {
        {Moment::ClaimClick}, {Moment::ClaimCoins}, {Moment::ClaimDone}, {Moment::SpinCoins}};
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

// ---- the child process and its trace ----

class Child {
public:
    Child(const std::vector<std::string>& args, const fs::path& output) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = -1;
            ADD_FAILURE() << "cannot start " << args[0] << ": " << std::strerror(rc);
        }
    }
    ~Child() {
        if (!status_ && pid_ > 0) kill();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    /// The wait status once the child has ended.
    std::optional<int> ended() {
        if (!status_ && pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        }
        return status_;
    }
    /// SIGKILL, then reaps it; the wait status.
    int kill() {
        if (!status_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            status_ = status;
        }
        return *status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

/// Reads a trace file while it grows, woken by inotify on its folder.
class TraceFollower {
public:
    explicit TraceFollower(fs::path file) : file_(std::move(file)) {
        notify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notify_ >= 0)
            inotify_add_watch(notify_, file_.parent_path().c_str(), IN_MODIFY | IN_CREATE);
    }
    ~TraceFollower() {
        if (fd_ >= 0) close(fd_);
        if (notify_ >= 0) close(notify_);
    }
    TraceFollower(const TraceFollower&) = delete;
    TraceFollower& operator=(const TraceFollower&) = delete;

    /// Whole lines written since the last call.
    std::vector<std::string> read() {
        std::vector<std::string> lines;
        if (fd_ < 0) fd_ = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return lines;
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) partial_.append(buffer, n);
        std::size_t from = 0;
        for (std::size_t end; (end = partial_.find('\n', from)) != std::string::npos;
             from = end + 1)
            lines.push_back(partial_.substr(from, end - from));
        partial_.erase(0, from);
        return lines;
    }
    /// Until the folder changes, at most ms milliseconds.
    void wait(int ms) {
        if (notify_ < 0) {
            usleep(static_cast<useconds_t>(ms) * 1000);
            return;
        }
        pollfd p{notify_, POLLIN, 0};
        if (poll(&p, 1, ms) > 0) {
            alignas(inotify_event) char events[4096];
            while (::read(notify_, events, sizeof events) > 0) {
            }
        }
    }

private:
    fs::path file_;
    int fd_ = -1;
    int notify_ = -1;
    std::string partial_;
};

struct ChildRun {
    std::vector<json> lines;  // everything the child wrote
    int status = 0;           // wait status
    bool killed = false;      // by our SIGKILL, not ended on its own
};

/// Runs the game until target's moment (then kills it) or until it ends.
ChildRun runChild(const std::vector<std::string>& args, const fs::path& trace,
                  const fs::path& output, const std::optional<Target>& target) {
    ChildRun run;
    TraceFollower follower(trace);
    Child child(args, output);
    if (!child.started()) return run;
    std::optional<MomentFinder> finder;
    if (target) finder.emplace(*target);
    const auto deadline = std::chrono::steady_clock::now() + kChildTimeLimit;
    std::size_t index = 0;
    for (bool reached = false;;) {
        const bool over = child.ended().has_value();  // read what it wrote after seeing this
        for (const std::string& text : follower.read()) {
            reached = finder &&
                      finder->reached(durability::parseTraceLine(text).value_or(json()), index++);
            if (reached) break;  // kill first; the rest is read from the file afterwards
        }
        if (reached) {
            run.status = child.kill();
            break;
        }
        if (over) {
            run.status = *child.ended();
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the game ran past the time limit; killed";
            run.status = child.kill();
            break;
        }
        follower.wait(20);
    }
    run.killed = WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL;
    run.lines = durability::readTrace(trace);
    return run;
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string lastLines(const fs::path& file, std::size_t count) {
    std::ifstream in(file);
    std::deque<std::string> tail;
    for (std::string line; std::getline(in, line);) {
        tail.push_back(line);
        if (tail.size() > count) tail.pop_front();
    }
    std::string text;
    for (const auto& l : tail) text += l + "\n";
    return text;
}

// ---- what the store must hold ----

struct Row {
    std::string type;
    int storage = SQLITE_NULL;
    json value;
};

/// Every row of the settings table, read-only; `integrity` gets the integrity check's verdict.
std::map<std::string, Row> readDatabase(const fs::path& file, std::string& integrity) {
    std::map<std::string, Row> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    integrity = "no verdict";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        integrity = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings", -1, &stmt, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            Row row;
            row.type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
            row.storage = sqlite3_column_type(stmt, 2);
            if (row.storage == SQLITE_INTEGER)
                row.value = sqlite3_column_int64(stmt, 2);
            else if (row.storage == SQLITE_FLOAT)
                row.value = sqlite3_column_double(stmt, 2);
            else if (row.storage == SQLITE_TEXT)
                row.value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
            rows[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] = std::move(row);
        }
    } else {
        integrity = std::string("no settings table: ") + sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

int storageOf(const std::string& type) {
    return type == "int" ? SQLITE_INTEGER : type == "float" ? SQLITE_FLOAT : SQLITE_TEXT;
}

bool sameValue(const std::string& type, const json& a, const json& b) {
    if (!a.is_primitive() || !b.is_primitive() || a.is_null() || b.is_null()) return false;
    if (type == "float")
        return a.is_number() && b.is_number() &&
               static_cast<float>(a.get<double>()) == static_cast<float>(b.get<double>());
    if (type == "int") return a.is_number_integer() && b.is_number_integer() && a == b;
    return a.is_string() && b.is_string() && a == b;
}

/// The latest value of every key as the traces told it, and the coins they paid.
class Ledger {
public:
    /// Takes in one child's trace.
    void apply(const std::vector<json>& lines) {
        for (const json& line : lines) {
            ASSERT_FALSE(line.is_null()) << "a trace line is not a JSON object";
            if (!isEvent(line, "setting")) continue;
            const std::string key = line.value("key", "");
            const std::string type = line.value("type", "");
            ASSERT_TRUE(type == "int" || type == "float" || type == "string")
                << key << ": " << type;
            const auto known = values_.find(key);
            if (known != values_.end()) {
                EXPECT_EQ(known->second.type, type) << "key " << key << " written with two types";
            }
            if (key == "coins") pay(line.value("value", std::int64_t{0}));
            values_[key] = {type, SQLITE_NULL, line.value("value", json())};
        }
    }

    /// The database after a kill: whole, every reported write in it with its type, and at most
    /// one write newer than the trace, which the ledger then takes in.
    void check(const fs::path& dataDir) {
        std::string integrity;
        const std::map<std::string, Row> rows = readDatabase(dataDir / "settings.db", integrity);
        ASSERT_EQ(integrity, "ok");
        int unreported = 0;
        std::map<std::string, Row> newer;
        for (const auto& [key, row] : rows) {
            EXPECT_EQ(row.storage, storageOf(row.type)) << "key " << key << " typed " << row.type;
            const auto known = values_.find(key);
            if (known == values_.end()) {
                ++unreported;
                newer[key] = row;
                continue;
            }
            EXPECT_EQ(row.type, known->second.type) << "key " << key;
            if (!sameValue(known->second.type, row.value, known->second.value)) {
                ++unreported;
                newer[key] = row;
            }
        }
        for (const auto& [key, known] : values_)
            EXPECT_TRUE(rows.contains(key)) << "lost key " << key << " = " << known.value;
        EXPECT_LE(unreported, 1) << "keys that differ from their last reported write: "
                                 << describe(newer);
        for (const auto& [key, row] : newer) {
            if (key == "coins") pay(row.value.get<std::int64_t>());
            values_[key] = row;
        }
        const auto coins = rows.find("coins");
        EXPECT_EQ(coins == rows.end() ? 0 : coins->second.value.get<std::int64_t>(), paid_);
    }

    std::int32_t intValue(const std::string& key) const {
        const auto it = values_.find(key);
        return it != values_.end() && it->second.value.is_number_integer()
                   ? it->second.value.get<std::int32_t>()
                   : 0;
    }
    std::int64_t paid() const { return paid_; }
    int payments() const { return payments_; }

private:
    void pay(std::int64_t balance) {
        const std::int64_t amount = balance - coins_;
        EXPECT_TRUE(durability::coinAmounts().contains(amount))
            << "coins went from " << coins_ << " to " << balance;
        paid_ += amount;
        coins_ = balance;
        ++payments_;
    }
    static std::string describe(const std::map<std::string, Row>& rows) {
        std::string text;
        for (const auto& [key, row] : rows) text += key + "=" + row.value.dump() + " ";
        return text;
    }

    std::map<std::string, Row> values_;  // storage unused: the trace's type says it
    std::int64_t coins_ = 0;             // the balance as last written
    std::int64_t paid_ = 0;              // the sum of the payments
    int payments_ = 0;
};

// ---- the test ----

class CrashDurability : public ::testing::Test {
protected:
    CrashDurability() {
        fs::create_directories(dir.path() / "traces");
        fs::create_directories(dir.path() / "output");
    }

    /// The game's arguments for child n, which starts at level (0-based; through the menu). Each
    /// child plays a day after the one before, so the calendar has a reward due.
    std::vector<std::string> args(int n, const fs::path& data, int level) const {
        const vr::LocalDateTime clock = vr::LocalDateTime::fromFields(2026, 1, 1, 12, 0, 0)
                                            ->plusMinutes(std::int64_t{n} * 25 * 60);
        std::vector<std::string> a{VANRIDE_BINARY, "--headless", "--autoplay-rewards"};
        a.insert(a.end(), {"--data-dir", data.string(), "--trace", trace(n).string()});
        a.insert(a.end(), {"--clock", clock.isoText(), "--seed", std::to_string(n + 1)});
        a.insert(a.end(), {"--level", std::to_string(level + 1)});
        return a;
    }
    fs::path trace(int n) const {
        return dir.path() / "traces" / ("child" + std::to_string(n) + ".jsonl");
    }
    fs::path output(int n) const {
        return dir.path() / "output" / ("child" + std::to_string(n) + ".txt");
    }

    durability::TempDir dir{"vanride-crash"};
};

TEST_F(CrashDurability, NothingWrittenBeforeAKillIsLost) {
    const auto began = std::chrono::steady_clock::now();
    // One uninterrupted run, on a folder of its own, to spread the moments over.
    const ChildRun reference =
        runChild(args(0, dir.path() / "reference", 0), trace(0), output(0), {});
    ASSERT_TRUE(WIFEXITED(reference.status) && WEXITSTATUS(reference.status) == 0)
        << lastLines(output(0), 20);
    const std::vector<Target> targets = schedule(reference.lines, kKills);
    ASSERT_EQ(targets.size(), static_cast<std::size_t>(kKills));

    const fs::path data = dir.path() / "data";
    Ledger ledger;
    int kills = 0;
    int n = 1;
    auto nextLevel = [&] {
        int level = 0;
        while (level < kLevels - 1 && ledger.intValue("Quorlix" + std::to_string(level)) == 1)
            ++level;
        return level;
    };
    for (const Target& target : targets) {
        SCOPED_TRACE("child " + std::to_string(n) + ", killed after " + target.describe());
        const int level = target.level >= 0 ? target.level : nextLevel();
        const ChildRun run = runChild(args(n, data, level), trace(n), output(n), target);
        if (run.killed) {
            ++kills;
        } else {
            // A line near the end of a run can come after this child's own end.
            ASSERT_EQ(target.moment, Moment::Line) << "the game ended before that moment";
            ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
                << "status " << run.status << "\n"
                << lastLines(output(n), 20);
        }
        ASSERT_NO_FATAL_FAILURE(ledger.apply(run.lines));
        ASSERT_NO_FATAL_FAILURE(ledger.check(data));
        // The store opened cleanly in every child: nothing moved aside, no write refused.
        EXPECT_EQ(fileText(output(n)).find("settings:"), std::string::npos)
            << lastLines(output(n), 20);
        ++n;
    }

    // The last level once more, uninterrupted, on what the kills left.
    const ChildRun last = runChild(args(n, data, kLevels - 1), trace(n), output(n), {});
    EXPECT_TRUE(WIFEXITED(last.status) && WEXITSTATUS(last.status) == 0)
        << lastLines(output(n), 20);
    ledger.apply(last.lines);
    ledger.check(data);
    for (int level = 0; level < kLevels; ++level)
        EXPECT_EQ(ledger.intValue("Quorlix" + std::to_string(level)), 1) << level;
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos)
            << entry.path();

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf(
        "crash durability: %d kills survived over %d children, %d coin payments, "
        "%lld coins, %.1f s\n",
        kills, n, ledger.payments(), static_cast<long long>(ledger.paid()), seconds);
    EXPECT_GE(kills, 50);
}

}  // namespace
