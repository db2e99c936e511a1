/*
 * Encodes RGBA pixels as a PNG file and picks time-stamped names for screenshots. stb_image_write
 * hands its output to a callback, which writes to a file descriptor and notes failure in a sink
 * that writePng checks once encoding is over. Picking a name and creating the file are separate
 * steps, so the name can be taken in between.
 */
#include "desktop/screenshot.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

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

struct PngSink {
    int fd = -1;
    bool failed = false;
};

// The callback has no return value, so a failure is kept in the sink and stops later writes. A
// short write is carried on: with 600 of 1000 bytes taken, left is 400 and the next write starts
// at offset 600.
void appendBytes(void* context, void* data, int size) {
    auto& sink = *static_cast<PngSink*>(context);
    const char* bytes = static_cast<const char*>(data);
    for (int left = size; left > 0 && !sink.failed;) {
        const ssize_t n = ::write(sink.fd, bytes + (size - left), static_cast<std::size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) sink.failed = true;
        else left -= static_cast<int>(n);
    }
}

}  // namespace

bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgba, std::string& error, PngTarget target) {
    const auto need = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (width <= 0 || height <= 0 || rgba.size() < need) {
        error = "no picture to write (" + std::to_string(width) + "x" + std::to_string(height) + ")";
        return false;
    }
    // O_EXCL tests and creates in one atomic step, so Fresh holds even when the name appears after
    // screenshotPathIn looked.
    const int how = target == PngTarget::Fresh ? O_CREAT | O_EXCL | O_NOFOLLOW : O_CREAT | O_TRUNC;
    PngSink sink{::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | how, 0666)};
    if (sink.fd < 0) {
        error = "cannot write '" + path.string() + "': " + std::strerror(errno);
        return false;
    }
    const bool encoded =
        stbi_write_png_to_func(appendBytes, &sink, width, height, 4, rgba.data(), width * 4) != 0;
    const int writeErrno = errno;
    if (::close(sink.fd) != 0) sink.failed = true;
    if (!encoded) {
        error = "cannot encode the picture for '" + path.string() + "'";
        return false;
    }
    if (sink.failed) {
        error = "cannot write '" + path.string() + "': " + std::strerror(writeErrno);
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
    // symlink_status does not follow links, so a dangling one counts as taken. The last candidate,
    // "-999", is returned untested.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(p, ec)) && n < 1000; ++n)
        p = folder / (base + "-" + std::to_string(n) + ".png");
    return p;
}

}  // namespace vr::desktop
