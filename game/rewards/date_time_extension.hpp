// The date of the next daily reward, kept as text in the settings store: the en-US general
// date-time pattern ("3/11/2026 9:30:00 PM"), local time, no zone.
#pragma once

#include <string_view>

#include "engine/date_time.hpp"

namespace vr {
class Engine;
}

namespace game {

class DateTimeExtension {
public:
    DateTimeExtension() = delete;

    /// Stores date's text under key.
    static void SaveDate(vr::Engine& e, vr::LocalDateTime date, std::string_view key);
    /// The stored date when "SavedDate" exists, else now. Besides the culture's pattern and
    /// ISO 8601 it reads other cultures' numeric patterns (region changed since the save:
    /// "30.12.2026 20:00:00", "30/12/2026 8:00:00 PM"); where day and month could be either,
    /// the later reading within a day from now wins. Any other text (damaged value) counts
    /// as now, with one error line; the text itself is left for the next claim to overwrite.
    static vr::LocalDateTime GetSavedDate(vr::Engine& e, std::string_view key);
};

}  // namespace game
