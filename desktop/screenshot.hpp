// PNG screenshots through stb_image_write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vr::desktop {

/// RGBA bytes, top row first. False with `error` set when the file cannot be written.
bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgba, std::string& error);

/// "vanride-YYYYMMDD-HHMMSS.png" in `folder` at the local time, with "-2", "-3" ... appended
/// when a file of that name is there already.
std::filesystem::path screenshotPathIn(const std::filesystem::path& folder);

}  // namespace vr::desktop
