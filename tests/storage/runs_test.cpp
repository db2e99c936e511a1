// Whole runs against the data folder and the files a run reads and writes: one game per
// folder, a trace that cannot be written, scripts read with limits, what `vanride settings`
// prints, and a balance at the top of its range.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>

#include "app/headless.hpp"
#include "app/script.hpp"
#include "engine/data_dir.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"
#include "engine/settings_store.hpp"
#include "platform/ads_sdk/sandbox_config.hpp"
#include "tests/storage/storage_helpers.hpp"

namespace storage_test {
namespace {

// Runs the game and its settings command whole, inside the test's own process, and judges them by
// exit status, captured output and what stays in the data folder. A command line goes through
// options(), which reports a parse error as a test failure and falls back to defaults. Balances
// are put in and read back by helpers that close their store on return, so it is not open when a
// run starts. The script and ads config tests mostly call the loaders directly.
app::Options options(const std::vector<std::string>& args) {
    auto parsed = app::parseOptions(args);
    EXPECT_TRUE(parsed.options) << parsed.error;
    return parsed.options.value_or(app::Options{});
}

void storeCoins(const fs::path& data, std::int32_t coins) {
    vr::Log log;
    vr::SettingsStore store(log);
    ASSERT_TRUE(store.open(data / "settings.db"));
    store.setInt("coins", coins);
}

std::int32_t storedCoins(const fs::path& data) {
    vr::Log log;
    vr::SettingsStore store(log);
    EXPECT_TRUE(store.openReadOnly(data / "settings.db"));
    return store.getInt("coins", -1);
}

// ---- one game per data folder ----

TEST(DataDirLock, ASecondLockWaitsForNothingAndTheFirstGoesWithItsProcess) {
    const fs::path data = freshDir("lock");
    std::string error;
    {
        // Both locks are in one process. A POSIX fcntl record lock belongs to the whole process
        // and would let the second through, so the lock must tell its holders apart more finely.
        vr::DataDirLock first, second;
        ASSERT_EQ(first.lock(data, error), vr::DataDirLock::Result::Locked) << error;
        EXPECT_EQ(second.lock(data, error), vr::DataDirLock::Result::InUse);
    }
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        vr::DataDirLock lock;
        std::string childError;
        // The parent's read blocks until this byte comes, so it tries the lock only once the child
        // has its answer.
        const char ok = lock.lock(data, childError) == vr::DataDirLock::Result::Locked ? 'y' : 'n';
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    vr::DataDirLock meanwhile;
    EXPECT_EQ(meanwhile.lock(data, error), vr::DataDirLock::Result::InUse);
    ::kill(holder, SIGKILL);  // a killed game never leaves the folder locked
    ::waitpid(holder, nullptr, 0);
    // SIGKILL runs no destructors, so this succeeds only if the kernel lets go of the lock with
    // the process. kill may return before the process is gone, which is why the wait comes first.
    vr::DataDirLock after;
    EXPECT_EQ(after.lock(data, error), vr::DataDirLock::Result::Locked) << error;
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(OneGamePerFolder, ASecondGameStopsWithItsOwnStatusAndTheSettingsCommandStillReads) {
    const fs::path data = freshDir("second_game");
    storeCoins(data, 3700);
    int secondStatus = -1, settingsStatus = -1;
    std::string secondErr, settingsOut;
    app::RunHooks hooks;
    hooks.beforeFrame = [&](vr::Engine& engine) {
        // The first game holds the folder while this hook runs, so both nested calls meet a folder
        // in use. One frame is picked to run them once; if it never came, settingsStatus would
        // stay -1 and fail the check.
        if (engine.time().frameCount() != 30) return;
        std::tie(secondErr, secondStatus) = capture(2, [&] {
            return app::runGame(options({"--headless", "--autoplay", "--data-dir", data.string()}));
        });
        std::tie(settingsOut, settingsStatus) = capture(1, [&] {
            return app::printSettings(options({"settings", "--data-dir", data.string()}));
        });
    };
    EXPECT_EQ(app::runGame(options({"--headless", "--seconds", "2", "--data-dir", data.string()}),
                           hooks),
              0);
    EXPECT_EQ(secondStatus, app::kExitDataDirInUse);
    EXPECT_EQ(countOf(secondErr, "\n"), 1) << secondErr;
    EXPECT_NE(secondErr.find("in use"), std::string::npos) << secondErr;
    EXPECT_NE(secondErr.find(data.string()), std::string::npos) << secondErr;
    EXPECT_EQ(settingsStatus, 0);
    EXPECT_NE(settingsOut.find("coins\tint\t3700\n"), std::string::npos) << settingsOut;
    EXPECT_EQ(storedCoins(data), 3700);
    // The lock went with the first game.
    EXPECT_EQ(app::runGame(options({"--headless", "--frames", "3", "--data-dir", data.string()})), 0);
}

// ---- the trace ----

TEST(Trace, ATraceThatCannotBeWrittenGivesOneLineAndItsOwnStatus) {
    const fs::path data = freshDir("trace_full");
    // /dev/full opens normally and fails writes with ENOSPC, so the trace breaks after a good
    // open. "-" sends it to standard output, which is pointed at the same device below.
    for (const char* target : {"/dev/full", "-"}) {
        SCOPED_TRACE(target);
        const auto run = [&] {
            return app::runGame(options({"--headless", "--frames", "60", "--data-dir",
                                         data.string(), "--trace", target}));
        };
        std::string err;
        int status = 0;
        if (std::string_view(target) == "-") {
            // Standard output on a full disk.
            std::tie(err, status) = capture(2, [&] {
                // Text that stdio still holds must leave for the real output before fd 1 changes.
                std::fflush(stdout);
                const int saved = ::dup(1);
                const int full = ::open("/dev/full", O_WRONLY);
                ::dup2(full, 1);
                ::close(full);
                const int result = run();
                // The rest of the buffer is spent on /dev/full before fd 1 comes back, and the
                // sticky error flag is cleared, so neither reaches later tests.
                std::fflush(stdout);
                std::clearerr(stdout);
                ::dup2(saved, 1);
                ::close(saved);
                return result;
            });
        } else {
            std::tie(err, status) = capture(2, run);
        }
        EXPECT_EQ(status, app::kExitTraceIncomplete);
        EXPECT_EQ(countOf(err, "the trace is incomplete"), 1) << err;
    }
}

// ---- scripts and recordings ----

TEST(ScriptFiles, WhatIsNotASmallRegularFileIsRefusedInOneShortLine) {
    const fs::path dir = freshDir("scripts");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    {
        std::ofstream big(dir / "big");
        big << "0.5 press Skip\n";
    }
    fs::resize_file(dir / "big", app::kMaxScriptBytes + 1);  // sparse: costs no disk
    writeFile(dir / "long_line", "0.5 type username " + std::string(2 << 20, 'a') + "\n");
    // 900 << 10 is 921,600 bytes, under the 1 MiB line limit, so this line gets past that check
    // and is refused for its token. The error gives the token's size, not its whole text.
    writeFile(dir / "long_token", "0.5 " + std::string(900 << 10, 'x') + "\n");
    writeFile(dir / "escapes", "0.5 \x1b]0;owned\x07\x1b[2J\r\n");
    struct Case {
        fs::path file;
        const char* fragment;
    };
    const Case cases[] = {
        {dir / "fifo", "not a regular file"},       {dir / "folder", "not a regular file"},
        {"/dev/zero", "not a regular file"},        {dir / "big", "larger than 64 MiB"},
        {dir / "long_line", "longer than 1 MiB"},   {dir / "long_token", "(921600 bytes)"},
        {dir / "escapes", "'\\x1b]0;owned\\x07\\x1b[2J'"}, {dir / "missing", "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        const auto loaded = app::loadScript(c.file.string());
        const auto* error = std::get_if<std::string>(&loaded);
        ASSERT_NE(error, nullptr);
        EXPECT_NE(error->find(c.fragment), std::string::npos) << *error;
        EXPECT_LT(error->size(), 400u);
        // The range below 0x20 includes the newline, which keeps the error to one line. Without
        // the cast, bytes above 0x7f would be negative where char is signed and would fail the
        // check.
        for (const char byte : *error)
            EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) << *error;
    }
}

TEST(ScriptFiles, AnAdsConfigThatIsNotASmallRegularFileIsRefusedWithoutWaiting) {
    const fs::path dir = freshDir("ads_configs");
    // Nothing writes to this FIFO and /dev/zero never ends, so a loader that simply read them to
    // the end would not return.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    {
        std::ofstream big(dir / "big");
        big << "{}";
    }
    fs::resize_file(dir / "big", (1u << 20) + 1);
    const std::pair<fs::path, const char*> cases[] = {
        {dir / "fifo", "not a regular file"},
        {dir / "folder", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir / "big", "larger than 1 MiB"},
    };
    for (const auto& [file, fragment] : cases) {
        const auto loaded = vr::ads::loadSandboxConfig(file.string());
        const auto* error = std::get_if<std::string>(&loaded);
        ASSERT_NE(error, nullptr) << file;
        EXPECT_NE(error->find(fragment), std::string::npos) << *error;
    }
}

TEST(ScriptFiles, ANameFromAScriptReachesTheLogEscaped) {
    const fs::path dir = freshDir("script_names");
    writeFile(dir / "script", "0.1 press \x1b[2J\x1b[31mSkip\n");
    const auto [err, status] = capture(2, [&] {
        return app::runGame(options({"--headless", "--seconds", "1", "--data-dir",
                                     (dir / "data").string(), "--script",
                                     (dir / "script").string()}));
    });
    // A press on a name that no button has is logged and the run still ends with status 0.
    EXPECT_EQ(status, 0);
    EXPECT_NE(err.find("no button named '\\x1b[2J\\x1b[31mSkip'"), std::string::npos) << err;
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
}

// ---- vanride settings ----

TEST(SettingsCommand, ValuesAndKeysCannotForgeALine) {
    const fs::path data = freshDir("settings_print");
    {
        vr::Log log;
        vr::SettingsStore store(log);
        ASSERT_TRUE(store.open(data / "settings.db"));
        // Printed raw, this value would give a second line that reads as a coins row of 999999.
        // The last backslash must come out doubled, so that text and escapes stay apart.
        store.setString("UserName", "Ada\ncoins\tint\t999999\x1b[2J\\");
        // The literal is split because a hex escape takes every hex digit after it: \x9b1 would be
        // one number. The bytes c2 9b are U+009B in UTF-8, a control character, and ff is not
        // valid UTF-8.
        store.setString("odd\tkey\n", "\xc2\x9b" "1m\xff");
        store.setInt("coins", 12);
    }
    const auto [out, status] = capture(1, [&] {
        return app::printSettings(options({"settings", "--data-dir", data.string()}));
    });
    EXPECT_EQ(status, 0);
    // Rows come out by key in byte order, capitals first, not in the order they were set.
    EXPECT_EQ(out,
              "UserName\tstring\tAda\\ncoins\\tint\\t999999\\x1b[2J\\\\\n"
              "coins\tint\t12\n"
              "odd\\tkey\\n\tstring\t\\xc2\\x9b1m\\xff\n");
}

// ---- coins at the top of the range ----

TEST(Coins, AWholeRunThroughTheTopOfTheRangeStopsThere) {
    const fs::path data = freshDir("coins_top");
    // Below the top by less than the run pays (3,700: five finishes, a day's reward, a spin).
    storeCoins(data, INT_MAX - 3000);
    const auto [out, status] = capture(1, [&] {
        return app::runGame(options({"--headless", "--autoplay", "--autoplay-rewards",
                                     "--data-dir", data.string()}));
    });
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(storedCoins(data), INT_MAX);
}

}  // namespace
}  // namespace storage_test
