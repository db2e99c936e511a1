// Pictures: RGBA images held in memory (avatars, logos, flags, sky gradients, van textures),
// generated procedurally. Shared and immutable once made. A generated picture knows its name
// and size at once and draws its pixels only when a renderer first asks (pixelData()).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/made_once.hpp"

namespace vr {

struct Picture {
    std::string name;
    int width = 0, height = 0;
    /// Row-major, top row first, 0xAABBGGRR (bytes R,G,B,A); given with the picture, empty for a
    /// generated one.
    std::vector<std::uint32_t> pixels;
    std::shared_ptr<const MadeOnce<std::vector<std::uint32_t>>> drawn;  // a generated one's

    /// The pixels: those given, or the generated ones, drawn on the first call (thread-safe).
    const std::vector<std::uint32_t>& pixelData() const { return drawn ? drawn->get() : pixels; }
};

using PictureRef = std::shared_ptr<const Picture>;

}  // namespace vr
