// Reading and updating the saved progress counters of the preference store.
//
// Saved values are never trusted: a counter near the int32 limit saturates instead of
// wrapping.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {
class Engine;
class PrefScope;
class PrefStore;
}  // namespace engine

namespace game {

// key += delta, held inside the int32 range.
void add_saved_int(engine::PrefStore& prefs, std::string_view key, int32_t delta);

// Commits one player action. When it is not kept (a full disk, a failing disk) the player is
// told in the game ("Could not save: the disk is full") and false comes back: the caller then
// shows nothing of the action as gained.
bool keep_action(engine::PrefScope& action, engine::Engine& engine);

// a + b held inside the int32 range.
int32_t saturating_add(int32_t a, int32_t b);

// Finishing `level` opens the next one only when it is the highest open level.
constexpr bool is_highest_open_level(int32_t level, int32_t unlock_count) {
    return static_cast<int64_t>(level) + 1 == static_cast<int64_t>(unlock_count);
}

}  // namespace game
