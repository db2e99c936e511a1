// Sections: statement helper; opening and checking a database; moving a damaged file aside;
// the store.
#include "engine/settings_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/data_dir.hpp"
#include "engine/log.hpp"
#include "engine/text_escape.hpp"

namespace vr {

namespace {

// A write waits this long for another process holding the lock (ms).
constexpr int kBusyTimeoutMs = 1000;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings ("
    "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value) WITHOUT ROWID";
// `value` has no declared type, so SQLite keeps each value in the storage class it was bound
// with. Without a rowid a write changes one b-tree, so one page per commit.
constexpr const char* kUpsert =
    "INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";

constexpr std::array<const char*, 3> kCompanions = {"-wal", "-shm", "-journal"};

// ---- statement helper ----

class Statement {
public:
    Statement(sqlite3* db, const char* sql)
        : rc_(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr)) {}
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /// SQLITE_ROW, SQLITE_DONE or the error of preparing or stepping.
    int step() { return rc_ = (rc_ == SQLITE_OK || rc_ == SQLITE_ROW) ? sqlite3_step(stmt_) : rc_; }
    std::string_view text(int column) const {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return data ? std::string_view(
                          data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string_view();
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

std::string_view storageClassName(int sqliteType) {
    switch (sqliteType) {
        case SQLITE_INTEGER:
            return "an integer";
        case SQLITE_FLOAT:
            return "a real";
        case SQLITE_TEXT:
            return "text";
        case SQLITE_BLOB:
            return "a blob";
        default:
            return "null";
    }
}

std::optional<SettingType> parseSettingType(std::string_view text) {
    for (auto type : {SettingType::Int, SettingType::Float, SettingType::String})
        if (settingTypeName(type) == text) return type;
    return std::nullopt;
}

std::string formatDouble(double number) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
}

std::string inQuotes(std::string_view text) {
    return quoteText(text);
}

/// SQLite's integrity report spans lines: keep it to one, and short.
std::string firstProblems(std::string_view report) {
    constexpr std::size_t kMaxChars = 160;
    std::string line;
    for (const char c : report.substr(0, kMaxChars)) line += (c == '\n' || c == '\r') ? ' ' : c;
    if (report.size() > kMaxChars) line += "...";
    return line;
}

// ---- opening and checking a database ----

enum class OpenResult { Ok, Damaged, Unavailable };

struct OpenOutcome {
    OpenResult result = OpenResult::Ok;
    std::string reason;
};

OpenOutcome failure(sqlite3* db, int rc) {
    // Only a file that SQLite itself calls corrupt counts as damaged: a lock, a missing
    // permission or an I/O error says nothing about the bytes and must not move the file.
    const int primary = rc & 0xff;
    const bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
    return {damaged ? OpenResult::Damaged : OpenResult::Unavailable,
            db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)};
}

/// Checks what is there without writing to it, so a damaged file is moved aside unchanged.
OpenOutcome checkDatabase(sqlite3* db) {
    bool hasTable = false;
    bool hasOther = false;
    {
        Statement schema(db, "SELECT type, name FROM sqlite_master");
        int rc;
        while ((rc = schema.step()) == SQLITE_ROW) {
            if (schema.text(0) == "table" && schema.text(1) == "settings")
                hasTable = true;
            else
                hasOther = true;
        }
        if (rc != SQLITE_DONE) return failure(db, rc);
    }
    {
        Statement check(db, "PRAGMA integrity_check");
        const int rc = check.step();
        if (rc != SQLITE_ROW) return failure(db, rc);
        if (check.text(0) != "ok")
            return {OpenResult::Damaged, "integrity check: " + firstProblems(check.text(0))};
    }
    if (!hasTable) {
        if (hasOther) return {OpenResult::Damaged, "it holds no settings table"};
        return {};
    }
    Statement columns(db, "PRAGMA table_info(settings)");
    std::vector<std::string> names;
    bool keyIsPrimary = false;
    int rc;
    while ((rc = columns.step()) == SQLITE_ROW) {
        names.emplace_back(columns.text(1));
        if (names.back() == "key") keyIsPrimary = sqlite3_column_int(columns.get(), 5) == 1;
    }
    if (rc != SQLITE_DONE) return failure(db, rc);
    if (names != std::vector<std::string>{"key", "type", "value"} || !keyIsPrimary)
        return {OpenResult::Damaged, "the settings table has an unexpected schema"};
    return {};
}

OpenOutcome configure(sqlite3* db, bool onDisk) {
    const char* setup = onDisk ? "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;" : "";
    for (const char* sql : {setup, kCreateTable}) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return failure(db, rc);
    }
    return {};
}

/// A freshly opened database with its rows; on failure the connection is already closed.
struct Opened {
    OpenOutcome outcome;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::vector<SettingEntry> rows;
    std::vector<std::string> skipped;  // why each bad row was skipped, naming its key
};

/// Reads every row; a bad one is reported and skipped, and stays in the file as it is.
OpenOutcome loadRows(sqlite3* db, Opened& opened) {
    Statement select(db, "SELECT key, type, value FROM settings");
    int rc;
    while ((rc = select.step()) == SQLITE_ROW) {
        sqlite3_stmt* row = select.get();
        // Storage classes first: reading a column as text may convert it.
        const int keyStorage = sqlite3_column_type(row, 0);
        const int storage = sqlite3_column_type(row, 2);
        std::string key(select.text(0));
        const std::string_view typeText = select.text(1);
        const auto skip = [&](const std::string& why) {
            opened.skipped.push_back("key " + inQuotes(key) + " " + why);
        };
        if (keyStorage != SQLITE_TEXT) {
            skip("is not text");
            continue;
        }
        const auto type = parseSettingType(typeText);
        if (!type) {
            skip("has the unknown type " + inQuotes(typeText));
            continue;
        }
        const auto wrongStorage = [&] {
            skip("is typed " + inQuotes(typeText) + " but holds " +
                 std::string(storageClassName(storage)));
        };
        switch (*type) {
            case SettingType::Int: {
                const sqlite3_int64 number = sqlite3_column_int64(row, 2);
                if (storage != SQLITE_INTEGER) {
                    wrongStorage();
                } else if (number < std::numeric_limits<std::int32_t>::min() ||
                           number > std::numeric_limits<std::int32_t>::max()) {
                    skip("holds " + std::to_string(number) + ", outside the 32-bit range");
                } else {
                    opened.rows.push_back({std::move(key), static_cast<std::int32_t>(number)});
                }
                break;
            }
            case SettingType::Float: {
                const double number = sqlite3_column_double(row, 2);
                if (storage != SQLITE_FLOAT) {
                    wrongStorage();
                } else if (std::isfinite(number) &&
                           std::fabs(number) > std::numeric_limits<float>::max()) {
                    skip("holds " + formatDouble(number) + ", outside the float range");
                } else {
                    opened.rows.push_back({std::move(key), static_cast<float>(number)});
                }
                break;
            }
            case SettingType::String:
                if (storage != SQLITE_TEXT)
                    wrongStorage();
                else
                    opened.rows.push_back({std::move(key), std::string(select.text(2))});
                break;
        }
    }
    if (rc != SQLITE_DONE) return failure(db, rc);
    return {};
}

/// A file: URI for a path, so that options can follow it.
std::string fileUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", byte);
            uri += escape;
        }
    }
    return uri;
}

enum class Access { ReadWrite, ReadOnly };

Opened openDatabase(const std::string& file, bool onDisk, Access access) {
    Opened opened;
    sqlite3* db = nullptr;
    const auto fail = [&](OpenOutcome outcome) {
        sqlite3_close(db);
        Opened failed;
        failed.outcome = std::move(outcome);
        return failed;
    };
    // Never through a link, the -wal, -shm and -journal included (SQLite opens those without
    // following in any case).
    int flags = SQLITE_OPEN_NOFOLLOW;
    std::string name = file;
    if (access == Access::ReadOnly) {
        flags |= SQLITE_OPEN_READONLY;
        // Without a -wal, or with an empty one, the file holds everything: read it as it is,
        // so that nothing is created beside it (a read-only connection would make a -wal and
        // -shm it cannot remove, and needs a -shm it can size).
        struct stat wal {};
        const std::string walName = file + "-wal";
        if (onDisk && (::lstat(walName.c_str(), &wal) != 0 || wal.st_size == 0)) {
            name = fileUri(file) + "?immutable=1";
            flags |= SQLITE_OPEN_URI;
        }
    } else {
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) return fail({OpenResult::Unavailable, sqlite3_errmsg(db)});
    // Closing the last connection checkpoints: never let that touch a file about to be
    // moved aside.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (access == Access::ReadWrite && sqlite3_db_readonly(db, "main") == 1)
        return fail({OpenResult::Unavailable, "the file is read-only"});

    OpenOutcome outcome = checkDatabase(db);
    if (access == Access::ReadOnly) {
        if (outcome.result == OpenResult::Ok) outcome = loadRows(db, opened);
        sqlite3_close(db);
        db = nullptr;
        if (outcome.result != OpenResult::Ok) return fail(std::move(outcome));
        return opened;
    }
    if (outcome.result == OpenResult::Ok) outcome = configure(db, onDisk);
    if (outcome.result == OpenResult::Ok) outcome = loadRows(db, opened);
    if (outcome.result != OpenResult::Ok) return fail(std::move(outcome));

    rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &opened.upsert, nullptr);
    if (rc != SQLITE_OK) return fail(failure(db, rc));
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    opened.db = db;
    return opened;
}

// ---- the files ----

std::filesystem::path withSuffix(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path companion = file;
    companion += suffix;
    return companion;
}

/// The first of the database and its companions that the game must not write, with why
/// (naming it); empty when all are usable. `readable` says whether the database may still be
/// read. Usable ones that were looser than owner-only are made owner-only.
std::string refusedFile(const std::filesystem::path& file, bool& readable) {
    readable = false;
    for (const char* suffix : kCompanions) {
        const auto companion = withSuffix(file, suffix);
        if (const auto check = checkDataFile(companion); !check.usable())
            return escapeText(companion.string()) + " " + check.why;
    }
    const auto check = checkDataFile(file);
    readable = check.readable;
    return check.usable() ? std::string() : escapeText(file.string()) + " " + check.why;
}

/// A missing database is created empty and owner-only, never through a link. SQLite reads an
/// empty file as an empty database and gives its -wal and -shm the database file's mode.
void createOwnerOnly(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::close(fd);
}

// ---- moving a damaged file aside ----

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool anyExists(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec) || ec) return true;
    for (const char* suffix : kCompanions) {
        std::filesystem::path companion = file;
        companion += suffix;
        if (std::filesystem::exists(companion, ec) || ec) return true;
    }
    return false;
}

/// Renames the file and its companions; returns the new name of the file, or an error.
/// A companion left behind would be taken for the fresh database's own (and deleted), so any
/// failure is reported and the caller must not start a fresh file.
std::pair<std::filesystem::path, std::string> moveAside(const std::filesystem::path& file) {
    const std::string base = file.string() + ".damaged-" + timeStamp();
    std::filesystem::path target = base;
    for (int counter = 2; anyExists(target); ++counter)
        target = base + "-" + std::to_string(counter);

    std::error_code ec;
    std::filesystem::rename(file, target, ec);
    if (ec) return {{}, ec.message()};
    // The copy holds the player's progress as it was: owner-only like the database.
    checkDataFile(target);  // owner-only
    for (const char* suffix : kCompanions) {
        std::filesystem::path from = file;
        from += suffix;
        if (!std::filesystem::exists(from, ec)) continue;
        std::filesystem::path to = target;
        to += suffix;
        std::filesystem::rename(from, to, ec);
        if (ec) return {{}, from.string() + ": " + ec.message()};
        checkDataFile(to);  // owner-only
    }
    return {target, {}};
}

}  // namespace

// ---- the store ----

std::string_view settingTypeName(SettingType type) {
    switch (type) {
        case SettingType::Int:
            return "int";
        case SettingType::Float:
            return "float";
        case SettingType::String:
            return "string";
    }
    return "unknown";
}

std::string formatSettingValue(const SettingValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    const auto* real = std::get_if<float>(&value);
    // Without a precision to_chars gives the shortest text that reads back to the same float.
    const auto result = real ? std::to_chars(buffer, end, *real)
                             : std::to_chars(buffer, end, std::get<std::int32_t>(value));
    return std::string(buffer, result.ptr);
}

SettingsStore::SettingsStore(Log& log) : log_(log) {}

SettingsStore::~SettingsStore() {
    close();
}

void SettingsStore::close() {
    if (failedWrites_ > 0)
        log_.error("settings: " + std::to_string(failedWrites_) + " writes of " +
                   std::to_string(failedKeys_.size()) + " keys could not reach " + file_.string() +
                   "; their values were kept for that run only");
    failedWrites_ = 0;
    failedKeys_.clear();
    wrongTypeKeys_.clear();
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

bool SettingsStore::tryOpen(const std::string& name, bool onDisk, std::string& reason,
                            bool& damaged) {
    Opened opened = openDatabase(name, onDisk, Access::ReadWrite);
    if (opened.outcome.result != OpenResult::Ok) {
        reason = opened.outcome.reason;
        damaged = opened.outcome.result == OpenResult::Damaged;
        return false;
    }
    db_ = opened.db;
    upsert_ = opened.upsert;
    keep(opened.rows, opened.skipped, name);
    return true;
}

void SettingsStore::keep(std::vector<SettingEntry>& rows, const std::vector<std::string>& skipped,
                         const std::string& name) {
    for (auto& row : rows) values_.emplace(std::move(row.key), std::move(row.value));
    for (const auto& why : skipped)
        log_.error("settings: skipped a row of " + name + ": " + why + "; left in the file as is");
}

bool SettingsStore::readOnly(std::string& reason) {
    Opened opened = openDatabase(file_.string(), true, Access::ReadOnly);
    if (opened.outcome.result != OpenResult::Ok) {
        reason = opened.outcome.reason;
        return false;
    }
    keep(opened.rows, opened.skipped, file_.string());
    return true;
}

/// Absolute, with the folder's own links resolved: only the file itself must not be a link.
/// Absolute also keeps a name like "file:..." or ":memory:" from being taken for anything else.
std::filesystem::path SettingsStore::place(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    if (ec) return file;
    const auto folder = std::filesystem::canonical(absolute.parent_path(), ec);
    return ec ? absolute : folder / absolute.filename();
}

bool SettingsStore::openReadOnly(const std::filesystem::path& file) {
    close();
    values_.clear();
    file_ = place(file);
    bool readable = false;
    if (const std::string refused = refusedFile(file_, readable); !refused.empty() && !readable) {
        log_.error("settings: " + refused + "; left as it is");
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return true;  // nothing stored yet
    std::string reason;
    if (readOnly(reason)) return true;
    log_.error("settings: cannot read database " + file_.string() + " (" + reason + ")");
    return false;
}

bool SettingsStore::open(const std::filesystem::path& file) {
    close();
    values_.clear();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::absolute(file, ec).parent_path(), ec);
    file_ = place(file);
    bool readable = false;
    if (const std::string refused = refusedFile(file_, readable); !refused.empty()) {
        std::string reason;
        if (readable && readOnly(reason)) {
            log_.error("settings: " + refused +
                       "; read-only: using what it holds, left as it is, and keeping this run's "
                       "changes in memory only");
            return false;
        }
        log_.error("settings: " + refused + "; left as it is" +
                   (reason.empty() ? "" : " (" + reason + ")") + ", keeping settings in memory only");
        return false;
    }
    createOwnerOnly(file_);

    std::string reason;
    bool damaged = false;
    if (!tryOpen(file_.string(), true, reason, damaged) && !damaged) {
        // Not writable (a read-only file, a full disk): the player still sees what is stored.
        std::string readReason;
        if (readOnly(readReason)) {
            log_.error("settings: cannot write database " + file_.string() + " (" + reason +
                       "); using what it holds and keeping this run's changes in memory only");
            return false;
        }
    }
    if (!db_ && damaged) {
        const auto [movedTo, moveError] = moveAside(file_);
        if (!moveError.empty()) {
            log_.error("settings: database " + file_.string() + " is damaged (" + reason +
                       ") and could not be moved aside (" + moveError +
                       "); keeping settings in memory only");
            return false;
        }
        log_.error("settings: database " + file_.string() + " is damaged (" + reason +
                   "); moved it to " + movedTo.string() + " and starting on defaults");
        createOwnerOnly(file_);
        tryOpen(file_.string(), true, reason, damaged);
    }
    if (!db_) {
        log_.error("settings: cannot open database " + file_.string() + " (" + reason +
                   "); keeping settings in memory only");
        return false;
    }
    return true;
}

void SettingsStore::openInMemory() {
    close();
    values_.clear();
    file_ = ":memory:";
    std::string reason;
    bool damaged = false;
    if (!tryOpen(file_.string(), false, reason, damaged))
        log_.error("settings: cannot open an in-memory database (" + reason + ")");
}

const SettingValue* SettingsStore::find(std::string_view key, SettingType wanted) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return nullptr;
    if (it->second.index() == static_cast<std::size_t>(wanted)) return &it->second;
    // Once per key and run: a reader asks every frame.
    if (wrongTypeKeys_.contains(key)) return nullptr;
    wrongTypeKeys_.emplace(key);
    log_.error("settings: key " + inQuotes(key) + " holds " +
               std::string(settingTypeName(static_cast<SettingType>(it->second.index()))) +
               " but was read as " + std::string(settingTypeName(wanted)) +
               "; using the default, and the next write of it stores the right type");
    return nullptr;
}

std::int32_t SettingsStore::getInt(std::string_view key, std::int32_t def) const {
    const SettingValue* value = find(key, SettingType::Int);
    return value ? std::get<std::int32_t>(*value) : def;
}

float SettingsStore::getFloat(std::string_view key, float def) const {
    const SettingValue* value = find(key, SettingType::Float);
    return value ? std::get<float>(*value) : def;
}

std::string SettingsStore::getString(std::string_view key, std::string_view def) const {
    const std::string* value = findString(key);
    return value ? *value : std::string(def);
}

const std::string* SettingsStore::findString(std::string_view key) const {
    const SettingValue* value = find(key, SettingType::String);
    return value ? &std::get<std::string>(*value) : nullptr;
}

bool SettingsStore::hasKey(std::string_view key) const {
    return values_.contains(key);
}

void SettingsStore::setInt(std::string_view key, std::int32_t value) {
    write(key, value);
}

void SettingsStore::setFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        log_.error("settings: refused to store NaN under key " + inQuotes(key));
        return;
    }
    write(key, value);
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    write(key, std::string(value));
}

void SettingsStore::write(std::string_view key, SettingValue value) {
    auto it = values_.find(key);
    if (it == values_.end())
        it = values_.emplace(std::string(key), std::move(value)).first;
    else
        it->second = std::move(value);
    const std::string& storedKey = it->first;
    const SettingValue& stored = it->second;

    if (upsert_) {
        const std::string_view type = settingTypeName(static_cast<SettingType>(stored.index()));
        int rc = sqlite3_bind_text64(upsert_, 1, storedKey.data(), storedKey.size(), SQLITE_STATIC,
                                     SQLITE_UTF8);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text64(upsert_, 2, type.data(), type.size(), SQLITE_STATIC,
                                     SQLITE_UTF8);
        if (rc == SQLITE_OK) {
            if (const auto* number = std::get_if<std::int32_t>(&stored))
                rc = sqlite3_bind_int(upsert_, 3, *number);
            else if (const auto* real = std::get_if<float>(&stored))
                rc = sqlite3_bind_double(upsert_, 3, *real);
            else {
                const auto& text = std::get<std::string>(stored);
                rc = sqlite3_bind_text64(upsert_, 3, text.data(), text.size(), SQLITE_STATIC,
                                         SQLITE_UTF8);
            }
        }
        if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
        if (rc != SQLITE_DONE) {
            // One line per key (a full disk fails every write); close() gives the count.
            ++failedWrites_;
            if (!failedKeys_.contains(storedKey)) {
                failedKeys_.emplace(storedKey);
                log_.error("settings: could not write key " + inQuotes(key) + " to " +
                           file_.string() + " (" + sqlite3_errmsg(db_) +
                           "); the value is kept for this run only");
            }
        }
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
    }
    if (togetherDepth_ > 0)
        heldNotices_.push_back(storedKey);
    else if (onWrite)
        onWrite(storedKey, stored);
}

SettingsStore::Together::Together(SettingsStore& store) : store_(store) {
    store_.beginTogether();
}

SettingsStore::Together::~Together() {
    store_.endTogether();
}

void SettingsStore::beginTogether() {
    if (togetherDepth_++ > 0 || !db_) return;
    // IMMEDIATE takes the write lock now, so the commit cannot fail on a reader's snapshot.
    inTransaction_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!inTransaction_)
        log_.error("settings: could not begin writing together to " + file_.string() + " (" +
                   sqlite3_errmsg(db_) + "); the writes go one by one");
}

void SettingsStore::endTogether() {
    if (--togetherDepth_ > 0) return;
    if (inTransaction_ && db_ && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ++failedWrites_;
        log_.error("settings: could not commit " + std::to_string(heldNotices_.size()) +
                   " writes to " + file_.string() + " (" + sqlite3_errmsg(db_) +
                   "); their values are kept for this run only");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    inTransaction_ = false;
    std::vector<std::string> keys = std::move(heldNotices_);
    heldNotices_.clear();
    if (onTogether && keys.size() > 1) onTogether(keys.size());
    if (!onWrite) return;
    for (const std::string& key : keys)
        if (auto it = values_.find(key); it != values_.end()) onWrite(it->first, it->second);
}

void SettingsStore::flush() {
    if (db_) {
        const int rc =
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
        if (rc != SQLITE_OK)
            log_.error("settings: could not flush " + file_.string() + " (" + sqlite3_errmsg(db_) +
                       ")");
    }
    if (onFlush) onFlush();
}

std::vector<SettingEntry> SettingsStore::entries() const {
    std::vector<SettingEntry> result;
    result.reserve(values_.size());
    for (const auto& [key, value] : values_) result.push_back({key, value});
    std::sort(result.begin(), result.end(),
              [](const SettingEntry& a, const SettingEntry& b) { return a.key < b.key; });
    return result;
}

bool SettingsStore::integrityOk() {
    if (!db_) return false;
    Statement check(db_, "PRAGMA integrity_check");
    return check.step() == SQLITE_ROW && check.text(0) == "ok";
}

}  // namespace vr
