/*
 * Turns a run's trace file into JSON lines, answers what a line records, and derives the coin
 * payments from the balances it reports. Reading and parsing never throw on bad text: such a line
 * becomes null, and the event tests answer false for null, so callers can scan a damaged trace.
 * The scratch folder lives exactly as long as its object.
 */
#include "tests/durability/run_support.hpp"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "game/rewards/daily_reward.hpp"

namespace durability {

TempDir::TempDir(std::string_view prefix) {
    // mkdtemp overwrites the X's in this buffer with the name it picked, so path_ can be taken
    // only after the call.
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::optional<nlohmann::json> parseTraceLine(std::string_view text) {
    nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object()) return std::nullopt;
    return line;
}

std::vector<nlohmann::json> readTrace(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<nlohmann::json> lines;
    std::size_t from = 0;
    // Only text ended by a newline counts; a tail without one never enters the loop.
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(parseTraceLine(std::string_view(text).substr(from, end - from))
                            .value_or(nlohmann::json()));
    return lines;
}

bool isEvent(const nlohmann::json& line, std::string_view ev) {
    const auto it = line.find("ev");
    return it != line.end() && it->is_string() && it->get_ref<const std::string&>() == ev;
}

bool isSetting(const nlohmann::json& line, std::string_view key) {
    // isEvent must come first: value() throws on a null line.
    return isEvent(line, "setting") && line.value("key", "") == key;
}

bool isClick(const nlohmann::json& line, std::string_view op) {
    return isEvent(line, "click") && line.value("op", "") == op;
}

const std::set<std::int64_t>& wheelAmounts() {
    // The eight sectors the menu's wheel is built with.
    static const std::set<std::int64_t> amounts{100, 200, 250, 300, 400, 500, 1000};
    return amounts;
}

const std::set<std::int64_t>& coinAmounts() {
    static const std::set<std::int64_t> amounts = [] {
        std::set<std::int64_t> all = wheelAmounts();
        all.insert(500);  // a level's finish
        for (const std::int32_t day : game::DailyReward::kDayCoins) all.insert(day);
        return all;
    }();
    return amounts;
}

// Each write holds a whole balance, not a payment: from start 0, balances 200 and 500 give 200 and
// 300. For a run on an existing store, start must be the balance already saved, or the first
// increment includes it.
std::vector<std::int64_t> coinIncrements(const std::vector<nlohmann::json>& lines,
                                         std::int64_t start) {
    std::vector<std::int64_t> increments;
    std::int64_t balance = start;
    for (const auto& line : lines) {
        if (!isSetting(line, "coins")) continue;
        const std::int64_t value = line.value("value", std::int64_t{0});
        increments.push_back(value - balance);
        balance = value;
    }
    return increments;
}

}  // namespace durability
