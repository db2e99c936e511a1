#include "game/rewards/date_time_extension.hpp"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"
#include "engine/trace.hpp"

namespace game {
namespace {

constexpr std::int64_t kDay = 86400;  // s

// Reads numbers and separators left to right; every step fails once one has failed.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    /// 1 to maxDigits digits; digits is how many were read.
    bool number(int maxDigits, int& out, int& digits) {
        out = 0;
        digits = 0;
        while (digits < maxDigits && pos_ < text_.size() && isDigit(text_[pos_])) {
            out = out * 10 + (text_[pos_++] - '0');
            ++digits;
        }
        return digits > 0 && !(pos_ < text_.size() && isDigit(text_[pos_]));
    }
    bool number(int maxDigits, int& out) {
        int digits = 0;
        return number(maxDigits, out, digits);
    }
    /// One of the characters in set; which one in out.
    bool oneOf(std::string_view set, char& out) {
        if (pos_ >= text_.size() || set.find(text_[pos_]) == std::string_view::npos) return false;
        out = text_[pos_++];
        return true;
    }
    bool literal(char c) {
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    /// Skips spaces; false when there were none.
    bool spaces() {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        return pos_ > start;
    }
    /// "AM" or "PM" in any letter case: 0 none, 1 morning, 2 afternoon.
    int meridiem() {
        if (text_.size() - pos_ < 2 ||
            std::toupper(static_cast<unsigned char>(text_[pos_ + 1])) != 'M')
            return 0;
        const int upper = std::toupper(static_cast<unsigned char>(text_[pos_]));
        if (upper != 'A' && upper != 'P') return 0;
        pos_ += 2;
        return upper == 'A' ? 1 : 2;
    }
    bool atEnd() const { return pos_ == text_.size(); }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    std::string_view text_;
    std::size_t pos_ = 0;
};

/// Every reading of a numeric date and time written by some other culture's general pattern:
/// "30.12.2026 20:00:00", "30/12/2026 8:00 PM", "2026/12/30 20:00:00". Day-first and
/// month-first are both read when the text allows both.
std::vector<vr::LocalDateTime> otherCultureReadings(std::string_view text) {
    Reader in(text);
    int a = 0, b = 0, c = 0, aDigits = 0, cDigits = 0;
    char separator = 0;
    if (!in.number(4, a, aDigits) || !in.oneOf("/.-", separator) || !in.number(2, b) ||
        !in.literal(separator) || !in.number(4, c, cDigits))
        return {};
    in.literal('.');  // "30.12.2026." in some cultures
    int hour = 0, minute = 0, second = 0;
    if (!in.spaces() || !in.number(2, hour) || !in.literal(':') || !in.number(2, minute)) return {};
    if (in.literal(':') && !in.number(2, second)) return {};
    const bool spaced = in.spaces();
    const int meridiem = spaced ? in.meridiem() : 0;
    if (!in.atEnd() || (spaced && meridiem == 0)) return {};
    if (meridiem != 0) {
        if (hour < 1 || hour > 12) return {};
        hour = hour % 12 + (meridiem == 2 ? 12 : 0);
    }

    std::vector<vr::LocalDateTime> readings;
    const auto add = [&](int year, int month, int day) {
        if (auto date = vr::LocalDateTime::fromFields(year, month, day, hour, minute, second))
            if (readings.empty() || readings.front() != *date) readings.push_back(*date);
    };
    if (aDigits == 4 && cDigits <= 2) {
        add(a, b, c);
    } else if (aDigits <= 2 && cDigits == 4) {
        add(c, b, a);  // day first
        add(c, a, b);  // month first
    }
    return readings;
}

/// A claim saves a moment at most a day ahead, so the reading to believe lies before `latest`;
/// of those the latest, since a reward paid twice cannot be taken back.
std::optional<vr::LocalDateTime> likeliest(const std::vector<vr::LocalDateTime>& readings,
                                           vr::LocalDateTime latest) {
    std::optional<vr::LocalDateTime> best;
    for (const auto& reading : readings)
        if (reading <= latest && (!best || reading > *best)) best = reading;
    if (best) return best;
    for (const auto& reading : readings)
        if (!best || reading < *best) best = reading;
    return best;
}

}  // namespace

void DateTimeExtension::SaveDate(vr::Engine& e, vr::LocalDateTime date, std::string_view key) {
    e.settings().setString(key, date.cultureText());
}

vr::LocalDateTime DateTimeExtension::GetSavedDate(vr::Engine& e, std::string_view key) {
    const vr::LocalDateTime now = e.platform().localNow();
    auto& store = e.settings();
    if (!store.hasKey("SavedDate")) return now;
    const std::string* text = store.findString(key);
    // Stored with another type: the store has already written the error line.
    if (!text) return now;
    if (auto date = vr::LocalDateTime::parseCultureText(*text)) return *date;
    if (auto date = vr::LocalDateTime::parseIso(*text)) return *date;
    if (auto date = likeliest(otherCultureReadings(*text), e.platform().localTimeAfter(kDay)))
        return *date;
    // Long or odd stored text is cut and quoted, so the line stays one readable line.
    constexpr std::size_t kShown = 40;
    e.log().error(std::string(key) + " " +
                  vr::Trace::quote(std::string_view(*text).substr(0, kShown)) +
                  " is not a date and time; the daily reward counts from now");
    return now;
}

}  // namespace game
