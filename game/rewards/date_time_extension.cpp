#include "game/rewards/date_time_extension.hpp"

#include <string>

#include "engine/engine.hpp"
#include "engine/platform_services.hpp"
#include "engine/settings_store.hpp"
#include "engine/trace.hpp"

namespace game {

void DateTimeExtension::SaveDate(vr::Engine& e, vr::LocalDateTime date, std::string_view key) {
    e.settings().setString(key, date.cultureText());
}

vr::LocalDateTime DateTimeExtension::GetSavedDate(vr::Engine& e, std::string_view key) {
    const vr::LocalDateTime now = e.platform().localNow();
    auto& store = e.settings();
    if (!store.hasKey("SavedDate")) return now;
    const std::string* text = store.findString(key);
    // Stored with another type: the store has already written the error line.
    if (!text) return now;
    if (auto date = vr::LocalDateTime::parseCultureText(*text)) return *date;
    if (auto date = vr::LocalDateTime::parseIso(*text)) return *date;
    // Long or odd stored text is cut and quoted, so the line stays one readable line.
    constexpr std::size_t kShown = 40;
    e.log().error(std::string(key) + " " +
                  vr::Trace::quote(std::string_view(*text).substr(0, kShown)) +
                  " is not a date and time; the daily reward counts from now");
    return now;
}

}  // namespace game
