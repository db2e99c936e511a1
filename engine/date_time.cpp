/*
 * Turns calendar fields and text into one signed count of seconds since 1970-01-01T00:00:00, and
 * back. Fields and text are checked on the way in by fromFields, raw counts by
 * fromSecondsSinceEpoch, because the private constructor checks nothing. On the way out, fields()
 * splits the count into days and seconds of the day, and both text writers format what it returns.
 * Arithmetic works on the count alone and clamps to the same limits, so a value never leaves years
 * 1 to 9999.
 */
#include "engine/date_time.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace vr {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// 2000 is a leap year because 400 divides it; 1900 is not, since 100 divides it and 400 does not.
constexpr bool isLeapYear(std::int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month must already be 1 to 12, as it indexes the table directly.
constexpr int daysInMonth(std::int64_t year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Howard Hinnant's days_from_civil: eras of 400 years (146097 days) counted from March 1st, so
// the leap day falls at the end of the year being counted.
constexpr std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    // January and February count as months 10 and 11 of the year before. For 1970-01-01 the year
    // becomes 1969, so era 4, year of era 369, day of year 306 and day of era 135080; 4 * 146097 +
    // 135080 - 719468 is 0.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<std::int64_t>(year - era * 400);  // 0 to 399
    // Five months from March always total 153 days (31, 30, 31, 30, 31), and the rounding spreads
    // them correctly: March starts at 0, April at 155 / 5 = 31, May at 308 / 5 = 61.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};

// Howard Hinnant's civil_from_days, the inverse of daysFromCivil.
constexpr CivilDate civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;  // 0 to 146096
    // Takes out the leap days before dividing by 365. On the era's last day, 146096 - 100 + 4 - 1
    // = 145999, which gives year 399; without the last term the result would be 400.
    const std::int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;  // 0 to 399
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Undoes the 153-day formula: day 30 gives 152 / 153 = 0, still March, and day 31 gives 157 /
    // 153 = 1, April.
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;  // 0 to 11
    const int day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    const int month =
        static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    // January and February were counted with the year before, so they get their civil year back
    // here.
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

constexpr std::int64_t kMinSeconds = daysFromCivil(LocalDateTime::kMinYear, 1, 1) * kSecondsPerDay;
constexpr std::int64_t kMaxSeconds =
    daysFromCivil(LocalDateTime::kMaxYear, 12, 31) * kSecondsPerDay + kSecondsPerDay - 1;
// No step longer than this can matter: it already leads from one end of the range to the other.
constexpr std::int64_t kSpanSeconds = kMaxSeconds - kMinSeconds;

// Pins the epoch to day 0 and proves at compile time that a leap day survives the round trip.
static_assert(daysFromCivil(1970, 1, 1) == 0);
static_assert(civilFromDays(daysFromCivil(2000, 2, 29)).day == 29);

// Rounds down where C++ division rounds toward zero. One second before the epoch, -1 / 86400, must
// be day -1 and not day 0.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Reads a fixed layout left to right; every step fails once one has failed.
class TextReader {
public:
    explicit TextReader(std::string_view text) : text_(text) {}

    // Writes `out` only on success. A failed call may already have moved past some digits, so
    // callers give up at the first failure. Fields are four digits at most, far from overflowing
    // an int.
    bool number(int minDigits, int maxDigits, int& out) {
        int value = 0;
        int count = 0;
        while (count < maxDigits && isDigitAt(pos_)) {
            value = value * 10 + (text_[pos_] - '0');
            ++pos_;
            ++count;
        }
        // A digit after the widest field means the field is too long, not a new field.
        if (count < minDigits || isDigitAt(pos_)) return false;
        out = value;
        return true;
    }

    // Leaves the position alone on a mismatch, which lets a caller try one literal after another,
    // such as "PM" and then "AM".
    bool literal(std::string_view expected) {
        if (!text_.substr(pos_).starts_with(expected)) return false;
        pos_ += expected.size();
        return true;
    }

    bool atEnd() const { return pos_ == text_.size(); }

private:
    bool isDigitAt(std::size_t index) const {
        return index < text_.size() && text_[index] >= '0' && text_[index] <= '9';
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<LocalDateTime> LocalDateTime::fromFields(int year, int month, int day, int hour,
                                                       int minute, int second) {
    // The month is checked before daysInMonth uses it as an index.
    if (year < kMinYear || year > kMaxYear || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    // The 64-bit day count makes the whole sum 64-bit; the seconds of year 9999 would not fit in
    // 32.
    return LocalDateTime(daysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 +
                         minute * 60 + second);
}

std::optional<LocalDateTime> LocalDateTime::fromFields(const DateTimeFields& f) {
    return fromFields(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

std::optional<LocalDateTime> LocalDateTime::fromSecondsSinceEpoch(std::int64_t seconds) {
    if (seconds < kMinSeconds || seconds > kMaxSeconds) return std::nullopt;
    return LocalDateTime(seconds);
}

LocalDateTime LocalDateTime::fromSystemClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) {
        // tm_sec reaches 60 during a leap second.
        if (auto result = fromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                     local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)))
            return *result;
    }
    // Without a usable zone the clock read as universal time is the best local guess.
    return fromSecondsSinceEpoch(now).value_or(LocalDateTime{});
}

std::optional<LocalDateTime> LocalDateTime::parseIso(std::string_view text) {
    TextReader in(text);
    DateTimeFields f{};
    if (!in.number(4, 4, f.year) || !in.literal("-") || !in.number(2, 2, f.month) ||
        !in.literal("-") || !in.number(2, 2, f.day))
        return std::nullopt;
    // A bare date means midnight, through the default hour, minute and second.
    if (in.atEnd()) return fromFields(f.year, f.month, f.day);
    if (!(in.literal("T") || in.literal(" "))) return std::nullopt;
    if (!in.number(2, 2, f.hour) || !in.literal(":") || !in.number(2, 2, f.minute) ||
        !in.literal(":") || !in.number(2, 2, f.second) || !in.atEnd())
        return std::nullopt;
    return fromFields(f);
}

std::optional<LocalDateTime> LocalDateTime::parseCultureText(std::string_view text) {
    TextReader in(text);
    DateTimeFields f{};
    int hour12 = 0;
    if (!in.number(1, 2, f.month) || !in.literal("/") || !in.number(1, 2, f.day) ||
        !in.literal("/") || !in.number(4, 4, f.year) || !in.literal(" ") ||
        !in.number(1, 2, hour12) || !in.literal(":") || !in.number(2, 2, f.minute) ||
        !in.literal(":") || !in.number(2, 2, f.second) || !in.literal(" "))
        return std::nullopt;
    bool afternoon = false;
    if (in.literal("PM"))
        afternoon = true;
    else if (!in.literal("AM"))
        return std::nullopt;
    // The hour must be checked before the conversion, because 13 % 12 would pass as 1 o'clock.
    if (!in.atEnd() || hour12 < 1 || hour12 > 12) return std::nullopt;
    // 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes 13.
    f.hour = hour12 % 12 + (afternoon ? 12 : 0);
    return fromFields(f);
}

DateTimeFields LocalDateTime::fields() const {
    // Flooring keeps secondOfDay within 0 to 86399 before 1970 too: -1 gives day -1 and second
    // 86399, which is 1969-12-31 23:59:59.
    const std::int64_t days = floorDiv(seconds_, kSecondsPerDay);
    const auto secondOfDay = static_cast<int>(seconds_ - days * kSecondsPerDay);
    const CivilDate date = civilFromDays(days);
    return {static_cast<int>(date.year), date.month,      date.day, secondOfDay / 3600,
            secondOfDay / 60 % 60,       secondOfDay % 60};
}

LocalDateTime LocalDateTime::plusSeconds(std::int64_t seconds) const {
    // Clamping the step first keeps the sum far from int64 overflow.
    const std::int64_t step = std::clamp(seconds, -kSpanSeconds, kSpanSeconds);
    return LocalDateTime(std::clamp(seconds_ + step, kMinSeconds, kMaxSeconds));
}

LocalDateTime LocalDateTime::plusMinutes(std::int64_t minutes) const {
    // Rounded up so that a clamped step still reaches either end. Clamping comes before the
    // multiplication by 60, which could otherwise overflow.
    constexpr std::int64_t kSpanMinutes = kSpanSeconds / 60 + 1;
    return plusSeconds(std::clamp(minutes, -kSpanMinutes, kSpanMinutes) * 60);
}

std::string LocalDateTime::isoText() const {
    const DateTimeFields f = fields();
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", f.year, f.month, f.day,
                  f.hour, f.minute, f.second);
    return buffer;
}

std::string LocalDateTime::cultureText() const {
    const DateTimeFields f = fields();
    // Hours 0 and 12 both show as 12, told apart by AM and PM; 13 shows as 1.
    const int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%d/%d/%04d %d:%02d:%02d %s", f.month, f.day, f.year,
                  hour12, f.minute, f.second, f.hour < 12 ? "AM" : "PM");
    return buffer;
}

}  // namespace vr
