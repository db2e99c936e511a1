// Picking a picture by a stored index. The stored index may come from an older or tampered
// settings file, so an index outside the array shows the first picture and logs once.
#pragma once

#include <string_view>
#include <vector>

#include "engine/log.hpp"
#include "engine/picture.hpp"

namespace game {

vr::PictureRef pictureAt(const std::vector<vr::PictureRef>& pictures, int index,
                         std::string_view what, vr::Log& log);

}  // namespace game
