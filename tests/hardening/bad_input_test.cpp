// Bad stored input: a data folder or settings database that is missing, damaged, truncated,
// read-only or not writable, and stored values no screen would ever write. Each gives one
// clear error line and the game goes on or stops with the runner's status, and nothing the
// player had is lost.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/data_dir.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/settings_store.hpp"
#include "tests/hardening/run_helpers.hpp"

namespace hardening {
namespace {

constexpr uid_t kNobody = 65534;

/// Runs check in a child process without root's right to ignore file modes; its exit status,
/// or 77 when the child could not give that right up.
int withoutRoot(const std::function<int()>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(77);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path().filename());
    std::sort(out.begin(), out.end());
    return out;
}

int errorCount(const vr::LogCapture& capture) {
    int n = 0;
    for (const auto& [level, line] : capture.lines) n += level == vr::LogLevel::Error;
    return n;
}

/// A database holding some progress, closed and checkpointed.
void storeProgress(const fs::path& file) {
    vr::Log log;
    vr::SettingsStore store(log);
    ASSERT_TRUE(store.open(file));
    store.setInt("coins", 4321);
    store.setInt("Quorlix0", 1);
    for (int i = 0; i < 200; ++i) store.setString("pad" + std::to_string(i), std::string(100, 'x'));
    store.flush();
}

// ---- the data folder ----

TEST(BadDataDir, AMissingFolderIsCreatedOwnerOnly) {
    const fs::path data = freshDir() / "not" / "yet" / "there";
    const auto run = runHeadless({"--frames", "5", "--data-dir", data.string()});
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_TRUE(errorLines(run.stderrText).empty()) << run.stderrText;
    EXPECT_EQ(modeOf(data), 0700);
    EXPECT_TRUE(fs::exists(data / "settings.db"));
}

TEST(BadDataDir, AFileInItsPlaceStopsTheRunWithStatus1AndIsLeftAlone) {
    const fs::path data = freshDir() / "data";
    writeFile(data, "my notes");
    const auto run = runHeadless({"--frames", "5", "--data-dir", data.string()});
    EXPECT_EQ(run.status, 1);
    const auto errors = errorLines(run.stderrText);
    ASSERT_EQ(errors.size(), 1u) << run.stderrText;
    EXPECT_NE(errors[0].find(data.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("not a directory"), std::string::npos) << errors[0];
    EXPECT_EQ(readFile(data), "my notes");
}

TEST(BadDataDir, AnUnwritableFolderStopsTheRunWithStatus1) {
    const fs::path data = freshDir() / "data";
    fs::create_directories(data);
    writeFile(data / "keep.txt", "kept");
    fs::permissions(data, fs::perms(0555));
    const int status = withoutRoot([&] {
        vr::Log log;
        vr::LogCapture capture(log);
        if (vr::resolveDataDir(data, log)) return 10;
        if (errorCount(capture) != 1 || !capture.contains(data.string())) return 11;
        app::Options options;
        options.headless = true;
        options.frames = 5;
        options.dataDir = data;
        return app::runGame(options) == 1 ? 0 : 12;
    });
    fs::permissions(data, fs::perms(0700));
    if (status == 77) GTEST_SKIP() << "cannot drop root";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(filesIn(data), std::vector<fs::path>{"keep.txt"});
}

// ---- the settings database ----

TEST(BadDatabase, ADamagedFileIsMovedAsideWholeAndTheGameStartsOnDefaults) {
    const fs::path data = freshDir();
    std::string garbage;
    for (int i = 0; i < 300; ++i) garbage += "this is no database " + std::to_string(i) + "\n";
    writeFile(data / "settings.db", garbage);
    fs::permissions(data / "settings.db", fs::perms(0644));
    const auto run = runHeadless({"--frames", "5", "--data-dir", data.string()});
    EXPECT_EQ(run.status, 0);
    const auto errors = errorLines(run.stderrText);
    ASSERT_EQ(errors.size(), 1u) << run.stderrText;
    EXPECT_NE(errors[0].find("is damaged"), std::string::npos) << errors[0];

    std::vector<fs::path> copies;
    for (const auto& name : filesIn(data))
        if (name.string().starts_with("settings.db.damaged-")) copies.push_back(data / name);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readFile(copies[0]), garbage);
    EXPECT_EQ(modeOf(copies[0]), 0600);
    vr::Log log;
    vr::SettingsStore fresh(log);
    EXPECT_TRUE(fresh.open(data / "settings.db"));
    EXPECT_TRUE(fresh.integrityOk());
}

// A cut file has lost the rows past the cut, so reading it in place would lose them quietly: it
// is moved aside as it is, on a page boundary too, and the game starts on defaults.
TEST(BadDatabase, ATruncatedFileIsMovedAsideWholeWithOneErrorLine) {
    for (const std::uintmax_t keep : {100u, 4096u, 8192u, 10000u}) {
        SCOPED_TRACE(keep);
        const fs::path data = freshDir(std::to_string(keep));
        storeProgress(data / "settings.db");
        const std::string whole = readFile(data / "settings.db");
        ASSERT_GT(whole.size(), keep);
        fs::resize_file(data / "settings.db", keep);
        const std::string cut = whole.substr(0, keep);

        const auto run = runHeadless({"--frames", "5", "--data-dir", data.string()});
        EXPECT_EQ(run.status, 0);
        std::vector<fs::path> copies;  // the file itself; its -wal and -shm go along
        for (const auto& name : filesIn(data)) {
            const std::string text = name.string();
            if (text.starts_with("settings.db.damaged-") && !text.ends_with("-wal") &&
                !text.ends_with("-shm"))
                copies.push_back(data / name);
        }
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(readFile(copies[0]), cut);
        const auto errors = errorLines(run.stderrText);
        ASSERT_EQ(errors.size(), 1u) << run.stderrText;
        EXPECT_NE(errors[0].find("is damaged"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(copies[0].string()), std::string::npos) << errors[0];

        // The fresh file holds none of the old rows, so no half-read progress is written over.
        vr::Log log;
        vr::SettingsStore fresh(log);
        ASSERT_TRUE(fresh.open(data / "settings.db"));
        EXPECT_TRUE(fresh.integrityOk());
        for (const char* key : {"coins", "Quorlix0", "pad0", "pad199"})
            EXPECT_FALSE(fresh.hasKey(key)) << key;
    }
}

TEST(BadDatabase, AReadOnlyFileIsNeitherMovedNorChangedAndTheGameRunsInMemory) {
    const fs::path data = freshDir();
    storeProgress(data / "settings.db");
    const std::string before = readFile(data / "settings.db");
    fs::permissions(data / "settings.db", fs::perms(0444));
    ::chown(data.c_str(), kNobody, kNobody);  // only matters when run as root

    const int status = withoutRoot([&] {
        vr::Log log;
        vr::LogCapture capture(log);
        vr::SettingsStore store(log);
        if (store.open(data / "settings.db")) return 10;
        if (store.persistent()) return 11;
        if (errorCount(capture) != 1 || !capture.contains("read-only")) return 12;
        store.setInt("coins", 1);  // kept for this run only
        if (store.getInt("coins") != 1) return 13;
        store.flush();
        return 0;
    });
    if (status == 77) GTEST_SKIP() << "cannot drop root";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(filesIn(data), std::vector<fs::path>{"settings.db"});
    EXPECT_EQ(readFile(data / "settings.db"), before);
    const int mode = modeOf(data / "settings.db");
    EXPECT_TRUE(mode == 0444 || mode == 0400) << std::oct << mode;
}

// ---- stored values no screen writes ----

/// 100 KB of name: control characters, escapes, broken UTF-8, and text worth keeping.
std::string hostileName() {
    std::string name = "Ada\x01\x1b[2J\n\"\\\x7f\xc2\x85\xff\xfe\xc3(\xe2\x82\xf0\x9f\x9a\x90";
    while (name.size() < 100 * 1024) name += "long name \xe2\x80\x8f\xed\xa0\x80 ";
    return name;
}

TEST(BadStoredValues, AHostileStoreStartsTheGameAndEveryLineStaysOneJsonObject) {
    const fs::path data = freshDir();
    {
        vr::Log log;
        vr::SettingsStore store(log);
        ASSERT_TRUE(store.open(data / "settings.db"));
        store.setInt("Getinfo", 1);
        store.setInt("UserProfileInfo", 1);
        store.setString("UserName", hostileName());
        store.setInt("UserProfile", INT_MAX);
        store.setInt("LogoProfile", -7);
        store.setInt("CountryProfile", 1000);
        store.setInt("coins", INT_MAX);
        store.setString("Quorlix0", "done");
        store.setFloat("Rewardscore", 1e30f);
        store.setFloat("Rewards", 1.0f);
        store.setInt("once", -3);
        store.setString("SavedDate", std::string(50 * 1024, '9') + "\n\xff");
        store.setInt("SpinButtonState", 7);
    }
    const fs::path trace = data / "trace.jsonl";
    bool profileOpened = false;
    app::RunHooks hooks;
    hooks.beforeFrame = [&](vr::Engine& e) {
        if (profileOpened || e.activeSceneName() != "Van_menu") return;
        if (auto* profile = e.findAny("profilepnl")) {
            profile->setActive(true);
            profileOpened = true;
        }
    };
    const auto run = runHeadless(
        {"--seconds", "15", "--data-dir", data.string(), "--trace", trace.string()}, hooks);
    ASSERT_EQ(run.status, 0) << run.stderrText;
    EXPECT_TRUE(profileOpened);
    EXPECT_FALSE(readFile(trace).empty());

    for (const fs::path& file : {trace, data / "analytics.jsonl"}) {
        const auto all = lines(readFile(file));
        for (std::size_t i = 0; i < all.size(); ++i) {
            // The strict parser throws on invalid UTF-8 and on anything but one object.
            try {
                EXPECT_TRUE(nlohmann::json::parse(all[i]).is_object()) << file << ":" << i + 1;
            } catch (const nlohmann::json::exception& e) {
                ADD_FAILURE() << file << ":" << i + 1 << ": " << e.what();
            }
        }
    }

    vr::Log log;
    vr::SettingsStore store(log);
    ASSERT_TRUE(store.open(data / "settings.db"));
    // The profile's start stored the name as its field holds it: short, whole, printable.
    const std::string name = store.getString("UserName");
    EXPECT_TRUE(name.starts_with("Ada")) << name;
    EXPECT_LE(name.size(), 4u * 20);
    EXPECT_NO_THROW((void)nlohmann::json(name).dump());
    for (const char c : name) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << name;
    // What no screen could use is still there as it was.
    EXPECT_EQ(store.getInt("coins"), INT_MAX);
    EXPECT_EQ(store.getString("Quorlix0"), "done");
    EXPECT_EQ(store.getInt("UserProfile"), INT_MAX);
}

}  // namespace
}  // namespace hardening
