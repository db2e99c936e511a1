/*
 * Chooses and prepares the data folder, checks single files and locks the folder against a second
 * user. resolveDataDir() takes the given path or a default, normalises it, creates the folder if
 * needed and logs the reason when it returns nothing. checkDataFile() reports what makes a file
 * unacceptable. DataDirLock holds its lock for as long as its descriptor stays open.
 */
#include "engine/data_dir.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/log.hpp"

namespace vr {
namespace fs = std::filesystem;
namespace {

constexpr const char* kAppFolder = "vanride";

std::string quoted(const fs::path& path) {
    return '"' + path.string() + '"';
}

// XDG base directories: a relative XDG_DATA_HOME is invalid and is to be ignored.
std::optional<fs::path> defaultDataDir(Log& log) {
    const char* xdgDataHome = std::getenv("XDG_DATA_HOME");
    if (xdgDataHome != nullptr && *xdgDataHome != '\0' && fs::path(xdgDataHome).is_absolute())
        return fs::path(xdgDataHome) / kAppFolder;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0' || !fs::path(home).is_absolute()) {
        log.error(
            "cannot choose a data directory: HOME is not set to an absolute path and "
            "XDG_DATA_HOME is not usable; name one with --data-dir");
        return std::nullopt;
    }
    return fs::path(home) / ".local" / "share" / kAppFolder;
}

// "a/b/" names the folder b: without this its parents would be made and b left at their mode.
fs::path withoutTrailingSeparator(fs::path path) {
    // "a/./b/" normalises to "a/b/", whose filename is empty, so the parent path "a/b" is taken. A
    // bare root has no relative part and stays as it is.
    path = path.lexically_normal();
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return path;
}

bool ensureDirectory(const fs::path& dir, Log& log) {
    std::error_code error;
    const fs::file_status status = fs::status(dir, error);
    // Type none means the folder could not be examined at all; a missing one has type not_found
    // and is created below.
    if (status.type() == fs::file_type::none) {
        log.error("cannot use the data directory " + quoted(dir) + ": " + error.message());
        return false;
    }
    if (!fs::exists(status)) {
        error.clear();  // status reports a missing folder as an error too
        // Parents get the default mode; only the last folder is made with 0700, for its owner
        // alone.
        if (dir.has_parent_path()) fs::create_directories(dir.parent_path(), error);
        // EEXIST: another process made it meanwhile; the checks below judge what it made.
        if (!error && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            error = std::error_code(errno, std::generic_category());
        if (error) {
            log.error("cannot create the data directory " + quoted(dir) + ": " + error.message());
            return false;
        }
    }
    // Asked afresh, because the first status may predate the folder's creation. Links are
    // followed, so a link to a directory passes.
    if (!fs::is_directory(dir, error)) {
        log.error("cannot use the data directory " + quoted(dir) + ": it is not a directory");
        return false;
    }
    // Creating files in a folder takes both write and search permission.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        log.error("cannot use the data directory " + quoted(dir) + ": " +
                  std::generic_category().message(errno));
        return false;
    }
    return true;
}

}  // namespace

std::optional<fs::path> resolveDataDir(const std::optional<fs::path>& override, Log& log) {
    std::optional<fs::path> dir;
    if (override) {
        std::error_code error;
        if (override->empty()) {
            log.error("the data directory given is empty");
            return std::nullopt;
        }
        // A relative path is fixed against the current directory now, so a later change of
        // directory does not move it.
        dir = fs::absolute(*override, error);
        if (error) {
            log.error("cannot use the data directory " + quoted(*override) + ": " +
                      error.message());
            return std::nullopt;
        }
    } else {
        dir = defaultDataDir(log);
        if (!dir) return std::nullopt;
    }
    *dir = withoutTrailingSeparator(*dir);
    if (!ensureDirectory(*dir, log)) return std::nullopt;
    return dir;
}

DataFileCheck checkDataFile(const fs::path& file) {
    struct stat info {};
    // lstat looks at the link itself; stat would follow it and the link test below could not
    // match.
    if (::lstat(file.c_str(), &info) != 0) {
        // A file that does not exist yet gives the same empty result as one that passes.
        if (errno == ENOENT) return {};
        return {std::string("cannot be examined: ") + std::strerror(errno)};
    }
    if (S_ISLNK(info.st_mode)) return {"is a symbolic link"};
    if (!S_ISREG(info.st_mode)) return {"is not a regular file"};
    if (info.st_uid != ::geteuid()) return {"belongs to another user", true};
    if (info.st_nlink != 1) return {"has another hard link", true};
    // Any group or other permission bit leads on to the mode change: 0600 returns here, while 0644
    // is masked with 0700 to 0600.
    if ((info.st_mode & 077) == 0) return {};
    // Opened without following, and checked to be the file just judged, before its mode changes.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat opened {};
    if (fd >= 0 && ::fstat(fd, &opened) == 0 && opened.st_dev == info.st_dev &&
        opened.st_ino == info.st_ino)
        ::fchmod(fd, opened.st_mode & 0700);
    if (fd >= 0) ::close(fd);
    return {};
}

DataDirLock::~DataDirLock() {
    // Closing the descriptor releases the flock.
    if (fd_ >= 0) ::close(fd_);
}

DataDirLock::Result DataDirLock::lock(const fs::path& dir, std::string& error) {
    // An object that already holds a lock keeps it and does not look at dir again.
    if (fd_ >= 0) return Result::Locked;
    // flock belongs to this open file description: a second lock in this process conflicts
    // too, and no child inherits it (close-on-exec).
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close() may overwrite errno.
        const int why = errno;
        ::close(fd);
        // Another holder is an expected outcome with its own result; error is filled in for Failed
        // only.
        if (why == EWOULDBLOCK) return Result::InUse;
        error = std::strerror(why);
        return Result::Failed;
    }
    // Stays open from here on, since the lock lasts only as long as the descriptor.
    fd_ = fd;
    return Result::Locked;
}

}  // namespace vr
