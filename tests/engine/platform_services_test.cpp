// Local date and time, the platform services and the data directory.
#include "engine/platform_services.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "engine/data_dir.hpp"
#include "engine/date_time.hpp"
#include "engine/log.hpp"

namespace vr {
namespace {

namespace fs = std::filesystem;

// Reads a moment from ISO text for the tests below. Text that does not parse is recorded as a
// failure but does not stop the test: the caller gets the default moment, 1970-01-01T00:00:00.
// EXPECT is needed here, since the ASSERT macros return without a value and cannot be used in a
// function that returns one.
LocalDateTime iso(std::string_view text) {
    const auto parsed = LocalDateTime::parseIso(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(LocalDateTime{});
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is saved before the new one is written, and as a copy, because the pointer
    // from getenv may no longer be valid once setenv has run.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    // A variable that was absent before is removed again, not left behind as an empty string.
    ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
    // Not copyable: a second owner would restore the old value at its own time, possibly in the
    // middle of another scope.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Null removes the variable while "" sets it to empty text. The data directory tests depend on
    // the two being different cases.
    void set(const char* value) {
        if (value)
            setenv(name_.c_str(), value, 1);
        else
            unsetenv(name_.c_str());
    }
    std::string name_;
    // Empty when the variable was not set on entry, which is a different state from being set to
    // "".
    std::optional<std::string> old_;
};

// ---- LocalDateTime -------------------------------------------------------------------------

TEST(LocalDateTime, FieldsAreValidatedIncludingMonthLengths) {
    struct Case {
        int year, month, day, hour, minute, second;
        bool valid;
    };
    // The 29 February rows cover the whole leap rule: 2028 divides by 4, 2100 divides by 100 and
    // so is common, 2000 divides by 400 and so is leap. The last rows fix the year range at 1 to
    // 9999, both ends included.
    const Case cases[] = {
        {2026, 12, 30, 8, 0, 0, true},    {2028, 2, 29, 0, 0, 0, true},
        {2000, 2, 29, 0, 0, 0, true},     {2026, 2, 29, 0, 0, 0, false},
        {2100, 2, 29, 0, 0, 0, false},    {2026, 4, 31, 0, 0, 0, false},
        {2026, 13, 1, 0, 0, 0, false},    {2026, 0, 1, 0, 0, 0, false},
        {2026, 1, 0, 0, 0, 0, false},     {2026, 1, 1, 24, 0, 0, false},
        {2026, 1, 1, 0, 60, 0, false},    {2026, 1, 1, 0, 0, 60, false},
        {2026, 1, 1, -1, 0, 0, false},    {0, 1, 1, 0, 0, 0, false},
        {10000, 1, 1, 0, 0, 0, false},    {1, 1, 1, 0, 0, 0, true},
        {9999, 12, 31, 23, 59, 59, true},
    };
    // Accepted fields must also come back unchanged, so a value that was quietly rolled over, such
    // as hour 24 into the next day, would not pass.
    for (const Case& c : cases) {
        const auto result =
            LocalDateTime::fromFields(c.year, c.month, c.day, c.hour, c.minute, c.second);
        ASSERT_EQ(result.has_value(), c.valid) << c.year << "-" << c.month << "-" << c.day << " "
                                               << c.hour << ":" << c.minute << ":" << c.second;
        if (result) {
            EXPECT_EQ(result->fields(),
                      (DateTimeFields{c.year, c.month, c.day, c.hour, c.minute, c.second}));
        }
    }
}

// The count treats the local fields as if they were universal time; no zone enters into it.
// 2026-12-30T08:00:00 is 20817 whole days, 1798588800 seconds, plus 28800 for the eight hours.
TEST(LocalDateTime, CountsSecondsFromTheUnixEpochAndBoundsTheRange) {
    EXPECT_EQ(LocalDateTime{}.isoText(), "1970-01-01T00:00:00");
    EXPECT_EQ(iso("2026-12-30T08:00:00").secondsSinceEpoch(), 1798617600);
    EXPECT_EQ(iso("0001-01-01T00:00:00").secondsSinceEpoch(), -62135596800);
    EXPECT_EQ(iso("9999-12-31T23:59:59").secondsSinceEpoch(), 253402300799);
    // Before 1970 the split into days must round down: -1 is second 86399 of the day before the
    // epoch, not a moment on the epoch day itself.
    EXPECT_EQ(iso("1969-12-31T23:59:59").secondsSinceEpoch(), -1);
    // One second outside either end gives no value. This differs from plusSeconds, which stops at
    // the end instead.
    EXPECT_FALSE(LocalDateTime::fromSecondsSinceEpoch(-62135596801));
    EXPECT_FALSE(LocalDateTime::fromSecondsSinceEpoch(253402300800));
    EXPECT_EQ(LocalDateTime::fromSecondsSinceEpoch(-1)->isoText(), "1969-12-31T23:59:59");
}

// timegm is an independent calendar: any slip in the day counting shows as a mismatch.
TEST(LocalDateTime, AgreesWithTheCLibraryOnEveryDayFrom1900To2200) {
    // Each month is tried up to day 31, so the days that do not exist are compared as well as the
    // real ones.
    for (int year = 1900; year <= 2200; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= 31; ++day) {
                // Built afresh for each day, because timegm rewrites the fields it is given.
                std::tm tm{};
                tm.tm_year = year - 1900;
                tm.tm_mon = month - 1;
                tm.tm_mday = day;
                tm.tm_hour = 13;
                // Must run before the next line reads tm_mday, since the check works on the
                // normalised fields. For 30 February 2026 timegm leaves 2 March, so 2 differs from
                // 30 and fromFields has to refuse the day.
                const std::time_t expected = timegm(&tm);
                const bool realDay = tm.tm_mday == day;  // timegm rolls 2/30 over into March
                const auto ours = LocalDateTime::fromFields(year, month, day, 13);
                ASSERT_EQ(ours.has_value(), realDay) << year << "-" << month << "-" << day;
                // The expected count means something for real days only; for the others timegm has
                // counted a different date.
                if (ours) {
                    ASSERT_EQ(ours->secondsSinceEpoch(), expected) << ours->isoText();
                }
            }
        }
    }
}

TEST(LocalDateTime, AddingADayCrossesMonthYearAndLeapBoundaries) {
    const struct {
        const char* start;
        const char* plus1440Minutes;
    } cases[] = {
        {"2026-12-31T08:00:00", "2027-01-01T08:00:00"},
        {"2026-01-31T23:59:59", "2026-02-01T23:59:59"},
        {"2027-02-28T12:00:00", "2027-03-01T12:00:00"},
        {"2028-02-28T12:00:00", "2028-02-29T12:00:00"},
        {"2028-02-29T12:00:00", "2028-03-01T12:00:00"},
        {"2100-02-28T00:00:00", "2100-03-01T00:00:00"},
        {"2000-02-28T00:00:00", "2000-02-29T00:00:00"},
        {"1969-12-31T06:30:00", "1970-01-01T06:30:00"},
    };
    for (const auto& c : cases) {
        const LocalDateTime start = iso(c.start);
        // 1440 minutes are 86400 seconds, so the time of day stays the same and only the date may
        // move.
        const LocalDateTime later = start.plusMinutes(1440);
        EXPECT_EQ(later.isoText(), c.plus1440Minutes) << c.start;
        EXPECT_EQ(later.secondsSince(start), 86400);
        // The difference is signed: negative when the argument is the later moment.
        EXPECT_EQ(start.secondsSince(later), -86400);
        EXPECT_LT(start, later);
        EXPECT_EQ(later.plusSeconds(-86400), start);
    }
    EXPECT_EQ(iso("2026-04-30T23:59:59").plusSeconds(1).isoText(), "2026-05-01T00:00:00");
}

// Additions that leave the range stop at its first or last second. The INT64_MAX and INT64_MIN
// minutes would already overflow 64 bits when multiplied by 60, so the limit has to be applied
// before or during that step, not to the product.
TEST(LocalDateTime, ArithmeticSaturatesAtTheEndsOfTheRange) {
    const LocalDateTime last = iso("9999-12-31T23:59:59");
    const LocalDateTime first = iso("0001-01-01T00:00:00");
    EXPECT_EQ(last.plusSeconds(1), last);
    EXPECT_EQ(LocalDateTime{}.plusSeconds(INT64_MAX), last);
    EXPECT_EQ(LocalDateTime{}.plusSeconds(INT64_MIN), first);
    EXPECT_EQ(LocalDateTime{}.plusMinutes(INT64_MAX), last);
    EXPECT_EQ(last.plusMinutes(INT64_MIN), first);
}

// Month, day and hour carry no leading zero, while minutes and seconds have two digits and the
// year four. On the twelve-hour clock hour 0 is written 12 AM and hour 12 is written 12 PM, which
// the second and third rows pin down.
TEST(LocalDateTime, CultureTextRoundTrips) {
    const struct {
        const char* iso;
        const char* culture;
    } cases[] = {
        {"2026-12-30T08:05:09", "12/30/2026 8:05:09 AM"},
        {"2026-01-05T00:00:00", "1/5/2026 12:00:00 AM"},
        {"2026-07-04T12:30:00", "7/4/2026 12:30:00 PM"},
        {"2026-07-04T23:59:59", "7/4/2026 11:59:59 PM"},
        {"2026-07-04T11:59:59", "7/4/2026 11:59:59 AM"},
        {"0001-01-01T13:00:00", "1/1/0001 1:00:00 PM"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iso(c.iso).cultureText(), c.culture);
        const auto parsed = LocalDateTime::parseCultureText(c.culture);
        ASSERT_TRUE(parsed) << c.culture;
        EXPECT_EQ(parsed->isoText(), c.iso);
    }
    // One or two digits where the pattern has a single letter.
    EXPECT_EQ(LocalDateTime::parseCultureText("01/05/2026 08:05:09 PM")->isoText(),
              "2026-01-05T20:05:09");
}

TEST(LocalDateTime, CultureTextParserRejectsAnythingElse) {
    // Near misses of the pattern: dates that do not exist, hours outside 1 to 12, a missing AM or
    // PM, one-digit minutes or seconds, years of two or five digits, three-digit months,
    // lower-case am, and extra spaces, signs or letters.
    const char* rejects[] = {
        "",
        "garbage",
        "13/1/2026 8:00:00 AM",
        "2/30/2026 8:00:00 AM",
        "0/1/2026 8:00:00 AM",
        "1/1/2026",
        "1/1/2026 8:00:00",
        "1/1/2026 0:00:00 AM",
        "1/1/2026 13:00:00 PM",
        "1/1/2026 8:60:00 AM",
        "1/1/2026 8:0:00 AM",
        "1/1/26 8:00:00 AM",
        "1/1/02026 8:00:00 AM",
        "001/1/2026 8:00:00 AM",
        "1/1/2026 8:00:00 am",
        "1/1/2026  8:00:00 AM",
        " 1/1/2026 8:00:00 AM",
        "1/1/2026 8:00:00 AM ",
        "1/1/2026 8:00:00 AMX",
        "+1/1/2026 8:00:00 AM",
        "2026-01-01T08:00:00",
    };
    for (const char* text : rejects) EXPECT_FALSE(LocalDateTime::parseCultureText(text)) << text;
}

TEST(LocalDateTime, IsoParserAcceptsTheThreeFormsOnly) {
    EXPECT_EQ(iso("2026-12-30T08:00:00"), LocalDateTime::fromFields(2026, 12, 30, 8));
    EXPECT_EQ(iso("2026-12-30 08:00:00"), LocalDateTime::fromFields(2026, 12, 30, 8));
    // A date alone means midnight at the start of that day.
    EXPECT_EQ(iso("2026-12-30"), LocalDateTime::fromFields(2026, 12, 30));
    // Seconds are required when a time is given, and parts keep their full width. Zone suffixes
    // and fractions are refused, not dropped, as the type has nowhere to keep them.
    const char* rejects[] = {
        "",
        "2026-12-30T08:00",
        "2026-12-30T8:00:00",
        "2026-12-30T",
        "2026-02-30",
        "2026-12-30T24:00:00",
        "2026-12-30T08:00:00Z",
        "2026-12-30T08:00:00+01:00",
        "2026-12-30T08:00:00.5",
        "2026-12-30X08:00:00",
        "26-12-30",
        "2026-1-30",
        "12/30/2026 8:00:00 AM",
    };
    for (const char* text : rejects) EXPECT_FALSE(LocalDateTime::parseIso(text)) << text;
}

TEST(LocalDateTime, SystemClockReadsTheLocalZone) {
    ScopedEnv zone("TZ", "VRT5");  // POSIX rule: five hours behind universal time, no DST
    // Makes the C library read the changed TZ now; not every conversion function is required to
    // look at it again by itself.
    tzset();
    // The reading is taken between two calls of time, so the test holds even if the second changes
    // in between.
    const std::time_t before = std::time(nullptr);
    const LocalDateTime now = LocalDateTime::fromSystemClock();
    const std::time_t after = std::time(nullptr);
    // The result counts local wall-clock seconds, so with this zone it lies 18000 behind universal
    // time.
    EXPECT_GE(now.secondsSinceEpoch(), before - 5 * 3600);
    EXPECT_LE(now.secondsSinceEpoch(), after - 5 * 3600);
}

// ---- Links ---------------------------------------------------------------------------------

TEST(IsOpenableUrl, AcceptsOnlyWebLinksWithAHost) {
    // Only https passes; plain http is refused in the first row. The scheme may be in capitals, a
    // host must be present even after a user name or before a port, and spaces, control
    // characters, quotes, angle brackets and non-ASCII bytes are refused.
    const struct {
        const char* url;
        bool openable;
    } cases[] = {
        {"http://example.com", false},
        {"https://example.com/path?q=1&r=%20#top", true},
        {"HTTPS://Example.COM/", true},
        {"https://example.com:8080/x", true},
        {"https://[2001:db8::1]:443/", true},
        {"https://user@example.com/", true},
        {"", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com", false},
        {"http:/example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:443/", false},
        {"https://user@/", false},
        {"https://example.com:80x/", false},
        {"https://[2001:db8::1/", false},
        {"https://x y", false},
        {" https://example.com", false},
        {"-https://example.com", false},
        {"https://example.com/\n", false},
        {"https://exa\tmple.com", false},
        {"https://example.com/\x7f", false},
        {"https://example.com/\"quoted\"", false},
        {"https://ex<ample.com", false},
        {"https://ex\xc3\xa4mple.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isOpenableUrl(c.url), c.openable) << c.url;
    // The length is given because a view made from the bare literal would end at the zero byte.
    // The 15 characters are 13 of link, the zero and the b.
    EXPECT_FALSE(isOpenableUrl(std::string_view("https://a.com\0b", 15)));
}

// ---- SettablePlatformServices --------------------------------------------------------------

TEST(SettablePlatformServices, ClockIsStartPlusWholeElapsedSeconds) {
    SettablePlatformServices services;
    services.clockStart = iso("2026-12-30T23:59:00");
    EXPECT_EQ(services.localNow(), services.clockStart);  // default elapsed time is 0

    double elapsed = 0;
    // Captures the local variable by reference, so assigning to it below moves the clock without
    // installing a new function.
    services.elapsedSeconds = [&elapsed] { return elapsed; };
    // Elapsed time is rounded down, not towards zero: 59.999 counts as 59 and -0.25 as -1. NaN
    // counts as 0, and a huge value stops at the last second of the range.
    const struct {
        double elapsed;
        const char* now;
    } cases[] = {
        {0.0, "2026-12-30T23:59:00"},   {59.999, "2026-12-30T23:59:59"},
        {60.0, "2026-12-31T00:00:00"},  {86400.5, "2026-12-31T23:59:00"},
        {-0.25, "2026-12-30T23:58:59"}, {std::nan(""), "2026-12-30T23:59:00"},
        {1e300, "9999-12-31T23:59:59"},
    };
    for (const auto& c : cases) {
        elapsed = c.elapsed;
        EXPECT_EQ(services.localNow().isoText(), c.now) << c.elapsed;
    }
    // An empty function is allowed and counts as no time elapsed.
    services.elapsedSeconds = nullptr;
    EXPECT_EQ(services.localNow(), services.clockStart);
}

TEST(SettablePlatformServices, RecordsEveryLinkAndAnswersLikeTheSystem) {
    SettablePlatformServices services;
    EXPECT_EQ(services.systemMemoryMb(), 4096);
    EXPECT_TRUE(services.networkReachable());
    EXPECT_TRUE(services.openUrl("https://example.com/rate"));
    EXPECT_FALSE(services.openUrl("javascript:alert(1)"));
    // Links are recorded in call order, refused ones included, so a test can see what was asked
    // for as well as what was accepted.
    EXPECT_EQ(services.openedUrls,
              (std::vector<std::string>{"https://example.com/rate", "javascript:alert(1)"}));
    services.reachable = false;
    services.memoryMb = 512;
    EXPECT_FALSE(services.networkReachable());
    EXPECT_EQ(services.systemMemoryMb(), 512);
}

// ---- SystemPlatformServices ----------------------------------------------------------------

// Children of this process that have not been reaped yet, zombies included.
int childProcessCount() {
    int count = 0;
    // /proc has one folder for each process, among other entries. Those without a readable stat
    // file, and processes that end during the scan, are skipped when getline fails.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The last bracket is searched for because the name may itself contain one.
        const std::size_t close = line.rfind(')');  // the command name may hold spaces
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0;
        // After the name come the state and the parent's id. In "812 (true) Z 800 ..." the process
        // is a zombie whose parent is 800.
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 &&
            parent == getpid())
            ++count;
    }
    return count;
}

TEST(SystemPlatformServices, RefusesUnsafeLinksWithOneErrorLine) {
    Log log;
    LogCapture capture(log);
    // The opener is a real program that exits at once, so the refusal below has to come from the
    // link and not from a missing opener.
    SystemPlatformServices services(log, "true");
    EXPECT_FALSE(services.openUrl("file:///etc/passwd"));
    ASSERT_EQ(capture.lines.size(), 1U);
    EXPECT_EQ(capture.lines[0].first, LogLevel::Error);
    EXPECT_TRUE(capture.contains("refusing to open url \"file:///etc/passwd\""));
    // A raw newline would break the log entry in two, and the escape sequence would act on a
    // terminal that shows the log.
    EXPECT_FALSE(services.openUrl("https://example.com/\n\x1b[2J"));
    ASSERT_EQ(capture.lines.size(), 2U);
    EXPECT_TRUE(capture.contains("\\x0a\\x1b[2J"));  // escaped, not written raw
}

TEST(SystemPlatformServices, MissingOpenerIsOneErrorLine) {
    Log log;
    LogCapture capture(log);
    // The missing program must be noticed within openUrl itself, since the caller learns of it
    // through the return value.
    SystemPlatformServices services(log, "vanride-no-such-opener");
    EXPECT_FALSE(services.openUrl("https://example.com/"));
    ASSERT_EQ(capture.lines.size(), 1U);
    EXPECT_TRUE(capture.contains("vanride-no-such-opener was not found"));
    EXPECT_TRUE(capture.contains("https://example.com/"));
}

TEST(SystemPlatformServices, StartedOpenersAreReapedWithoutWaiting) {
    Log log;
    LogCapture capture(log);
    SystemPlatformServices services(log, "true");
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(services.openUrl("https://example.com/"));
    // Reaping may finish a little after openUrl returns, so the count is polled, for ten seconds
    // at most. The steady clock keeps that limit even if the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (childProcessCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Zombies are counted too, so zero means the openers were collected and not merely that they
    // had exited.
    EXPECT_EQ(childProcessCount(), 0);
    EXPECT_TRUE(capture.lines.empty());
}

TEST(SystemPlatformServices, MemoryIsTheMachineTotalInMegabytes) {
    Log log;
    SystemPlatformServices services(log);
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    long kilobytes = 0;
    // The first line looks like "MemTotal: 16384000 kB", which gives 16000 megabytes. The
    // tolerance of 1 allows for different rounding.
    ASSERT_TRUE(meminfo >> key >> kilobytes);
    ASSERT_EQ(key, "MemTotal:");
    EXPECT_NEAR(services.systemMemoryMb(), kilobytes / 1024, 1);
}

// ---- resolveDataDir ------------------------------------------------------------------------

class DataDirTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so the string holds the real path only after the
        // call.
        std::string pattern = testing::TempDir() + "vanride_data_dir_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // With this mask a plainly created folder would get mode 0755. The owner-only mode checked
        // below must therefore be asked for by resolveDataDir. The previous mask is kept for
        // TearDown.
        oldUmask_ = umask(022);
    }
    void TearDown() override {
        umask(oldUmask_);
        fs::remove_all(root_);
    }

    static fs::perms permsOf(const fs::path& path) {
        return fs::status(path).permissions() & fs::perms::mask;
    }

    fs::path root_;
    mode_t oldUmask_ = 0;
    Log log_;
    // Declared after log_ because members are built in declaration order and this one is built
    // from the log.
    LogCapture capture_{log_};
};

TEST_F(DataDirTest, FollowsXdgDataHomeElseHome) {
    const std::string home = (root_ / "home").string();
    const std::string xdg = (root_ / "xdg" / "data").string();
    const fs::path homeDefault = root_ / "home" / ".local" / "share" / "vanride";
    // The rows hold pointers into the strings above, which have to stay alive and unchanged during
    // the loop.
    const struct {
        const char* xdgDataHome;
        fs::path expected;
    } cases[] = {
        {xdg.c_str(), root_ / "xdg" / "data" / "vanride"},
        {nullptr, homeDefault},
        {"", homeDefault},
        {"relative/data", homeDefault},  // not absolute: ignored
    };
    ScopedEnv homeEnv("HOME", home.c_str());
    for (const auto& c : cases) {
        // Lives for one row, so each row starts again from the environment of the test.
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgDataHome);
        const auto dir = resolveDataDir(std::nullopt, log_);
        // The text is chosen first because a null pointer must not be streamed.
        ASSERT_TRUE(dir) << (c.xdgDataHome ? c.xdgDataHome : "(unset)");
        EXPECT_EQ(*dir, c.expected);
        EXPECT_TRUE(fs::is_directory(*dir));
        EXPECT_EQ(permsOf(*dir), fs::perms::owner_all);
    }
    // Had the relative path been used, its folder would have appeared in the working directory.
    EXPECT_FALSE(fs::exists("relative"));
    EXPECT_TRUE(capture_.lines.empty());
}

TEST_F(DataDirTest, OverrideWinsAndIsCreatedOwnerOnly) {
    ScopedEnv xdgEnv("XDG_DATA_HOME", (root_ / "xdg").c_str());
    const auto dir = resolveDataDir(root_ / "custom" / "data/", log_);
    ASSERT_TRUE(dir);
    // The trailing slash given above must be gone: paths compare element by element, and "data/"
    // ends in an extra empty element.
    EXPECT_EQ(*dir, root_ / "custom" / "data");
    EXPECT_EQ(permsOf(*dir), fs::perms::owner_all);
    // The XDG folder was not even created, so the override is taken before the environment leaves
    // any trace on disk.
    EXPECT_FALSE(fs::exists(root_ / "xdg"));

    // An existing folder is used as it is, mode included.
    fs::create_directory(root_ / "open");
    // The mode is neither owner-only nor what the umask would give, so any attempt to tighten or
    // reset it would show.
    fs::permissions(root_ / "open",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(resolveDataDir(root_ / "open", log_), root_ / "open");
    EXPECT_EQ(permsOf(root_ / "open"),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_TRUE(capture_.lines.empty());
}

TEST_F(DataDirTest, UnusableFoldersAreOneErrorLineEach) {
    const fs::path file = root_ / "settings.db";
    std::ofstream(file) << "keep me";
    ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    // With both variables unset, the row without an override has no place left to fall back on.
    ScopedEnv noHome("HOME", nullptr);
    // In turn: a file where the folder should be, a folder below that file, an empty override, and
    // no override at all. An empty override is an error and does not mean the default.
    const struct {
        std::optional<fs::path> override;
        std::string expectedInLine;
    } cases[] = {
        {file, "\"" + file.string() + "\": it is not a directory"},
        {file / "sub", "\"" + (file / "sub").string() + "\""},
        {fs::path(), "the data directory given is empty"},
        {std::nullopt, "HOME is not set"},
    };
    for (const auto& c : cases) {
        // Cleared for each row so that the count of one line belongs to that row alone.
        capture_.lines.clear();
        EXPECT_FALSE(resolveDataDir(c.override, log_)) << c.expectedInLine;
        ASSERT_EQ(capture_.lines.size(), 1U) << c.expectedInLine;
        EXPECT_EQ(capture_.lines[0].first, LogLevel::Error);
        EXPECT_TRUE(capture_.contains(c.expectedInLine)) << capture_.lines[0].second;
    }
    // The failed attempts must leave the file in the way as it was, neither replaced nor emptied.
    std::string content;
    std::getline(std::ifstream(file), content);
    EXPECT_EQ(content, "keep me");
}

}  // namespace
}  // namespace vr
