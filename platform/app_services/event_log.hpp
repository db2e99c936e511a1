// Analytics events as JSON Lines: one object per event, appended to analytics.jsonl in the data
// folder. Each line goes to the file in a single write with nothing buffered in the process, so
// a killed run loses at most the event it was writing. (Linux copies a write page by page and a
// SIGKILL can land between two pages, leaving the start of that last line; opening the file
// again trims such an unfinished line, so the file is whole JSON Lines again before anything is
// appended.)
//
//   {"name":"ad_show","params":{"format":"banner"},"rt":12.35,"local":"2026-01-01T12:00:12"}
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/date_time.hpp"

namespace vr {
class Log;
}

namespace vr::appservices {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, std::int64_t, double> value;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<AnalyticsParameter> parameters;
    double realTime = 0;  // engine real seconds, to the millisecond
    LocalDateTime local;
};

/// The parameters as one JSON object in their order. A repeated name keeps its first place and
/// takes the last value; a double that is not finite is written as null. Invalid UTF-8 is
/// replaced (U+FFFD), everything else is passed through unchanged.
std::string parametersJson(const std::vector<AnalyticsParameter>& parameters);
/// One line of analytics.jsonl, newline included.
std::string eventLine(const AnalyticsEvent& event);

class EventLogFile {
public:
    static constexpr std::string_view kFileName = "analytics.jsonl";
    /// Past this the file becomes analytics.jsonl.1 (replacing the one before) and a fresh one
    /// starts, so the two never hold much more than twice this.
    static constexpr std::uint64_t kMaxBytes = 1 << 20;

    explicit EventLogFile(Log& log) : log_(log) {}
    ~EventLogFile() { close(); }
    EventLogFile(const EventLogFile&) = delete;
    EventLogFile& operator=(const EventLogFile&) = delete;

    /// Opens folder/analytics.jsonl for appending, created owner-only (0600) and never through
    /// a link. An existing file must be a regular file of this user with one name, else it is
    /// left as it is; it loses any group and other access and keeps its contents, except that
    /// an unfinished last line left by a killed run is trimmed (one log line says so). On
    /// failure logs one error line and stays closed.
    bool open(const std::filesystem::path& folder, std::uint64_t maxBytes = kMaxBytes);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const std::filesystem::path& path() const { return path_; }

    /// Appends one whole line. A failed write logs one error line and closes the file, so later
    /// events are not written (they are still traced by the caller).
    void append(std::string_view line);

private:
    bool openFile();
    void finishLastLine();
    void rotate();
    void write(std::string_view line);

    Log& log_;
    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t maxBytes_ = kMaxBytes;
};

}  // namespace vr::appservices
