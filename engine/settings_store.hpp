// The persistent key-value store of integers, floats and strings the game keeps between runs.
// Backed by SQLite (WAL): every set reaches the database at once, so a killed process loses
// nothing it wrote; flush() makes it durable on disk. Reads come from an in-memory copy; a
// lookup allocates nothing. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vr {

class Log;

enum class SettingType { Int, Float, String };

/// "int", "float" or "string": also the type text stored in the database.
std::string_view settingTypeName(SettingType type);

/// The alternative index matches SettingType.
using SettingValue = std::variant<std::int32_t, float, std::string>;

struct SettingEntry {
    std::string key;
    SettingValue value;
    SettingType type() const { return static_cast<SettingType>(value.index()); }
};

/// Int in decimal, float as its shortest round-trip text, string as is.
std::string formatSettingValue(const SettingValue& value);

class SettingsStore {
public:
    explicit SettingsStore(Log& log);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// Opens or creates the database file (and its folder) and loads every readable row.
    /// The file and its -wal and -shm are owner-only (0600): created so, or made so when an
    /// existing one allows group or other access. None is opened through a link: a link, or
    /// anything but a regular file of this user with one name, is left as it is (one line)
    /// and settings stay in memory only. A database the game cannot write (read-only, a full
    /// disk) is read and left as it is: its values are used, the run's changes stay in memory.
    /// A damaged file is moved aside to "<file>.damaged-<YYYYmmdd-HHMMSS>" and a fresh one
    /// started. Returns false if the store had to fall back to memory only.
    bool open(const std::filesystem::path& file);
    /// Loads every readable row and never writes: nothing is created, moved or changed, and a
    /// game running on the file meanwhile is not disturbed. A missing file is an empty store.
    /// On failure logs one line and returns false.
    bool openReadOnly(const std::filesystem::path& file);
    /// A private in-memory database: the same write path, nothing on disk. For tests.
    void openInMemory();

    void setInt(std::string_view key, std::int32_t value);
    /// NaN is refused (logged, nothing changes): SQLite would store it as NULL.
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    /// An absent key gives the default; a key of another type gives the default and logs, once
    /// per key until the store is opened again (the next write of the key replaces its type).
    std::int32_t getInt(std::string_view key, std::int32_t def = 0) const;
    float getFloat(std::string_view key, float def = 0.0f) const;
    std::string getString(std::string_view key, std::string_view def = {}) const;
    /// No-copy read; null when absent or not a string. Valid until the next set of that key.
    const std::string* findString(std::string_view key) const;
    bool hasKey(std::string_view key) const;

    /// While one is alive, sets reach the database together, in one transaction committed when
    /// the outermost one ends: a killed process keeps all of them or none. Reads see each set at
    /// once; onWrite hears them after the commit, in the order they were made.
    class Together {
    public:
        explicit Together(SettingsStore& store);
        ~Together();
        Together(const Together&) = delete;
        Together& operator=(const Together&) = delete;

    private:
        SettingsStore& store_;
    };

    /// Makes every write durable on disk (a WAL checkpoint, which syncs).
    void flush();
    /// Every key and value, sorted by key.
    std::vector<SettingEntry> entries() const;
    /// PRAGMA integrity_check says "ok"; false when there is no database.
    bool integrityOk();
    /// False when writes stay in memory only (no database, or it could not be opened).
    bool persistent() const { return db_ != nullptr; }

    /// Called after every set (key, new value) and after every explicit flush.
    std::function<void(std::string_view key, const SettingValue& value)> onWrite;
    std::function<void()> onFlush;
    /// Called once writes made together (two or more) are committed, with how many, before
    /// onWrite hears each of them.
    std::function<void(std::size_t writes)> onTogether;

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    using Map = std::unordered_map<std::string, SettingValue, KeyHash, std::equal_to<>>;

    void close();
    static std::filesystem::path place(const std::filesystem::path& file);
    void keep(std::vector<SettingEntry>& rows, const std::vector<std::string>& skipped,
              const std::string& name);
    /// Loads file_ through a read-only connection that is closed again.
    bool readOnly(std::string& reason);
    /// On failure `reason` says why and `damaged` whether the file itself is bad.
    bool tryOpen(const std::string& name, bool onDisk, std::string& reason, bool& damaged);
    void write(std::string_view key, SettingValue value);
    void beginTogether();
    void endTogether();
    const SettingValue* find(std::string_view key, SettingType wanted) const;

    Log& log_;
    using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

    Map values_;
    mutable KeySet wrongTypeKeys_;  // reported once each
    KeySet failedKeys_;             // writes that did not reach the file, reported once each
    std::size_t failedWrites_ = 0;
    int togetherDepth_ = 0;
    bool inTransaction_ = false;
    std::vector<std::string> heldNotices_;  // keys written together, heard after the commit
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::filesystem::path file_;
};

}  // namespace vr
