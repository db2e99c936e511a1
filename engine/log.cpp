/*
 * Fans each log line out to the registered sinks under one mutex; a LogCapture joins as one more
 * sink for as long as it lives.
 */
#include "engine/log.hpp"

#include <cstdio>

namespace vr {

std::string_view logLevelName(LogLevel level) {
    return level == LogLevel::Error ? "error" : "info";
}

int Log::addSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sinks_.emplace_back(nextId_, std::move(sink));
    return nextId_++;
}

void Log::removeSink(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(sinks_, [id](const auto& entry) { return entry.first == id; });
}

void Log::write(LogLevel level, std::string_view text) {
    // Held while the sinks run, so lines from different threads never mix; a sink must not call
    // back into the same Log, as std::mutex is not recursive.
    std::lock_guard lock(mutex_);
    for (auto& [id, sink] : sinks_) sink(level, text);
}

Log::Sink Log::stderrSink() {
    return [](LogLevel level, std::string_view text) {
        std::fprintf(stderr, "%s: %.*s\n", logLevelName(level).data(), static_cast<int>(text.size()),
                     text.data());
    };
}

// lines is declared before id_, so it already exists when the sink is registered.
LogCapture::LogCapture(Log& log)
    : log_(log), id_(log.addSink([this](LogLevel level, std::string_view text) {
          lines.emplace_back(level, std::string(text));
      })) {}

LogCapture::~LogCapture() { log_.removeSink(id_); }

bool LogCapture::contains(std::string_view fragment) const {
    for (const auto& [level, text] : lines)
        if (text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace vr
