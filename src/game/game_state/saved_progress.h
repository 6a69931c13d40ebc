// Reading and updating the saved progress counters of the preference store.
//
// Saved values are never trusted: a counter near the int32 limit saturates instead of
// wrapping.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {
class PrefStore;
}

namespace game {

// key += delta, held inside the int32 range.
void add_saved_int(engine::PrefStore& prefs, std::string_view key, int32_t delta);

// a + b held inside the int32 range.
int32_t saturating_add(int32_t a, int32_t b);

// Finishing `level` opens the next one only when it is the highest open level.
constexpr bool is_highest_open_level(int32_t level, int32_t unlock_count) {
    return static_cast<int64_t>(level) + 1 == static_cast<int64_t>(unlock_count);
}

}  // namespace game
