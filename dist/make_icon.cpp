// Writes the desktop icon: the splash picture on a square tile with rounded corners, so the
// installed game ships a PNG made from the same code as everything it draws.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "desktop/screenshot.hpp"
#include "engine/pictures.hpp"

namespace {

constexpr int kSize = 128;        // pixels, square
constexpr float kCorner = 20.0f;  // corner radius, pixels

/// Coverage of a pixel centre by the rounded square, smoothed over one pixel.
float tileCoverage(int x, int y) {
    const float half = kSize / 2.0f;
    const float dx = std::max(std::abs(x + 0.5f - half) - (half - kCorner), 0.0f);
    const float dy = std::max(std::abs(y + 0.5f - half) - (half - kCorner), 0.0f);
    return std::clamp(kCorner + 0.5f - std::hypot(dx, dy), 0.0f, 1.0f);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vanride_make_icon OUT.png\n");
        return 2;
    }
    const vr::PictureRef logo = vr::makeGameLogo();
    const int top = (kSize - logo->height) / 2;
    // Above the picture its sky goes on; below, the road's verge.
    const std::uint32_t sky = logo->pixelData().front();
    const std::uint32_t verge = vr::packPixel(vr::Color::fromBytes(80, 150, 80, 255));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize * kSize * 4));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int ly = y - top, lx = x * logo->width / kSize;
            std::uint32_t p = ly < 0 ? sky
                              : ly >= logo->height
                                  ? verge
                                  : logo->pixelData()[static_cast<std::size_t>(ly * logo->width + lx)];
            vr::Color c = vr::unpackPixel(p);
            c.a *= tileCoverage(x, y);
            p = vr::packPixel(c);
            for (int k = 0; k < 4; ++k)
                rgba[static_cast<std::size_t>((y * kSize + x) * 4 + k)] =
                    static_cast<std::uint8_t>(p >> (8 * k) & 0xff);
        }
    std::string error;
    if (!vr::desktop::writePng(argv[1], kSize, kSize, rgba, error)) {
        std::fprintf(stderr, "vanride_make_icon: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
