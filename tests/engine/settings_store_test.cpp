/*
 * Tests a typed key-value settings store kept in an SQLite file: round trips, type mismatches,
 * hooks, crash survival, damaged files and fallback to memory. The fixture gives each test its own
 * folder and log. Tests write through one store, then look at the result through a second store,
 * through rawRows, which bypasses the store, or as raw bytes. Crash and full-disk cases run in a
 * forked child, so that the kill or the file-size limit does not touch the test process; the
 * parent then opens what the child left behind.
 */
#include "engine/settings_store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/log.hpp"

namespace vr {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte as it is, which the before-and-after comparisons of database files
// need. A file that cannot be opened reads as an empty string.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the bytes are written out before the
// caller opens the file. Old content is dropped.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

/// Runs fixed SQL on a database of its own, to build files as other programs or damage leave them.
void runSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(db);
}

/// Every row as "key|type|typeof(value)|value", read past the store.
std::vector<std::string> rawRows(const fs::path& file) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // In SQL, joining with NULL gives NULL, so a row whose value is NULL arrives as a null column
    // and is listed as plain "NULL". A file without a settings table gives an empty list.
    sqlite3_exec(
        db, "SELECT key || '|' || type || '|' || typeof(value) || '|' || value FROM settings",
        [](void* out, int, char** columns, char**) {
            static_cast<std::vector<std::string>*>(out)->emplace_back(columns[0] ? columns[0]
                                                                                 : "NULL");
            // Any other result would make sqlite3_exec stop before the next row.
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
    // Sorted, so that comparisons do not depend on the order in which SQLite returns rows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

/// Runs `body` in a forked child; returns its wait status. The child ends with body's result.
template <typename Body>
int inChild(Body body) {
    const pid_t pid = fork();
    // _exit skips the exit handlers and stream buffers copied from the parent, so the child
    // neither repeats test output nor runs the rest of the suite. Just the low 8 bits of the
    // result reach the parent, hence the small codes.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Captured lines are pairs of level and text; this counts by level, so lines of other levels do
// not disturb the tests that use it.
std::size_t errorCount(const LogCapture& capture) {
    return static_cast<std::size_t>(
        std::count_if(capture.lines.begin(), capture.lines.end(),
                      [](const auto& line) { return line.first == LogLevel::Error; }));
}

class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // finished name is read back from it.
        std::string pattern = testing::TempDir() + "settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = dir_ / "settings.db";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Lists the damaged databases that a store has set aside. Their -wal and -shm companions are
    // left out, so one damaged database counts once, and sorting removes the unspecified order of
    // directory_iterator.
    std::vector<fs::path> movedAside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("settings.db.damaged-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm"))
                found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir_;
    fs::path file_;
    Log log_;
};

// Keys and values that break naive SQL, text handling or float formatting.
const std::vector<std::pair<std::string, std::int32_t>> kInts = {
    {"Quorlix10", 1},
    {"zero", 0},
    {"lowest", std::numeric_limits<std::int32_t>::min()},
    {"highest", std::numeric_limits<std::int32_t>::max()},
    {"it's a \"key\"", -7},
    {"'); DROP TABLE settings; --", 3},
};
// NaN is not in the list because setFloat refuses it.
const std::vector<std::pair<std::string, float>> kFloats = {
    {"tenth", 0.1f},
    {"whole", 8.0f},
    {"negative zero", -0.0f},
    {"smallest", std::numeric_limits<float>::denorm_min()},
    {"largest", std::numeric_limits<float>::max()},
    {"most negative", std::numeric_limits<float>::lowest()},
    {"infinite", std::numeric_limits<float>::infinity()},
};
// The string with a NUL is built with its length, 6 + 1 + 5 = 12; without it the constructor would
// stop at the NUL and test just "before".
const std::vector<std::pair<std::string, std::string>> kStrings = {
    {"empty", ""},
    {"quotes", "it's \"quoted\" `twice`"},
    {"lines", "first\nsecond\r\nthird\t"},
    {"unicode", "Zoë drives 🚐 to 東京"},
    {"ключ", "значение"},
    {"with nul", std::string("before\0after", 12)},
    {"sql", "x'); DELETE FROM settings; --"},
};

// The three tables share no key. A key used twice would be replaced by the later write, and both
// expectAll and the entry count would fail.
void writeAll(SettingsStore& store) {
    for (const auto& [key, value] : kInts) store.setInt(key, value);
    for (const auto& [key, value] : kFloats) store.setFloat(key, value);
    for (const auto& [key, value] : kStrings) store.setString(key, value);
}

// The defaults 42, 42.0f and "?" occur in none of the tables, so a lost key cannot pass as a
// stored value.
void expectAll(const SettingsStore& store) {
    for (const auto& [key, value] : kInts) EXPECT_EQ(store.getInt(key, 42), value) << key;
    for (const auto& [key, value] : kFloats)  // bitwise: -0, denormals and infinity exactly
        EXPECT_EQ(std::bit_cast<std::uint32_t>(store.getFloat(key, 42.0f)),
                  std::bit_cast<std::uint32_t>(value))
            << key;
    for (const auto& [key, value] : kStrings) EXPECT_EQ(store.getString(key, "?"), value) << key;
}

TEST_F(SettingsStoreTest, EveryTypeRoundTripsThroughTheFile) {
    {
        // The scope closes this store before the next one opens, so the second round of checks
        // reads values that came from the file.
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file_));
        writeAll(store);
        expectAll(store);
    }
    LogCapture capture(log_);
    SettingsStore reopened(log_);
    ASSERT_TRUE(reopened.open(file_));
    expectAll(reopened);
    // 6 ints, 7 floats and 7 strings make 20 entries.
    EXPECT_EQ(reopened.entries().size(), kInts.size() + kFloats.size() + kStrings.size());
    EXPECT_TRUE(capture.lines.empty());
    EXPECT_TRUE(reopened.integrityOk());
}

TEST_F(SettingsStoreTest, AbsentKeysGiveDefaultsQuietly) {
    LogCapture capture(log_);
    SettingsStore store(log_);
    store.openInMemory();
    EXPECT_EQ(store.getInt("absent"), 0);
    EXPECT_EQ(store.getInt("absent", 7), 7);
    EXPECT_EQ(store.getFloat("absent"), 0.0f);
    EXPECT_EQ(store.getFloat("absent", 2.5f), 2.5f);
    EXPECT_EQ(store.getString("absent"), "");
    EXPECT_EQ(store.getString("absent", "fallback"), "fallback");
    EXPECT_EQ(store.findString("absent"), nullptr);
    EXPECT_FALSE(store.hasKey("absent"));
    EXPECT_TRUE(capture.lines.empty());

    // The stored values equal the built-in defaults, so hasKey has to tell presence from value.
    store.setInt("i", 0);
    store.setFloat("f", 0.0f);
    store.setString("s", "");
    EXPECT_TRUE(store.hasKey("i"));
    EXPECT_TRUE(store.hasKey("f"));
    EXPECT_TRUE(store.hasKey("s"));
    // Keys are case-sensitive.
    EXPECT_FALSE(store.hasKey("I"));
}

TEST_F(SettingsStoreTest, ReadingWithAnotherTypeGivesTheDefaultAndLogsOnce) {
    struct Case {
        SettingType written;
        SettingType read;
    };
    const Case cases[] = {
        {SettingType::Int, SettingType::Float},  {SettingType::Int, SettingType::String},
        {SettingType::Float, SettingType::Int},  {SettingType::Float, SettingType::String},
        {SettingType::String, SettingType::Int}, {SettingType::String, SettingType::Float},
    };
    SettingsStore store(log_);
    store.openInMemory();
    for (const auto& [written, read] : cases) {
        // Each pair of types gets its own key, because the log line is given once per key and a
        // shared key would silence the later cases.
        const std::string key = "key_" + std::string(settingTypeName(written)) + "_as_" +
                                std::string(settingTypeName(read));
        SCOPED_TRACE(key);
        if (written == SettingType::Int) store.setInt(key, 5);
        if (written == SettingType::Float) store.setFloat(key, 5.5f);
        if (written == SettingType::String) store.setString(key, "five");

        // Starts after the write and is renewed for each case, so the count of lines covers the
        // reads of this key alone.
        LogCapture capture(log_);
        if (read == SettingType::Int) {
            EXPECT_EQ(store.getInt(key, -3), -3);
        } else if (read == SettingType::Float) {
            EXPECT_EQ(store.getFloat(key, -3.5f), -3.5f);
        } else {
            EXPECT_EQ(store.getString(key, "dflt"), "dflt");
            // findString gives nullptr for a key of another type as well as for an absent one, and
            // this second mismatched read adds no line.
            EXPECT_EQ(store.findString(key), nullptr);
        }
        // Once per key, however often it is read.
        ASSERT_EQ(capture.lines.size(), 1u);
        const auto& [level, text] = capture.lines.front();
        EXPECT_EQ(level, LogLevel::Error);
        EXPECT_NE(text.find("'" + key + "'"), std::string::npos) << text;
        EXPECT_NE(text.find(settingTypeName(written)), std::string::npos) << text;
        EXPECT_NE(text.find(settingTypeName(read)), std::string::npos) << text;
        EXPECT_TRUE(store.hasKey(key));
        // A reader that asks every frame gives no more lines.
        for (int frame = 0; frame < 100; ++frame) store.getInt(key), store.getString(key);
        // For an int key first misread as a float, the getString calls in the loop are a new kind
        // of mismatch, yet stay silent: the limit counts keys, not pairs of types.
        EXPECT_EQ(capture.lines.size(), 1u);
    }
}

TEST_F(SettingsStoreTest, WritingANewTypeReplacesTheKey) {
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file_));
        store.setInt("changes", 1);
        store.setString("changes", "now text");
    }
    SettingsStore store(log_);
    ASSERT_TRUE(store.open(file_));
    EXPECT_EQ(store.getString("changes"), "now text");
    // A single entry shows that the type is not part of a key's identity: the string took the
    // place of the int.
    ASSERT_EQ(store.entries().size(), 1u);
    EXPECT_EQ(store.entries()[0].type(), SettingType::String);
}

TEST_F(SettingsStoreTest, EntriesAreSortedByKeyWithTheirTypes) {
    SettingsStore store(log_);
    store.openInMemory();
    store.setString("b", "text");
    store.setFloat("a", 0.5f);
    store.setInt("Quorlix2", 1);
    store.setInt("Quorlix10", 1);
    store.setInt("a", 3);  // rewrite: still one entry

    const auto entries = store.entries();
    std::vector<std::string> keys;
    for (const auto& entry : entries) keys.push_back(entry.key);
    // Keys sort by character, not by number or alphabet: "Quorlix10" comes before "Quorlix2"
    // because '1' is less than '2', and capitals come before small letters.
    EXPECT_EQ(keys, (std::vector<std::string>{"Quorlix10", "Quorlix2", "a", "b"}));
    // "a" was first written as a float; the later int write changed its type.
    EXPECT_EQ(entries[2].type(), SettingType::Int);
    EXPECT_EQ(entries[3].type(), SettingType::String);
}

TEST(SettingsStoreFormat, ValuesPrintShortestExact) {
    // 2147483648 does not fit a 32-bit int, so the lowest value is spelled as a subtraction.
    EXPECT_EQ(formatSettingValue(std::int32_t{-2147483647 - 1}), "-2147483648");
    EXPECT_EQ(formatSettingValue(0.1f), "0.1");
    EXPECT_EQ(formatSettingValue(8.0f), "8");
    // The smallest denormal is about 1.4e-45, but one digit is enough to read the same float back.
    // In the same way 0.1f needs no more than "0.1".
    EXPECT_EQ(formatSettingValue(std::numeric_limits<float>::denorm_min()), "1e-45");
    // Strings come out raw, with no added quotes or escapes.
    EXPECT_EQ(formatSettingValue(std::string("a \"b\"\n")), "a \"b\"\n");
    EXPECT_EQ(settingTypeName(SettingType::Float), "float");
}

TEST_F(SettingsStoreTest, HooksSeeEveryWriteAndFlush) {
    SettingsStore store(log_);
    store.openInMemory();
    std::vector<std::string> seen;
    // The hook receives the new value with its type, so the change of "n" from int to float shows
    // up as a second write.
    store.onWrite = [&seen](std::string_view key, const SettingValue& value) {
        seen.push_back(std::string(key) + "=" + formatSettingValue(value));
    };
    store.onFlush = [&seen] { seen.push_back("flush"); };
    store.setInt("n", 1);
    store.setFloat("n", 1.5f);
    store.setString("s", "x");
    store.flush();
    EXPECT_EQ(seen, (std::vector<std::string>{"n=1", "n=1.5", "s=x", "flush"}));
}

TEST_F(SettingsStoreTest, NanIsRefusedAndTheOldValueKept) {
    SettingsStore store(log_);
    store.openInMemory();
    store.setFloat("f", 2.0f);
    LogCapture capture(log_);
    // NaN is turned away before it replaces anything: the old 2.0f stays readable and one error
    // names the key.
    store.setFloat("f", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store.getFloat("f"), 2.0f);
    EXPECT_EQ(errorCount(capture), 1u);
    EXPECT_TRUE(capture.contains("'f'"));
}

TEST_F(SettingsStoreTest, UnflushedWritesSurviveSigkill) {
    const int status = inChild([this] {
        Log log;
        SettingsStore store(log);
        if (!store.open(file_)) return 1;
        store.setInt("count", 1);
        store.setInt("count", 2);
        store.setFloat("ratio", 0.3f);
        store.setString("name", "Zoë\n");
        // SIGKILL cannot be caught and runs no destructors, so the store never gets to close or
        // flush. Code 2 would mean that the process outlived the signal.
        raise(SIGKILL);
        return 2;
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_TRUE(fs::exists(fs::path(file_) += "-wal"));  // really never checkpointed

    LogCapture capture(log_);
    SettingsStore store(log_);
    ASSERT_TRUE(store.open(file_));
    // The later of the two writes to the same key must win when the log is replayed.
    EXPECT_EQ(store.getInt("count"), 2);
    EXPECT_EQ(store.getFloat("ratio"), 0.3f);
    EXPECT_EQ(store.getString("name"), "Zoë\n");
    EXPECT_TRUE(store.integrityOk());
    EXPECT_TRUE(capture.lines.empty());
}

TEST_F(SettingsStoreTest, WritesMadeTogetherSurviveAKillAllOrNone) {
    // Killed inside the group: none of it reaches the file; the earlier write stays.
    const int status = inChild([this] {
        Log log;
        SettingsStore store(log);
        if (!store.open(file_)) return 1;
        store.setInt("coins", 100);
        // Together holds back the commit until it is destroyed. The kill comes first, so the 600
        // and "Quorlix2" are lost as one, while the 100, committed earlier, stays.
        SettingsStore::Together together(store);
        store.setInt("coins", 600);
        store.setInt("Quorlix2", 1);
        raise(SIGKILL);
        return 2;
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file_));
        EXPECT_EQ(store.getInt("coins"), 100);
        EXPECT_FALSE(store.hasKey("Quorlix2"));
    }

    // Ended: both are in the file, and the hook hears them only then, in order.
    SettingsStore store(log_);
    ASSERT_TRUE(store.open(file_));
    std::vector<std::string> heard;
    store.onWrite = [&heard](std::string_view key, const SettingValue& value) {
        heard.push_back(std::string(key) + "=" + formatSettingValue(value));
    };
    // Receives the number of writes in the group and is called before onWrite reports them one by
    // one.
    store.onTogether = [&heard](std::size_t writes) {
        heard.push_back("together " + std::to_string(writes));
    };
    {
        SettingsStore::Together outer(store);
        store.setInt("coins", 600);
        {
            SettingsStore::Together inner(store);  // nested: one commit, at the outer end
            store.setInt("Quorlix2", 1);
        }
        EXPECT_EQ(store.getInt("coins"), 600) << "reads see the write at once";
        EXPECT_TRUE(heard.empty());
        // rawRows uses its own connection and sees committed data only, so it still finds 100
        // while the store itself already answers 600.
        EXPECT_EQ(rawRows(file_), std::vector<std::string>{"coins|int|integer|100"});
    }
    // The inner group ended without a report of its own; its write is counted in the outer group,
    // 1 + 1 = 2.
    EXPECT_EQ(heard, (std::vector<std::string>{"together 2", "coins=600", "Quorlix2=1"}));
    EXPECT_EQ(rawRows(file_),
              (std::vector<std::string>{"Quorlix2|int|integer|1", "coins|int|integer|600"}));
}

TEST_F(SettingsStoreTest, FlushPutsEveryWriteIntoTheMainFile) {
    const fs::path copy = dir_ / "copy.db";
    SettingsStore store(log_);
    ASSERT_TRUE(store.open(file_));
    store.setInt("count", 9);
    // Copies the main file without its -wal, so the copy shows what that file holds by itself.
    fs::copy_file(file_, copy);
    EXPECT_TRUE(rawRows(copy).empty()) << "written before the flush only to the WAL";

    store.flush();
    // The first copy is still there, and copy_file would fail on an existing target without this
    // option.
    fs::copy_file(file_, copy, fs::copy_options::overwrite_existing);
    EXPECT_EQ(rawRows(copy), (std::vector<std::string>{"count|int|integer|9"}));
}

// One way to spoil a database file. The name becomes part of the test's name, so it must be unique
// and made of letters and digits.
struct Damage {
    const char* name;
    void (*make)(const fs::path& file);
};

// GoogleTest finds this overload by argument lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

// Makes a file that lacks the SQLite header altogether, with a log beside it, so the test can
// check that both are moved together.
void garbage(const fs::path& file) {
    std::string bytes = "these bytes are not a database\n";
    // The cast keeps the low 8 bits, which spreads the values over the byte range: i = 7 gives
    // 259, stored as 3.
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 37);
    writeBytes(file, bytes);
    // += appends to the file name itself; / would make "-wal" a name inside a folder.
    writeBytes(fs::path(file) += "-wal", "and neither is this log");
}

void truncated(const fs::path& file) {
    runSql(file,
           "CREATE TABLE settings (key TEXT PRIMARY KEY, type TEXT, value);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
           "INSERT INTO settings SELECT 'key' || i, 'int', i FROM n;");
    // With SQLite's default 4096-byte pages this keeps page 1 and 100 bytes of page 2, so the
    // header describes more pages than the file has.
    fs::resize_file(file, 4096 + 100);
}

// Damages one page inside an otherwise complete file. The header and the size stay right, so the
// harm lies deeper than in the garbage and truncated cases. Values padded to 50 characters make
// 500 rows take at least 25,000 bytes, so the third page surely exists.
void corruptPage(const fs::path& file) {
    runSql(file,
           "CREATE TABLE settings (key TEXT PRIMARY KEY, type TEXT, value);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
           "INSERT INTO settings SELECT 'key' || i, 'string', printf('%050d', i) FROM n;");
    std::string bytes = readBytes(file);
    // Overwrites the third page, bytes 8192 to 12287, except for its first 8 bytes.
    for (std::size_t i = 2 * 4096 + 8; i < 3 * 4096; ++i) bytes[i] = static_cast<char>(i * 13);
    writeBytes(file, bytes);
}

// A sound database whose settings table lacks the key, type and value columns. The store treats it
// like damage instead of altering the table.
void wrongColumns(const fs::path& file) {
    runSql(file,
           "CREATE TABLE settings (name TEXT, data BLOB); INSERT INTO settings VALUES (1, 2);");
}

// A sound database of some other use, without a settings table. It too is moved away whole, so its
// rows survive in the moved file.
void otherTables(const fs::path& file) {
    runSql(file,
           "CREATE TABLE scores (player TEXT, points INTEGER);"
           "INSERT INTO scores VALUES ('someone', 10);");
}

class SettingsStoreDamageTest : public SettingsStoreTest,
                                public testing::WithParamInterface<Damage> {};

TEST_P(SettingsStoreDamageTest, FileIsMovedAsideAndTheStoreStartsOnDefaults) {
    GetParam().make(file_);
    // Read before the open, which moves the file; afterwards this path holds a new database.
    const std::string original = readBytes(file_);
    const fs::path wal = fs::path(file_) += "-wal";
    // Of the damage makers, garbage is the one that writes a -wal file itself.
    const bool hadWal = fs::exists(wal);
    const std::string originalWal = hadWal ? readBytes(wal) : "";

    LogCapture capture(log_);
    {
        SettingsStore store(log_);
        // Damage does not count as a failure to open: a new file takes the old one's place, and
        // the store is persistent and empty.
        EXPECT_TRUE(store.open(file_));
        EXPECT_TRUE(store.persistent());
        EXPECT_TRUE(store.entries().empty());
        store.setInt("count", 4);
    }
    const auto moved = movedAside();
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readBytes(moved[0]), original);
    if (hadWal) {
        EXPECT_EQ(readBytes(fs::path(moved[0]) += "-wal"), originalWal);
    }
    ASSERT_EQ(capture.lines.size(), 1u);
    const std::string& line = capture.lines[0].second;
    EXPECT_EQ(capture.lines[0].first, LogLevel::Error);
    // The space after the path matters. The new name begins with the old one, so without the space
    // the moved path alone would satisfy this check.
    EXPECT_NE(line.find(file_.string() + " "), std::string::npos) << line;
    EXPECT_NE(line.find(moved[0].string()), std::string::npos) << line;

    SettingsStore reopened(log_);
    EXPECT_TRUE(reopened.open(file_));
    EXPECT_EQ(reopened.getInt("count"), 4);
    // Still the one line from the first open: the replacement file opens without complaint.
    EXPECT_EQ(capture.lines.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(SettingsStore, SettingsStoreDamageTest,
                         testing::Values(Damage{"Garbage", garbage}, Damage{"Truncated", truncated},
                                         Damage{"CorruptPage", corruptPage},
                                         Damage{"WrongColumns", wrongColumns},
                                         Damage{"OtherTables", otherTables}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, ASecondDamagedFileNeverReplacesTheFirst) {
    for (const char* bytes : {"first damaged file", "second damaged file"}) {
        // On the second pass this overwrites the fresh database from the first pass, whose store
        // closed at the end of the loop body.
        writeBytes(file_, bytes);
        SettingsStore store(log_);
        EXPECT_TRUE(store.open(file_));
    }
    const auto moved = movedAside();
    ASSERT_EQ(moved.size(), 2u);
    std::vector<std::string> contents{readBytes(moved[0]), readBytes(moved[1])};
    // Sorted by content, since the order of the moved names need not follow the order in which
    // they were made.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damaged file", "second damaged file"}));
}

TEST_F(SettingsStoreTest, BadRowsAreSkippedLoggedAndLeftInTheFile) {
    // Each row but 'good' breaks one rule: an unknown type name, text in an int, 2^40 in a 32-bit
    // int, a real in a string, an integer in a float, and a NULL. The value column has no declared
    // type, so SQLite keeps each value as given.
    runSql(file_,
           "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);"
           "INSERT INTO settings VALUES ('good', 'int', 5), ('typo', 'integer', 1),"
           " ('textInInt', 'int', 'abc'), ('huge', 'int', 1099511627776),"
           " ('realInString', 'string', 1.5), ('intInFloat', 'float', 3),"
           " ('nullString', 'string', NULL);");
    const auto before = rawRows(file_);

    LogCapture capture(log_);
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file_));
        EXPECT_EQ(store.getInt("good"), 5);
        EXPECT_EQ(store.entries().size(), 1u);
        EXPECT_FALSE(store.hasKey("huge"));
        store.setInt("added", 1);
    }
    // Six of the seven rows are bad, and each gets its own error. Bad rows do not make the whole
    // file count as damaged, so nothing is moved aside.
    EXPECT_EQ(errorCount(capture), 6u);
    for (const char* key :
         {"'typo'", "'textInInt'", "'huge'", "'realInString'", "'intInFloat'", "'nullString'"})
        EXPECT_TRUE(capture.contains(key)) << key;
    EXPECT_TRUE(movedAside().empty());

    auto after = before;
    // The file must hold the old rows untouched plus the new one: skipped rows are neither deleted
    // nor rewritten on close.
    after.push_back("added|int|integer|1");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(rawRows(file_), after);
}

TEST_F(SettingsStoreTest, UnopenableFileFallsBackToMemory) {
    // A plain file stands where a folder is needed, so opening fails for every user, even one whom
    // permissions would not stop.
    writeBytes(dir_ / "plain", "a file, not a folder");
    const fs::path file = dir_ / "plain" / "settings.db";
    LogCapture capture(log_);
    SettingsStore store(log_);
    EXPECT_FALSE(store.open(file));
    EXPECT_FALSE(store.persistent());
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_TRUE(capture.contains(file.string()));

    store.setString("name", "kept");
    store.flush();
    EXPECT_EQ(store.getString("name"), "kept");
    // A store that has fallen back to memory reports false here, although its values can still be
    // read.
    EXPECT_FALSE(store.integrityOk());
    EXPECT_EQ(readBytes(dir_ / "plain"), "a file, not a folder");
    EXPECT_EQ(capture.lines.size(), 1u);
}

TEST_F(SettingsStoreTest, FailedWriteIsLoggedKeptInMemoryAndLosesNothingEarlier) {
    // A file-size limit makes the log file refuse to grow, as a full disk would.
    const int status = inChild([this] {
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that the store can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        Log log;
        LogCapture capture(log);
        SettingsStore store(log);
        if (!store.open(file_)) return 1;
        store.setInt("early", 1);
        // The limit equals the present size of the log, so the log cannot grow by a single byte.
        // It applies to the child alone. Each return code below marks a different failed check.
        const auto walSize = fs::file_size(fs::path(file_) += "-wal");
        const rlimit limit{walSize, walSize};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        const std::string big(20000, 'x');
        store.setString("late", big);
        if (capture.lines.size() != 1 || !capture.contains("'late'") ||
            !capture.contains("I/O error"))
            return 3;
        if (store.getString("late") != big) return 4;
        // Every later write fails too: one line per key, and the count when the store closes.
        for (int i = 0; i < 50; ++i) store.setString(i % 2 ? "late" : "later", big);
        // "late" was already reported, so 50 more failures add one line, for "later".
        if (capture.lines.size() != 2 || !capture.contains("'later'")) return 5;
        // Leaving the file for memory closes it, which brings out the summary: 1 + 50 = 51 failed
        // writes over 2 keys.
        store.openInMemory();
        if (capture.lines.size() != 3 || !capture.contains("51 writes of 2 keys")) return 6;
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), 0);

    SettingsStore store(log_);
    ASSERT_TRUE(store.open(file_));
    // The failed writes must not harm what was committed before them, and "late" lived only in the
    // child's memory.
    EXPECT_EQ(store.getInt("early"), 1);
    EXPECT_FALSE(store.hasKey("late"));
    EXPECT_TRUE(store.integrityOk());
}

TEST_F(SettingsStoreTest, ARowOfTheWrongTypeIsReportedOnceAndReplacedByTheNextWrite) {
    // The row is valid as a string, so loading accepts it; the mismatch appears when the code asks
    // for an int.
    runSql(file_,
           "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) "
           "WITHOUT ROWID; INSERT INTO settings VALUES ('coins', 'string', '3700');");
    {
        LogCapture capture(log_);
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file_));
        // The text '3700' is not converted to a number: each read gives the default 0, and 1000
        // reads log one error.
        for (int frame = 0; frame < 1000; ++frame) EXPECT_EQ(store.getInt("coins"), 0);
        EXPECT_EQ(errorCount(capture), 1u);
        store.setInt("coins", 500);
        EXPECT_EQ(store.getInt("coins"), 500);
    }
    // The write replaced both the type and the value, leaving one row for the key.
    EXPECT_EQ(rawRows(file_), std::vector<std::string>{"coins|int|integer|500"});
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeWrittenAtTheStartStillShowsWhatItHolds) {
    {
        SettingsStore store(log_);
        ASSERT_TRUE(store.open(file_));
        store.setInt("coins", 3700);
        store.setString("UserName", "Ada");
    }
    const std::string before = readBytes(file_);
    // Not a byte may grow, as on a full disk: SQLite cannot even size its shared memory.
    const int status = inChild([this] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{0, 0};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
        Log log;
        LogCapture capture(log);
        SettingsStore store(log);
        // open reports failure, yet the rows it could read are kept, so the checks below find the
        // saved values rather than defaults.
        if (store.open(file_) || store.persistent()) return 2;
        if (store.getInt("coins") != 3700 || store.getString("UserName") != "Ada") return 3;
        if (errorCount(capture) != 1 || !capture.contains("in memory only")) return 4;
        store.setInt("coins", 4200);  // kept for the run, and no line per write
        if (store.getInt("coins") != 4200 || errorCount(capture) != 1) return 5;
        return 0;
    });
    // Tells a normal end from death by a signal; the exit code has a meaning only in the first
    // case.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readBytes(file_), before);
}

TEST_F(SettingsStoreTest, ReadingOnlyCreatesNothingAndSeesAGameThatIsRunning) {
    SettingsStore reader(log_);
    // A missing file counts as an empty store here, not as an error, and no database or companion
    // file is made.
    ASSERT_TRUE(reader.openReadOnly(file_));
    EXPECT_TRUE(reader.entries().empty());
    EXPECT_TRUE(fs::is_empty(dir_));

    SettingsStore game(log_);
    ASSERT_TRUE(game.open(file_));
    game.setInt("coins", 2500);  // in the -wal only, not yet checkpointed
    // Opened again to load the present state. The reader has to take the -wal into account, since
    // the main file does not have the 2500 yet.
    ASSERT_TRUE(reader.openReadOnly(file_));
    EXPECT_EQ(reader.getInt("coins"), 2500);
    // The reader is still open at this point and must not keep the game from writing.
    game.setInt("coins", 5000);
    EXPECT_EQ(game.getInt("coins"), 5000);
}

}  // namespace
}  // namespace vr
