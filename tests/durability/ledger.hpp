// What the settings database must hold after the game was killed: every write its traces
// reported, read back from the file itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace durability {

/// A row of the settings table: the type it was written with, its SQLite storage class, and
/// its value (null when the storage class is neither integer, real nor text).
struct StoredRow {
    std::string type;
    int storage = 0;
    nlohmann::json value;
};

/// Every row of the settings table, read-only; integrity gets the integrity check's verdict
/// ("ok" when whole) or why the file could not be read.
std::map<std::string, StoredRow> readDatabase(const std::filesystem::path& file,
                                              std::string& integrity);

/// One write: a setting line of a trace.
struct Write {
    std::string key;
    std::string type;
    nlohmann::json value;
};

/// A trace line as a write; nullopt for any other line.
std::optional<Write> asWrite(const nlohmann::json& line);

/// The latest value of every key as the traces told it, and the coins they paid. Every fault
/// found is added to the list given; an empty list means all held.
class Ledger {
public:
    /// Takes in one child's trace.
    void apply(const std::vector<nlohmann::json>& lines, std::vector<std::string>& faults);
    /// Compares the stored rows with the traces: a key the traces wrote that is missing is a
    /// fault at once; the keys stored otherwise than last reported (or never reported) are
    /// returned, for the caller to judge.
    std::vector<std::string> differences(const std::map<std::string, StoredRow>& rows,
                                         std::vector<std::string>& faults) const;
    /// Takes in a write the trace did not report (the one a kill cut short).
    void accept(const Write& write, std::vector<std::string>& faults);
    /// The stored coins equal the sum of the payments.
    void checkCoins(const std::map<std::string, StoredRow>& rows,
                    std::vector<std::string>& faults) const;

    std::int32_t intValue(const std::string& key) const;
    /// What the traces said of key last, for messages.
    std::string describe(const std::string& key) const;
    std::int64_t paid() const { return paid_; }
    int payments() const { return payments_; }

private:
    void pay(std::int64_t balance, std::vector<std::string>& faults);

    std::map<std::string, Write> values_;
    std::int64_t coins_ = 0;  // the balance as last written
    std::int64_t paid_ = 0;   // the sum of the payments
    int payments_ = 0;
};

/// Same type and value; floats compared as the float they were written as.
bool sameValue(const std::string& type, const nlohmann::json& a, const nlohmann::json& b);
/// "key = value (type)" of a stored row, for messages.
std::string describeRow(const std::string& key, const StoredRow& row);

}  // namespace durability
