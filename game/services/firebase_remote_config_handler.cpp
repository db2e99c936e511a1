/*
 * Passes status text to writeStatusLine, which drops it unless the ad facade's DebugMode is on.
 */
#include "game/services/firebase_remote_config_handler.hpp"

#include "game/services/status_line.hpp"

namespace game {

void FirebaseRemoteConfigHandler::PrintStatus(std::string_view text, bool /*errorLog*/) {
    writeStatusLine(text);
}

}  // namespace game
