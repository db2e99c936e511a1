// Pictures: RGBA images held in memory (avatars, logos, flags, sky gradients, van textures),
// generated procedurally at start-up. Shared and immutable once made.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vr {

struct Picture {
    std::string name;
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // row-major, top row first, 0xAABBGGRR (bytes R,G,B,A)
};

using PictureRef = std::shared_ptr<const Picture>;

}  // namespace vr
