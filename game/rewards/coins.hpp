// The coin balance "coins" as the reward panels change it: read, add, write.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/settings_store.hpp"

namespace game {

/// Adds amount to "coins" and returns the new balance. A stored balance near the ends of the
/// 32-bit range stays at the end instead of wrapping round.
inline std::int32_t addCoins(vr::SettingsStore& store, std::int32_t amount) {
    const std::int64_t sum = std::int64_t{store.getInt("coins")} + amount;
    const auto total = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    store.setInt("coins", total);
    return total;
}

}  // namespace game
