// Log lines of the engine and the game: ordinary and error lines, fanned out to sinks
// (stderr, a file, a test's capture, the trace).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vr {

enum class LogLevel { Info, Error };

std::string_view logLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    /// Returns an id for removeSink. Sinks are called in the order they were added.
    int addSink(Sink sink);
    void removeSink(int id);

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    /// A sink that writes "info: text" / "error: text" lines to stderr.
    static Sink stderrSink();

private:
    std::mutex mutex_;
    int nextId_ = 1;
    std::vector<std::pair<int, Sink>> sinks_;
};

/// Collects lines for tests.
struct LogCapture {
    explicit LogCapture(Log& log);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(std::string_view fragment) const;
    std::vector<std::pair<LogLevel, std::string>> lines;

private:
    Log& log_;
    int id_;
};

}  // namespace vr
