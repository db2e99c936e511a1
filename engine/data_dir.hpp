// Where the game keeps what it stores between runs: the XDG data directory unless the user
// names another.
#pragma once

#include <filesystem>
#include <optional>

namespace vr {

class Log;

/// The override if given, else $XDG_DATA_HOME/vanride (when set, non-empty and absolute), else
/// $HOME/.local/share/vanride. Creates missing folders; the data folder itself is created owner
/// only (0700), an existing one keeps its mode. On failure logs one error line naming the
/// folder and why, and returns nullopt.
std::optional<std::filesystem::path> resolveDataDir(
    const std::optional<std::filesystem::path>& override, Log& log);

}  // namespace vr
