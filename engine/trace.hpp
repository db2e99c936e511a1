// The trace: one JSON object per line for every observable event, each stamped with the frame,
// the scaled time "t" and the real time "rt" (seconds, three decimals). Lines are flushed one by
// one, so a killed run leaves only whole lines.
//
//   trace.event("scene").str("name", "Van_menu").num("index", 2);
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace vr {

class Time;
class Trace;

/// One line under construction; written when it goes out of scope.
class TraceEvent {
public:
    TraceEvent(TraceEvent&&) = delete;
    ~TraceEvent();

    TraceEvent& str(std::string_view key, std::string_view value);
    TraceEvent& num(std::string_view key, std::int64_t value);
    TraceEvent& real(std::string_view key, double value);
    /// A 32-bit float in its shortest exact decimal form.
    TraceEvent& realf(std::string_view key, float value);
    TraceEvent& flag(std::string_view key, bool value);
    /// Appends already-serialised JSON.
    TraceEvent& raw(std::string_view key, std::string_view json);

private:
    friend class Trace;
    TraceEvent(Trace* trace, std::string_view kind);
    void key(std::string_view k);
    void shortest(std::string_view k, double value, bool single);
    Trace* trace_;
    std::string line_;
};

class Trace {
public:
    Trace() = default;
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    /// Opens a file, or standard output for "-". Returns false (and stays closed) on failure.
    bool open(const std::string& path, std::string* error = nullptr);
    void close();
    bool isOpen() const { return file_ != nullptr; }
    /// Why a line could not be written (a full disk, a closed pipe), after which no more are;
    /// empty while every line so far has reached the file.
    std::string writeError() const;
    void attach(const Time* time) { time_ = time; }

    TraceEvent event(std::string_view kind) { return TraceEvent(isOpen() ? this : nullptr, kind); }

    /// JSON string literal for text, quotes included.
    static std::string quote(std::string_view text);

private:
    friend class TraceEvent;
    void writeLine(const std::string& line);

    mutable std::mutex mutex_;
    std::string writeError_;
    std::FILE* file_ = nullptr;
    bool ownsFile_ = false;
    const Time* time_ = nullptr;
};

}  // namespace vr
