// Status lines of the advertising, analytics and remote-configuration code: diagnostic log lines
// written only while the ad facade exists and its DebugMode is on.
#pragma once

#include <string_view>

namespace game {

bool statusLinesEnabled();
/// An ordinary log line through the facade's engine, when statusLinesEnabled().
void writeStatusLine(std::string_view text);

}  // namespace game
