// Helpers for the whole-run tests: a scratch folder and the runner's trace, read back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace durability {

/// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    explicit TempDir(std::string_view prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// One trace line as an object; nullopt when the text is not a JSON object.
std::optional<nlohmann::json> parseTraceLine(std::string_view text);
/// Every whole line of a trace file (a cut-off last line is left out). A line that is not a
/// JSON object comes back as null, so the caller can report it.
std::vector<nlohmann::json> readTrace(const std::filesystem::path& file);

bool isEvent(const nlohmann::json& line, std::string_view ev);
/// A "setting" line for this key.
bool isSetting(const nlohmann::json& line, std::string_view key);
/// A "click" line of a button bound to this operation.
bool isClick(const nlohmann::json& line, std::string_view op);

/// What one coin write may add: a level's finish, a calendar day, a wheel sector.
const std::set<std::int64_t>& coinAmounts();
/// The wheel's sector amounts alone.
const std::set<std::int64_t>& wheelAmounts();
/// The coin increments of a trace, each against the balance before it (starting from start).
std::vector<std::int64_t> coinIncrements(const std::vector<nlohmann::json>& lines,
                                         std::int64_t start = 0);

}  // namespace durability
