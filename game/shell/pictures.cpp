/*
 * Looks up a picture with a bounds check and a fallback, so callers can pass any stored number.
 */
#include "game/shell/pictures.hpp"

#include <string>

namespace game {

vr::PictureRef pictureAt(const std::vector<vr::PictureRef>& pictures, int index,
                         std::string_view what, vr::Log& log) {
    if (index >= 0 && static_cast<std::size_t>(index) < pictures.size()) return pictures[index];
    log.error(std::string(what) + " index " + std::to_string(index) + " is outside 0.." +
              std::to_string(static_cast<int>(pictures.size()) - 1) + "; showing the first picture");
    // With three pictures, index 3 or -1 yields the first; an empty list yields null, which
    // callers must accept.
    return pictures.empty() ? nullptr : pictures.front();
}

}  // namespace game
