/*
 * Opens the path once and checks the open descriptor rather than the name, so the type and size
 * tested belong to the file being read. The error string steers the rest: once set, it stops the
 * reading and discards the text gathered.
 */
#include "engine/small_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vr {

std::string byteSizeText(std::uint64_t bytes) {
    // Only exact multiples are shortened: 2097152 gives "2 MiB", 1572864 stays "1572864 bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::optional<std::string> readSmallFile(const std::string& path, std::uint64_t maxBytes,
                                         std::string& error) {
    // O_NONBLOCK: a FIFO must be refused, not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::string("cannot read: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    std::string text;
    // A message left over from an earlier call would skip the loop and reject a good file.
    error.clear();
    if (::fstat(fd, &info) != 0)
        error = std::string("cannot read: ") + std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        error = "is not a regular file";
    else if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        error = "is larger than " + byteSizeText(maxBytes) + " (" + std::to_string(info.st_size) +
                " bytes)";
    // Read at most one buffer past the cap, in case the file grows meanwhile.
    char buffer[1 << 16];
    while (error.empty()) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = std::string("cannot read: ") + std::strerror(errno);
        // Zero is end of file and leaves error empty, so an empty file gives an empty string, not
        // nullopt.
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > maxBytes) error = "is larger than " + byteSizeText(maxBytes);
    }
    ::close(fd);
    if (!error.empty()) return std::nullopt;
    return text;
}

}  // namespace vr
