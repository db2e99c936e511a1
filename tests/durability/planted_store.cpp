// The game with a settings store that loses writes: the test double that proves the crash test
// notices a store which reports a write and keeps an older value. The game, its memory copy and
// its trace see every write; the database file misses some of one row's.
//
//   vanride_planted_store drop KEY OPTIONS...     every update of KEY in this run is lost: the
//                                                 row keeps what it held when the run began
//   vanride_planted_store reorder KEY OPTIONS...  KEY's writes in this run reach the database
//                                                 last first, so it keeps the first of them
//
// OPTIONS are the game's own and must include --data-dir.
#include <sqlite3.h>

#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/headless.hpp"
#include "app/options.hpp"
#include "app/script.hpp"
#include "engine/engine.hpp"
#include "engine/settings_store.hpp"

namespace {

/// Puts one value back into a row behind the store's back, on a connection of its own.
class RowWriter {
public:
    explicit RowWriter(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db_, 1000);
            sqlite3_prepare_v2(db_, "UPDATE settings SET value = ?1 WHERE key = ?2", -1, &update_,
                               nullptr);
        }
    }
    ~RowWriter() {
        sqlite3_finalize(update_);
        sqlite3_close(db_);
    }
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    void put(const std::string& key, const vr::SettingValue& value) {
        if (const auto* i = std::get_if<std::int32_t>(&value))
            sqlite3_bind_int(update_, 1, *i);
        else if (const auto* f = std::get_if<float>(&value))
            sqlite3_bind_double(update_, 1, *f);
        else
            sqlite3_bind_text(update_, 1, std::get<std::string>(value).c_str(), -1,
                              SQLITE_TRANSIENT);
        sqlite3_bind_text(update_, 2, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(update_) != SQLITE_DONE)
            std::fprintf(stderr, "planted store: cannot put %s back: %s\n", key.c_str(),
                         sqlite3_errmsg(db_));
        sqlite3_reset(update_);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2 || (args[0] != "drop" && args[0] != "reorder")) {
        std::fprintf(stderr, "usage: vanride_planted_store drop|reorder KEY OPTIONS...\n");
        return 2;
    }
    const bool drop = args[0] == "drop";
    const std::string key = args[1];
    args.erase(args.begin(), args.begin() + 2);
    app::ParseResult parsed = app::parseWithScript(args);
    if (!parsed.options || !parsed.options->dataDir) {
        std::fprintf(stderr, "%s\n",
                     parsed.options ? "planted store: give --data-dir" : parsed.error.c_str());
        return 2;
    }

    std::optional<RowWriter> writer;
    std::optional<vr::SettingValue> kept;  // what the database is to keep holding
    app::RunHooks hooks;
    hooks.onStart = [&](vr::Engine& engine) {
        vr::SettingsStore& store = engine.settings();
        writer.emplace(*parsed.options->dataDir / "settings.db");
        if (drop && store.hasKey(key))
            for (const auto& entry : store.entries())
                if (entry.key == key) kept = entry.value;
        // The older value is back before the trace line is written, so a kill on that line
        // finds the fault in place.
        store.onWrite = [&, report = store.onWrite](std::string_view written,
                                                    const vr::SettingValue& value) {
            if (written == key) {
                if (kept)
                    writer->put(key, *kept);
                else
                    kept = value;
            }
            if (report) report(written, value);
        };
    };
    return app::runGame(*parsed.options, hooks);
}
