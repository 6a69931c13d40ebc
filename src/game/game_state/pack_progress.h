// The saved progress of one level pack: which level is chosen, how many are open, and each
// level's stars and best time. This is the one place that spells the pack's selection,
// unlock, stars and best-time keys; every level select, loader, manager and result panel goes
// through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "game/game_state/pack.h"

namespace engine {
class PrefStore;
}

namespace game {

// The best remaining time of a level, as saved: whole minutes and the seconds part.
struct BestTime {
    float minutes = 0.0f;
    float seconds = 0.0f;
};

class PackProgress {
public:
    PackProgress(engine::PrefStore& prefs, Pack pack) : prefs_(prefs), pack_(pack_info(pack)) {}

    // The value under the selection key as saved (negative values included).
    int32_t selection() const;
    // The selected level, or empty with a warning naming `who` when the saved value is
    // negative and so names no level.
    std::optional<int32_t> selected_level(std::string_view who) const;
    void select(int32_t level);
    // Moves the selection one level on (held inside the int32 range).
    void select_next();

    // Number of open levels: level i is open when i is below it.
    int32_t open_levels() const;
    // The unlock rule: finishing the highest open level opens the next one. True when it did.
    bool open_after_finishing(int32_t level);

    // Stars of the level's most recent scored finish (0 when never scored).
    int32_t stars(int32_t level) const;
    void set_stars(int32_t level, int32_t stars);

    BestTime best_time(int32_t level) const;
    // The best-time rule: keeps the most time left on the clock, compared minutes first.
    void record_time(int32_t level, BestTime left);

private:
    engine::PrefStore& prefs_;
    const PackInfo& pack_;
};

}  // namespace game
