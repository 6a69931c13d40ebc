/*
 * Copies saved progress from the preference store into labels and an experience bar. LoadState
 * does all the work in one pass: it runs when the component is created, and it is also registered
 * as an op. Nothing is written back to the store, and the screen does not follow later changes
 * until LoadState runs again.
 */
#include "game/parking/statistics.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_state/pack.h"
#include "game/game_state/time_text.h"
#include "game/parking/level_objects.h"

namespace game {

void Statistics::LoadState() {
    const engine::PrefStore& prefs = engine().prefs();
    auto show_counter = [&prefs](const engine::Handle<engine::Text>& label, std::string_view key) {
        set_label(label, std::to_string(prefs.get_int(key)));
    };
    show_counter(TotalPassed, keys::kTotalPassed);
    show_counter(TotalFailed, keys::kTotalFailed);
    show_counter(PassedLevels, keys::kPassedLevels);
    show_counter(TotalCollisions, keys::kTotalCollisions);
    set_label(TotalScores, std::to_string(prefs.get_int(keys::kCoins)) + " $");
    if (engine::Slider* bar = levelXP.get()) {
        const float xp = static_cast<float>(prefs.get_int(keys::kLevelXP));
        // The inner max keeps the upper bound from falling below 0, since std::clamp needs low <=
        // high. With a maximum of 1000, a stored 1200 gives 1000.
        bar->set_value(std::clamp(xp, 0.0f, std::max(bar->maxValue, 0.0f)));
        // Sits inside the bar check, so without a bar this label is left untouched.
        set_label(levelXpTXT, general_number_text(bar->value));
    }
}

void register_statistics(engine::TypeRegistry& reg) {
    reg.add<Statistics>("Statistics")
        .field("TotalPassed", &Statistics::TotalPassed)
        .field("TotalFailed", &Statistics::TotalFailed)
        .field("PassedLevels", &Statistics::PassedLevels)
        .field("TotalCollisions", &Statistics::TotalCollisions)
        .field("TotalScores", &Statistics::TotalScores)
        .field("levelXpTXT", &Statistics::levelXpTXT)
        .field("levelXP", &Statistics::levelXP)
        .op("LoadState", &Statistics::LoadState);
}

}  // namespace game
