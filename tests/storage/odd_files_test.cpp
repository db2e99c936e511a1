// Links and odd files planted in the data folder: the game opens none of them through a link,
// changes none it did not create, and says so in one line naming the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.hpp"
#include "engine/settings_store.hpp"
#include "platform/app_services/event_log.hpp"
#include "tests/storage/storage_helpers.hpp"

namespace storage_test {
namespace {

// Puts one odd file at a time where the game is about to open its own, runs an opener on the
// folder, and compares the plant and a file outside the folder with what they were before. Three
// openers meet six kinds of plant, so a new row in the opener table gets the same checks. The
// tests after it cover another user's database, the modes of files the game creates, and the event
// log's size cap.
enum class Plant { LinkToFile, DanglingLink, HardLink, Fifo, Folder, OtherUsers };

const char* plantName(Plant plant) {
    switch (plant) {
        case Plant::LinkToFile: return "a link to a file";
        case Plant::DanglingLink: return "a link to nothing";
        case Plant::HardLink: return "a second name of a file";
        case Plant::Fifo: return "a FIFO";
        case Plant::Folder: return "a folder";
        case Plant::OtherUsers: return "another user's file";
    }
    return "";
}

/// Plants `plant` under `name` in `data`; `victim` is the file outside that a link names.
void plantAt(const fs::path& data, const std::string& name, Plant plant, const fs::path& victim) {
    const fs::path at = data / name;
    switch (plant) {
        case Plant::LinkToFile: fs::create_symlink(victim, at); break;
        // Nothing has this name, so creating a file through the link would make victim.txt.new
        // beside the victim; the test looks for it afterwards.
        case Plant::DanglingLink: fs::create_symlink(victim.string() + ".new", at); break;
        case Plant::HardLink: fs::create_hard_link(victim, at); break;
        // Opening a FIFO can block until its other end is opened, so an opener that waits would
        // hang the test. A failed ASSERT leaves this helper only; the caller's lstat then stops
        // the test, as nothing was planted.
        case Plant::Fifo: ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); break;
        case Plant::Folder: fs::create_directory(at); break;
        case Plant::OtherUsers:
            writeFile(at, "someone else's\n");
            ::chmod(at.c_str(), 0644);
            // Root gets past the permission bits, so a refusal has to rest on the owner and not on
            // mode 0644.
            ASSERT_EQ(::chown(at.c_str(), kNobody, kNobody), 0) << "needs root";
            break;
    }
}

struct Opener {
    const char* name;  // the file planted
    /// Opens what the game keeps in `data`, returns whether it got a file to write to.
    std::function<bool(const fs::path& data, vr::Log& log)> open;
};

// Settings appear twice because the store has to mind both its database and the write-ahead log
// beside it. In the second row only the -wal name is planted and settings.db does not exist yet.
const Opener kOpeners[] = {
    {"settings.db",
     [](const fs::path& data, vr::Log& log) {
         vr::SettingsStore store(log);
         store.open(data / "settings.db");
         store.setInt("coins", 500);  // kept in memory
         EXPECT_EQ(store.getInt("coins"), 500);
         return store.persistent();
     }},
    {"settings.db-wal",
     [](const fs::path& data, vr::Log& log) {
         vr::SettingsStore store(log);
         store.open(data / "settings.db");
         store.setInt("coins", 500);
         return store.persistent();
     }},
    {"analytics.jsonl",
     [](const fs::path& data, vr::Log& log) {
         vr::appservices::EventLogFile file(log);
         file.open(data);
         // The caller expects one log line in total, so this append after a refused open must add
         // none.
         file.append("{\"name\":\"ad_show\"}\n");
         return file.isOpen();
     }},
};

TEST(OddFiles, NoneIsFollowedChangedOrAppendedToAndEachGetsOneLineNamingIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting another user's file needs root";
    for (const auto& opener : kOpeners) {
        for (Plant plant : {Plant::LinkToFile, Plant::DanglingLink, Plant::HardLink, Plant::Fifo,
                            Plant::Folder, Plant::OtherUsers}) {
            SCOPED_TRACE(std::string(opener.name) + " is " + plantName(plant));
            const fs::path dir = freshDir("odd");
            const fs::path data = dir / "data", victim = dir / "victim.txt";
            fs::create_directories(data);
            writeFile(victim, "the user's own file\nlast line");
            ::chmod(victim.c_str(), 0644);
            plantAt(data, opener.name, plant, victim);
            const fs::path at = data / opener.name;
            // lstat describes the plant itself. A plain stat would fail on the dangling link and
            // show the victim's inode for the other one.
            struct stat before {};
            ASSERT_EQ(::lstat(at.c_str(), &before), 0);
            // Of the six kinds only the hard link and the other user's file are regular here;
            // reading the FIFO would wait for a writer.
            const std::string plantedBytes = S_ISREG(before.st_mode) ? readFile(at) : "";

            vr::Log log;
            vr::LogCapture lines(log);
            EXPECT_FALSE(opener.open(data, log));

            // Fatal, since the next checks index the first line. The opener's store or event log
            // is already destroyed, so anything logged on closing counts too.
            ASSERT_EQ(lines.lines.size(), 1u);
            EXPECT_EQ(lines.lines[0].first, vr::LogLevel::Error);
            EXPECT_NE(lines.lines[0].second.find(at.string()), std::string::npos)
                << lines.lines[0].second;
            EXPECT_EQ(readFile(victim), "the user's own file\nlast line");
            EXPECT_EQ(modeOf(victim), 0644);
            EXPECT_FALSE(fs::exists(victim.string() + ".new"));
            struct stat after {};
            ASSERT_EQ(::lstat(at.c_str(), &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_ino, before.st_ino);
            if (S_ISREG(after.st_mode)) {
                EXPECT_EQ(readFile(at), plantedBytes);
            }
        }
    }
}

TEST(OddFiles, AnotherUsersDatabaseIsReadButNeverWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "planting another user's file needs root";
    const fs::path data = freshDir("foreign_db");
    {
        // This store closes at the end of the block, before the owner changes, so 3700 is in
        // settings.db when its bytes are recorded.
        vr::Log log;
        vr::SettingsStore store(log);
        ASSERT_TRUE(store.open(data / "settings.db"));
        store.setInt("coins", 3700);
    }
    ASSERT_EQ(::chown((data / "settings.db").c_str(), kNobody, kNobody), 0);
    const std::string before = readFile(data / "settings.db");

    vr::Log log;
    vr::LogCapture lines(log);
    vr::SettingsStore store(log);
    EXPECT_FALSE(store.open(data / "settings.db"));
    EXPECT_EQ(store.getInt("coins"), 3700);
    store.setInt("coins", 4200);
    EXPECT_EQ(store.getInt("coins"), 4200);
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_NE(lines.lines[0].second.find("belongs to another user"), std::string::npos);
    EXPECT_EQ(readFile(data / "settings.db"), before);
    // One entry means settings.db alone, with no -wal, -shm or copy beside it while the store is
    // still open.
    EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1);
}

TEST(OwnFiles, EveryFileTheGameCreatesIsOwnerOnlyWhateverTheUmask) {
    const fs::path data = freshDir("modes");
    // A zero umask masks no bits, so a file created with a wide mode would keep it and show below.
    const mode_t saved = ::umask(0);
    {
        vr::Log log;
        vr::SettingsStore store(log);
        ASSERT_TRUE(store.open(data / "settings.db"));
        store.setInt("coins", 1);
        vr::appservices::EventLogFile events(log);
        // An event line is 25 bytes here, so 60 bytes hold two and five events force a rotation,
        // which creates analytics.jsonl.1.
        ASSERT_TRUE(events.open(data, 60));
        for (int i = 0; i < 5; ++i) events.append("{\"name\":\"ad_show\",\"n\":" + std::to_string(i) + "}\n");
        // Checked while the store is open, because SQLite normally removes -wal and -shm on the
        // last close. modeOf gives -1 for a missing file, so absence fails too.
        for (const char* name : {"settings.db", "settings.db-wal", "settings.db-shm",
                                 "analytics.jsonl", "analytics.jsonl.1"}) {
            EXPECT_EQ(modeOf(data / name), 0600) << name;
        }
    }
    ::umask(saved);
}

/// Every line of a file, each checked to be one whole JSON object.
std::vector<nlohmann::json> jsonLines(const fs::path& file) {
    std::vector<nlohmann::json> out;
    std::istringstream in(readFile(file));
    for (std::string line; std::getline(in, line);) {
        out.push_back(nlohmann::json::parse(line, nullptr, false));
        EXPECT_FALSE(out.back().is_discarded()) << line;
    }
    return out;
}

TEST(EventLogCap, TheLogRotatesToOneOlderFileAndNeitherPassesTheCap) {
    const fs::path dir = freshDir("cap");
    const fs::path data = dir / "data", victim = dir / "victim.txt";
    fs::create_directories(data);
    writeFile(victim, "keep me");
    // A link where the older file goes is replaced as a name, never written through.
    fs::create_symlink(victim, data / "analytics.jsonl.1");
    // The first run writes ten lines of 25 bytes and thirty of 26, 1,030 in all, so it already
    // rotates. All 120 events take 3,130 bytes, more than two capped files hold, so the oldest
    // must go.
    constexpr std::uint64_t kCap = 1000;
    vr::Log log;
    vr::LogCapture lines(log);
    int written = 0;
    for (int run = 0; run < 3; ++run) {  // the cap holds across runs too
        vr::appservices::EventLogFile events(log);
        ASSERT_TRUE(events.open(data, kCap));
        for (int i = 0; i < 40; ++i, ++written)
            events.append("{\"name\":\"ad_show\",\"n\":" + std::to_string(written) + "}\n");
    }
    EXPECT_TRUE(lines.lines.empty());
    EXPECT_EQ(readFile(victim), "keep me");
    EXPECT_LE(fs::file_size(data / "analytics.jsonl"), kCap);
    EXPECT_LE(fs::file_size(data / "analytics.jsonl.1"), kCap);
    // The two files hold the newest events, in order, without a gap.
    auto events = jsonLines(data / "analytics.jsonl.1");
    // The older file comes first, so the numbers must rise by one across the join; the last is
    // 119.
    for (auto& line : jsonLines(data / "analytics.jsonl")) events.push_back(line);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["n"], written - 1);
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_EQ(events[i]["n"].get<int>(), events[i - 1]["n"].get<int>() + 1);
}

}  // namespace
}  // namespace storage_test
