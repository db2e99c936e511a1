#include "desktop/textures.hpp"

#include <bit>
#include <cstddef>

namespace vr::desktop {

static_assert(std::endian::native == std::endian::little,
              "pictures are uploaded as they lie in memory");

void uploadRgba(const Gl& gl, GLuint texture, int width, int height, const void* pixels) {
    gl.bindTexture(GL_TEXTURE_2D, texture);
    gl.pixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

PictureTextures::PictureTextures(const Gl& gl) : gl_(gl), white_(makeTexture(gl)) {
    const std::uint32_t white = 0xFFFFFFFFu;
    uploadRgba(gl_, white_.get(), 1, 1, &white);
}

GLuint PictureTextures::get(const PictureRef& picture) {
    if (!picture || picture->width <= 0 || picture->height <= 0) return white_.get();
    auto it = entries_.find(picture.get());
    if (it == entries_.end()) {
        // A generated picture is drawn here, the first time a renderer is to show it.
        const std::vector<std::uint32_t>& pixels = picture->pixelData();
        const auto need = static_cast<std::size_t>(picture->width) * static_cast<std::size_t>(picture->height);
        if (pixels.size() < need) return white_.get();
        Entry e{picture, makeTexture(gl_), frame_};
        // 0xAABBGGRR words are the bytes R, G, B, A in memory on the little-endian machines we
        // build for, which is GL's RGBA byte order.
        uploadRgba(gl_, e.texture.get(), picture->width, picture->height, pixels.data());
        it = entries_.emplace(picture.get(), std::move(e)).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture.get();
}

void PictureTextures::endFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    std::erase_if(entries_, [&](const auto& kv) { return frame_ - kv.second.lastUsed > kKeepFrames; });
}

}  // namespace vr::desktop
