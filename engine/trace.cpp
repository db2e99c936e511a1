/*
 * Builds each trace line in memory and hands it to the file in one locked step, so lines from
 * different threads don't mix. An event starts its line with the clock stamp and kind, the chained
 * setters append fields, and its destructor closes the object and writes it. The first write error
 * is kept and stops further output until the trace is opened again.
 */
#include "engine/trace.hpp"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/time.hpp"

namespace vr {

TraceEvent::TraceEvent(Trace* trace, std::string_view kind) : trace_(trace) {
    // An event made while the trace is closed has a null trace, and every setter then returns
    // before formatting anything.
    if (!trace_) return;
    line_.reserve(128);
    char stamp[96];
    std::uint64_t frame = trace_->time_ ? trace_->time_->frameCount() : 0;
    double t = trace_->time_ ? trace_->time_->time() : 0.0;
    double rt = trace_->time_ ? trace_->time_->realTime() : 0.0;
    // Frame 12 at 0.2 s, scaled and real, gives {"frame":12,"t":0.200,"rt":0.200,"ev": and the
    // quoted kind follows. With no clock attached all three numbers are 0.
    std::snprintf(stamp, sizeof stamp, "{\"frame\":%llu,\"t\":%.3f,\"rt\":%.3f,\"ev\":",
                  static_cast<unsigned long long>(frame), t, rt);
    line_ = stamp;
    line_ += Trace::quote(kind);
}

TraceEvent::~TraceEvent() {
    if (!trace_) return;
    line_ += "}\n";
    trace_->writeLine(line_);
}

// The leading comma needs no first-field case, because the constructor has already written "ev".
void TraceEvent::key(std::string_view k) {
    line_ += ',';
    line_ += Trace::quote(k);
    line_ += ':';
}

TraceEvent& TraceEvent::str(std::string_view k, std::string_view value) {
    if (!trace_) return *this;
    key(k);
    line_ += Trace::quote(value);
    return *this;
}

TraceEvent& TraceEvent::num(std::string_view k, std::int64_t value) {
    if (!trace_) return *this;
    key(k);
    line_ += std::to_string(value);
    return *this;
}

void TraceEvent::shortest(std::string_view k, double value, bool single) {
    if (!trace_) return;
    key(k);
    // JSON has no NaN or infinity.
    if (!std::isfinite(value)) {
        line_ += "null";
        return;
    }
    char buf[64];
    // Narrowing back to float matters: 0.1f prints as 0.1, but as a double it would print
    // 0.10000000149011612. to_chars adds no terminating zero, hence the append by range.
    auto [end, ec] = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value))
                            : std::to_chars(buf, buf + sizeof buf, value);
    line_.append(buf, end);
}

TraceEvent& TraceEvent::real(std::string_view k, double value) {
    shortest(k, value, false);
    return *this;
}

TraceEvent& TraceEvent::realf(std::string_view k, float value) {
    shortest(k, value, true);
    return *this;
}

TraceEvent& TraceEvent::flag(std::string_view k, bool value) {
    if (!trace_) return *this;
    key(k);
    line_ += value ? "true" : "false";
    return *this;
}

// The text goes in unchecked, so it must be one complete JSON value without line breaks.
TraceEvent& TraceEvent::raw(std::string_view k, std::string_view json) {
    if (!trace_) return *this;
    key(k);
    line_ += json;
    return *this;
}

Trace::~Trace() { close(); }

bool Trace::open(const std::string& path, std::string* error) {
    close();
    // Cleared after close, which may itself record an error for the previous file.
    writeError_.clear();
    if (path == "-") {
        file_ = stdout;
        ownsFile_ = false;
        return true;
    }
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    ownsFile_ = true;
    return true;
}

void Trace::close() {
    std::lock_guard lock(mutex_);
    if (!file_) return;
    // Zeroed so that an older errno isn't reported as this failure; EIO stands in when the library
    // sets none. Standard output is only flushed, since the trace doesn't own it.
    errno = 0;
    const bool ok = ownsFile_ ? std::fclose(file_) == 0 : std::fflush(file_) == 0;
    if (!ok && writeError_.empty()) writeError_ = std::strerror(errno ? errno : EIO);
    file_ = nullptr;
}

void Trace::writeLine(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (!file_ || !writeError_.empty()) return;
    errno = 0;
    // A line that does not reach the file ends the trace there: one whole line short is
    // better than lines with gaps between them.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
        writeError_ = std::strerror(errno ? errno : EIO);
}

std::string Trace::writeError() const {
    std::lock_guard lock(mutex_);
    return writeError_;
}

std::string Trace::quote(std::string_view text) {
    // Invalid UTF-8 is replaced rather than thrown on: a log line must never break the trace.
    return nlohmann::json(std::string(text)).dump(-1, ' ', false,
                                                  nlohmann::json::error_handler_t::replace);
}

}  // namespace vr
