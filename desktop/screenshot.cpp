#include "desktop/screenshot.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vr::desktop {
namespace {

void appendBytes(void* context, void* data, int size) {
    static_cast<std::ofstream*>(context)->write(static_cast<const char*>(data), size);
}

}  // namespace

bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgba, std::string& error) {
    const auto need = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (width <= 0 || height <= 0 || rgba.size() < need) {
        error = "no picture to write (" + std::to_string(width) + "x" + std::to_string(height) + ")";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot write '" + path.string() + "': " + std::strerror(errno);
        return false;
    }
    if (!stbi_write_png_to_func(appendBytes, &out, width, height, 4, rgba.data(), width * 4)) {
        error = "cannot encode the picture for '" + path.string() + "'";
        return false;
    }
    out.flush();
    if (!out) {
        error = "cannot write '" + path.string() + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

std::filesystem::path screenshotPathIn(const std::filesystem::path& folder) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = std::string("vanride-") + stamp;
    std::filesystem::path p = folder / (base + ".png");
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(p, ec) && n < 1000; ++n)
        p = folder / (base + "-" + std::to_string(n) + ".png");
    return p;
}

}  // namespace vr::desktop
