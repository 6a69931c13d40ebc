/*
 * Changes saved counters without int32 wrap-around and reports a failed commit to the player.
 */
#include "game/game_state/saved_progress.h"

#include <limits>

#include "engine/core/engine.h"
#include "engine/prefs/pref_store.h"

namespace game {

int32_t saturating_add(int32_t a, int32_t b) {
    // The sum is taken in 64 bits, where two int32 values cannot overflow: 2147483647 + 1 gives
    // 2147483648, which is then held at 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

bool keep_action(engine::PrefScope& action, engine::Engine& engine) {
    if (action.commit()) return true;
    engine.tell_player(engine.prefs().failure_for_player());
    return false;
}

void add_saved_int(engine::PrefStore& prefs, std::string_view key, int32_t delta) {
    prefs.set_int(key, saturating_add(prefs.get_int(key), delta));
}

}  // namespace game
