// Reading a file the player names (a script, a config): bounded, and never hanging on a FIFO.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vr {

/// The whole of a regular file of at most `maxBytes`. Anything else (missing, unreadable, a
/// FIFO, a device, a folder, larger) gives nullopt with `error` set to a short reason such as
/// "is not a regular file", to follow the file's name in an error line.
std::optional<std::string> readSmallFile(const std::string& path, std::uint64_t maxBytes,
                                         std::string& error);

/// "64 MiB", "1 MiB", "512 bytes": a cap as an error line gives it.
std::string byteSizeText(std::uint64_t bytes);

}  // namespace vr
