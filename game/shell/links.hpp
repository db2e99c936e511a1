// The menu's outbound links: the store and the maker's site. Defaults live here, in one place.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

struct LinkSettings {
    std::string storeAddress = "https://play.google.com";
    std::string gamePackage = "com.vanride.game";
    std::string siblingPackage = "com.vanride.citybus";
    std::string developerName = "Vanride Studio";
    std::string makerSite = "https://vanride.example.org";
};

/// The link settings in use; the desktop or a test may replace them at start-up.
LinkSettings& linkSettings();

/// base + path + "?k=v&k=v", each value percent-encoded (RFC 3986 unreserved kept).
std::string buildLink(std::string_view base, std::string_view path,
                      const std::vector<std::pair<std::string, std::string>>& query);

}  // namespace game
