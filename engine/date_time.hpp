// Local civil date and time to the second, without a time zone: what the game shows, stores as
// text and counts down to. Calendar maths is proleptic Gregorian on whole days, so no time-zone
// database is involved.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vr {

struct DateTimeFields {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0;
    int second = 0;

    bool operator==(const DateTimeFields&) const = default;
};

/// Always holds a valid date from 0001-01-01T00:00:00 to 9999-12-31T23:59:59; the default is
/// 1970-01-01T00:00:00.
struct LocalDateTime {
    static constexpr int kMinYear = 1;
    static constexpr int kMaxYear = 9999;

    LocalDateTime() = default;

    /// nullopt unless every field is in range (including the day within its month).
    static std::optional<LocalDateTime> fromFields(int year, int month, int day, int hour = 0,
                                                   int minute = 0, int second = 0);
    static std::optional<LocalDateTime> fromFields(const DateTimeFields& fields);
    /// Seconds since 1970-01-01T00:00:00 local civil time; nullopt outside the year range.
    static std::optional<LocalDateTime> fromSecondsSinceEpoch(std::int64_t seconds);
    /// The machine's local time now, per its configured time zone.
    static LocalDateTime fromSystemClock();

    /// "2026-12-30T08:00:00", "2026-12-30 08:00:00" or "2026-12-30" (midnight); two-digit
    /// fields, no fraction and no zone.
    static std::optional<LocalDateTime> parseIso(std::string_view text);
    /// Strict reading of cultureText's form: "12/30/2026 8:05:09 AM".
    static std::optional<LocalDateTime> parseCultureText(std::string_view text);

    std::int64_t secondsSinceEpoch() const { return seconds_; }
    DateTimeFields fields() const;

    /// Saturates at the ends of the year range.
    LocalDateTime plusSeconds(std::int64_t seconds) const;
    LocalDateTime plusMinutes(std::int64_t minutes) const;
    /// This minus earlier, in seconds (negative when earlier is later).
    std::int64_t secondsSince(LocalDateTime earlier) const { return seconds_ - earlier.seconds_; }

    /// "2026-12-30T08:05:09".
    std::string isoText() const;
    /// The general date-time pattern of the one culture we support, en-US:
    /// "M/d/yyyy h:mm:ss tt", for example "12/30/2026 8:05:09 AM".
    std::string cultureText() const;

    auto operator<=>(const LocalDateTime&) const = default;

private:
    explicit LocalDateTime(std::int64_t seconds) : seconds_(seconds) {}

    std::int64_t seconds_ = 0;
};

}  // namespace vr
