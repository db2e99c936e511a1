// The real game as a child process, and its trace read while it grows: for tests that kill the
// game at chosen moments.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace durability {

struct ChildRun {
    std::vector<nlohmann::json> lines;  // everything the child wrote
    int status = 0;                     // wait status
    bool killed = false;                // by our SIGKILL, not ended on its own
    bool started = false;
};

/// Says whether the trace line (its index counted from 0) is the moment to kill at.
using KillMoment = std::function<bool(const nlohmann::json& line, std::size_t index)>;

/// Runs args (args[0] the executable) with its stdout and stderr in output, follows the trace
/// file it writes and kills it (SIGKILL) on the first line where kill says so, or lets it end
/// (kill empty: never). A child that runs past the time limit is killed and reported.
ChildRun runChild(const std::vector<std::string>& args, const std::filesystem::path& trace,
                  const std::filesystem::path& output, const KillMoment& kill);

/// The last count lines of a text file, for failure messages.
std::string lastLines(const std::filesystem::path& file, std::size_t count);

}  // namespace durability
