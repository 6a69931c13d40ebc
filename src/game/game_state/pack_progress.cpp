/*
 * Maps one pack's progress onto the preference store, building each per-level key from a stem and
 * the level index. Nothing is cached, so every call sees the latest saved value. Increments go
 * through add_saved_int, which saturates, while the setters write the value exactly as given.
 */
#include "game/game_state/pack_progress.h"

#include <string>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "game/game_state/saved_progress.h"

namespace game {

int32_t PackProgress::selection() const {
    return prefs_.get_int(pack_.selection_key);
}

std::optional<int32_t> PackProgress::selected_level(std::string_view who) const {
    const int32_t level = selection();
    // Only the sign is checked here; an index past the pack's last level is still returned.
    if (level < 0) {
        engine::log::warning(std::string(who) + ": saved level index " + std::to_string(level) + " under \"" +
                             std::string(pack_.selection_key) + "\" names no level; per-level progress is not written");
        return std::nullopt;
    }
    return level;
}

void PackProgress::select(int32_t level) {
    prefs_.set_int(pack_.selection_key, level);
}

void PackProgress::select_next() {
    add_saved_int(prefs_, pack_.selection_key, 1);
}

int32_t PackProgress::open_levels() const {
    return prefs_.get_int(pack_.unlock_key);
}

bool PackProgress::open_after_finishing(int32_t level) {
    // With 3 levels open, finishing level 2 matches (2 + 1 == 3) and stores 4; replaying level 1
    // changes nothing.
    if (!is_highest_open_level(level, open_levels())) return false;
    add_saved_int(prefs_, pack_.unlock_key, 1);
    return true;
}

int32_t PackProgress::stars(int32_t level) const {
    return prefs_.get_int(indexed_key(pack_.stars_stem, level));
}

void PackProgress::set_stars(int32_t level, int32_t stars) {
    prefs_.set_int(indexed_key(pack_.stars_stem, level), stars);
}

BestTime PackProgress::best_time(int32_t level) const {
    return {prefs_.get_float(indexed_key(pack_.minutes_stem, level)),
            prefs_.get_float(indexed_key(pack_.seconds_stem, level))};
}

void PackProgress::record_time(int32_t level, BestTime left) {
    const std::string minutes_key = indexed_key(pack_.minutes_stem, level);
    const std::string seconds_key = indexed_key(pack_.seconds_stem, level);
    // Equal minutes need only the seconds raised: 2:05 saved and 2:30 left stores 30.
    if (prefs_.get_float(minutes_key) == left.minutes && prefs_.get_float(seconds_key) < left.seconds) {
        prefs_.set_float(seconds_key, left.seconds);
    }
    // More minutes replace both parts, even when the seconds drop: 1:50 becomes 2:05.
    if (prefs_.get_float(minutes_key) < left.minutes) {
        prefs_.set_float(minutes_key, left.minutes);
        prefs_.set_float(seconds_key, left.seconds);
    }
}

}  // namespace game
