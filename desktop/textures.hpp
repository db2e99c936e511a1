// GL textures of the engine's pictures, made on first use (a generated picture's pixels are
// drawn then) and keyed by the picture itself.
// An entry holds its picture, so the key cannot be reused by another one while it lives;
// pictures unused for a while are let go.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "desktop/gl.hpp"
#include "engine/picture.hpp"

namespace vr::desktop {

class PictureTextures {
public:
    /// Frames a texture may go unused before it is released.
    static constexpr std::uint64_t kKeepFrames = 600;

    explicit PictureTextures(const Gl& gl);

    /// The picture's texture; a 1x1 white one for no picture or an empty one.
    GLuint get(const PictureRef& picture);
    GLuint white() const { return white_.get(); }
    /// Releases textures unused for kKeepFrames; call once a frame.
    void endFrame();
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        PictureRef picture;
        GlTexture texture;
        std::uint64_t lastUsed = 0;
    };
    const Gl& gl_;
    GlTexture white_;
    std::unordered_map<const Picture*, Entry> entries_;
    std::uint64_t frame_ = 0;
};

/// Uploads RGBA bytes, top row first, with linear filtering and clamped edges.
void uploadRgba(const Gl& gl, GLuint texture, int width, int height, const void* pixels);

}  // namespace vr::desktop
