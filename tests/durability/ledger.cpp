/*
 * Judges a settings database against the writes that traces reported. readDatabase loads the
 * stored rows and SQLite's verdict on the file; apply feeds trace lines, in order, through accept,
 * which keeps the last write of each key and passes coin balances to pay. differences and
 * checkCoins then compare the two sides. Problems are appended to the caller's list of faults and
 * judging goes on, so one pass can report several.
 */
#include "tests/durability/ledger.hpp"

#include <sqlite3.h>

#include "tests/durability/run_support.hpp"

namespace durability {
namespace {

int storageOf(const std::string& type) {
    return type == "int" ? SQLITE_INTEGER : type == "float" ? SQLITE_FLOAT : SQLITE_TEXT;
}

}  // namespace

std::map<std::string, StoredRow> readDatabase(const std::filesystem::path& file,
                                              std::string& integrity) {
    std::map<std::string, StoredRow> rows;
    sqlite3* db = nullptr;
    // Read-only, so a missing file is an error and is not created. SQLite usually hands back a
    // handle even when opening fails, so its message is read first and it is still closed.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        integrity = std::string("cannot open: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    // Stands if the check cannot run. Only the first row of the result is kept, which is "ok" for
    // a sound file.
    integrity = "no verdict";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        integrity = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    if (sqlite3_prepare_v2(db, "SELECT key, type, value FROM settings", -1, &stmt, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            StoredRow row;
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

std::optional<Write> asWrite(const nlohmann::json& line) {
    if (!isEvent(line, "setting")) return std::nullopt;
    return Write{line.value("key", ""), line.value("type", ""),
                 line.value("value", nlohmann::json())};
}

bool sameValue(const std::string& type, const nlohmann::json& a, const nlohmann::json& b) {
    if (!a.is_primitive() || !b.is_primitive() || a.is_null() || b.is_null()) return false;
    // Doubles that differ can stand for one float: 0.1 and 0.10000000149011612 narrow to the same
    // value, so they match.
    if (type == "float")
        return a.is_number() && b.is_number() &&
               static_cast<float>(a.get<double>()) == static_cast<float>(b.get<double>());
    // 1 and 1.0 differ here, though the JSON library's == alone would call them equal.
    if (type == "int") return a.is_number_integer() && b.is_number_integer() && a == b;
    return a.is_string() && b.is_string() && a == b;
}

std::string describeRow(const std::string& key, const StoredRow& row) {
    return key + " = " + row.value.dump() + " (" + row.type + ")";
}

void Ledger::apply(const std::vector<nlohmann::json>& lines, std::vector<std::string>& faults) {
    for (const nlohmann::json& line : lines) {
        if (line.is_null()) {
            faults.push_back("a trace line is not a JSON object");
            continue;
        }
        if (const auto write = asWrite(line)) accept(*write, faults);
    }
}

void Ledger::accept(const Write& write, std::vector<std::string>& faults) {
    if (write.type != "int" && write.type != "float" && write.type != "string")
        faults.push_back("key " + write.key + " written with the type '" + write.type + "'");
    const auto known = values_.find(write.key);
    if (known != values_.end() && known->second.type != write.type)
        faults.push_back("key " + write.key + " written as " + known->second.type + " and as " +
                         write.type);
    if (write.key == "coins")
        pay(write.value.is_number_integer() ? write.value.get<std::int64_t>() : 0, faults);
    // Stored last, because the type check above needs the earlier write. Faulty writes are kept
    // too, so later comparisons use what was reported last.
    values_[write.key] = write;
}

// A row that is unknown or differs goes into the result for the caller to judge, as it may be a
// write whose trace line was cut off by a kill. A reported key with no row is a fault at once.
// Each key returned is in rows, so the caller can look it up there.
std::vector<std::string> Ledger::differences(const std::map<std::string, StoredRow>& rows,
                                             std::vector<std::string>& faults) const {
    std::vector<std::string> differ;
    for (const auto& [key, row] : rows) {
        if (row.storage != storageOf(row.type))
            faults.push_back(describeRow(key, row) + " is kept in another storage class");
        const auto known = values_.find(key);
        if (known == values_.end() || known->second.type != row.type ||
            !sameValue(row.type, row.value, known->second.value))
            differ.push_back(key);
    }
    for (const auto& [key, known] : values_)
        if (!rows.contains(key)) faults.push_back("lost key " + describe(key));
    return differ;
}

void Ledger::checkCoins(const std::map<std::string, StoredRow>& rows,
                        std::vector<std::string>& faults) const {
    // No coins row, or one that is not an integer, counts as 0.
    const auto coins = rows.find("coins");
    const std::int64_t stored = coins == rows.end() || !coins->second.value.is_number_integer()
                                    ? 0
                                    : coins->second.value.get<std::int64_t>();
    if (stored != paid_)
        faults.push_back("the store holds " + std::to_string(stored) +
                         " coins, the payments add up to " + std::to_string(paid_));
}

// A key never reported, or one without an integer, reads as 0, just like a reported 0.
std::int32_t Ledger::intValue(const std::string& key) const {
    const auto it = values_.find(key);
    return it != values_.end() && it->second.value.is_number_integer()
               ? it->second.value.get<std::int32_t>()
               : 0;
}

std::string Ledger::describe(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return key + " (never reported)";
    return key + " = " + it->second.value.dump() + " (" + it->second.type + ")";
}

// Turns a new balance into a payment: from 200 to 700 is 500, which must be in coinAmounts(). A
// wrong step is still booked, so the next payment is measured from the new balance and the same
// jump is not reported twice.
void Ledger::pay(std::int64_t balance, std::vector<std::string>& faults) {
    const std::int64_t amount = balance - coins_;
    if (!coinAmounts().contains(amount))
        faults.push_back("coins went from " + std::to_string(coins_) + " to " +
                         std::to_string(balance) + ", which no payment adds");
    paid_ += amount;
    coins_ = balance;
    ++payments_;
}

}  // namespace durability
