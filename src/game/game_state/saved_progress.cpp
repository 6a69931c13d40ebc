#include "game/game_state/saved_progress.h"

#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace game {

int32_t saturating_add(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

void add_saved_int(engine::PrefStore& prefs, std::string_view key, int32_t delta) {
    prefs.set_int(key, saturating_add(prefs.get_int(key), delta));
}

std::optional<int32_t> selected_level(const engine::PrefStore& prefs, Pack pack, std::string_view who) {
    const std::string_view key = pack_info(pack).selection_key;
    const int32_t level = prefs.get_int(key);
    if (level < 0) {
        engine::log::warning(std::string(who) + ": saved level index " + std::to_string(level) + " under \"" +
                             std::string(key) + "\" names no level; per-level progress is not written");
        return std::nullopt;
    }
    return level;
}

}  // namespace game
