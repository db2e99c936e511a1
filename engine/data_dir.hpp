// Where the game keeps what it stores between runs: the XDG data directory unless the user
// names another. Also the checks every file in it passes before the game opens it, and the
// lock that keeps a second game off the folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vr {

class Log;

/// The override if given, else $XDG_DATA_HOME/vanride (when set, non-empty and absolute), else
/// $HOME/.local/share/vanride. Creates missing folders; the data folder itself is created owner
/// only (0700), an existing one keeps its mode. On failure logs one error line naming the
/// folder and why, and returns nullopt.
std::optional<std::filesystem::path> resolveDataDir(
    const std::optional<std::filesystem::path>& override, Log& log);

/// What the game may do with a name in the data folder, judged without following it.
struct DataFileCheck {
    /// Empty when the file may be used fully: missing, or a regular file of this user with no
    /// other hard link (which loses any group and other access). Otherwise what it is ("is a
    /// symbolic link", "is not a regular file", "belongs to another user", "has another hard
    /// link"); such a file is left as it is.
    std::string why;
    /// A regular file the game may read but must not write, change or append to.
    bool readable = false;
    bool usable() const { return why.empty(); }
};
DataFileCheck checkDataFile(const std::filesystem::path& file);

/// One game per data folder: an exclusive lock on the folder itself, held while this lives.
/// The kernel drops it when the process ends, however it ends, so a killed game never leaves
/// the folder locked. Readers (`vanride settings`) take no lock.
class DataDirLock {
public:
    enum class Result { Locked, InUse, Failed };

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(DataDirLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    DataDirLock& operator=(DataDirLock&&) = delete;
    DataDirLock(const DataDirLock&) = delete;

    /// InUse when another game (or another lock in this process) holds it; Failed, with the
    /// reason in `error`, when the folder cannot be locked at all.
    Result lock(const std::filesystem::path& dir, std::string& error);
    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace vr
