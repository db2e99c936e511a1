// PNG screenshots through stb_image_write.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vr::desktop {

enum class PngTarget {
    Replace,  // a path the player named: an existing file is replaced
    Fresh,    // a new file only: never an existing one, never through a link
};

/// RGBA bytes, top row first. False with `error` set when the file cannot be written.
bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgba, std::string& error,
              PngTarget target = PngTarget::Replace);

/// "vanride-YYYYMMDD-HHMMSS.png" in `folder` at the local time, with "-2", "-3" ... appended
/// when anything of that name (a link too) is there already.
std::filesystem::path screenshotPathIn(const std::filesystem::path& folder);

}  // namespace vr::desktop
