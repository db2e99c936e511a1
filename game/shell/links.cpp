/*
 * Builds outbound URLs from a base, a path and encoded query pairs, with the addresses held in one
 * settings object for the whole process.
 */
#include "game/shell/links.hpp"

namespace game {

LinkSettings& linkSettings() {
    // Built on the first call; later calls return the same object, so a changed field affects
    // links built afterwards.
    static LinkSettings settings;
    return settings;
}

namespace {

std::string percentEncode(std::string_view value) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so bytes above 127 still give table indexes 0 to 15. A space, 0x20, becomes "%20".
    for (unsigned char c : value) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::string buildLink(std::string_view base, std::string_view path,
                      const std::vector<std::pair<std::string, std::string>>& query) {
    std::string url(base);
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += path;
    // Written only before a first pair, so an empty query adds no question mark.
    char sep = '?';
    for (const auto& [key, value] : query) {
        url += sep;
        url += percentEncode(key);
        url += '=';
        url += percentEncode(value);
        sep = '&';
    }
    return url;
}

}  // namespace game
