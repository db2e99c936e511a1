#include "game/services/status_line.hpp"

#include "engine/engine.hpp"
#include "game/ads/ads_controller.hpp"

namespace game {

bool statusLinesEnabled() {
    return AdsController::Instance && AdsController::Instance->DebugMode;
}

void writeStatusLine(std::string_view text) {
    // The facade is the switch, so its engine is the log to write to; static callers have none.
    if (auto* ads = AdsController::Instance.get(); ads && ads->DebugMode)
        ads->engine().log().info(text);
}

}  // namespace game
