#include "game/progression/level_select.h"

#include <algorithm>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_object.h"
#include "engine/kit/pause_menu.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/widgets.h"
#include "game/game_state/demo_run.h"
#include "game/game_state/pack_progress.h"
#include "game/game_state/run_store.h"
#include "game/progression/progress_text.h"
#include "game/progression/scene_change.h"

namespace game {
namespace {

void set_shown(const engine::ObjectRef& ref, bool shown) {
    if (engine::SceneObject* o = ref.get()) o->set_active(shown);
}

// The picture of `level` in one star row, or an empty reference when the row is shorter.
const engine::ObjectRef& star_at(const std::vector<engine::ObjectRef>& row, std::size_t level) {
    static const engine::ObjectRef kNone;
    return level < row.size() ? row[level] : kNone;
}

bool has_best_run(engine::Engine& eng, const std::string& level) {
    Run run;
    std::string problem;
    return RunStore::of(eng).best(level, level_version(eng.options().content_dir, level), run, problem);
}

}  // namespace

template <Pack P>
void LevelSelectT<P>::start() {
    openCount = PackProgress(engine().prefs(), P).open_levels();

    // An unlock count above the number of covers opens all of them; a negative one opens none.
    const std::size_t open =
        static_cast<std::size_t>(std::clamp<long long>(openCount, 0, static_cast<long long>(Locks.size())));
    for (std::size_t i = 0; i < open; ++i) set_shown(Locks[i], false);

    for (std::size_t i = 0; i < bestTime.size(); ++i) {
        show_best_time(i);
        show_stars(i);
    }
}

template <Pack P>
void LevelSelectT<P>::show_best_time(std::size_t level) {
    engine::Text* label = bestTime[level].get();
    if (!label) return;
    const BestTime best = PackProgress(engine().prefs(), P).best_time(static_cast<int32_t>(level));
    label->text = best_time_text(best.minutes, best.seconds);
}

template <Pack P>
void LevelSelectT<P>::show_stars(std::size_t level) {
    const int32_t stars = PackProgress(engine().prefs(), P).stars(static_cast<int32_t>(level));
    // A value outside 0..3 is not a star count: the pictures keep what the scene gave them.
    if (stars < 0 || stars > 3) return;
    set_shown(star_at(star1Level, level), stars >= 1);
    set_shown(star_at(star2Level, level), stars >= 2);
    set_shown(star_at(star3Level, level), stars >= 3);
}

template <Pack P>
void LevelSelectT<P>::SelectLevel(int id) {
    // Buttons stand for levels 0 and up; a negative id from a miswired button is no level.
    if (id < 0 || id >= openCount) return;
    chosenID = id;
    set_shown(bestRun, has_best_run(engine(), run_level(P, id)));
    set_shown(selectDialog, true);
}

template <Pack P>
void LevelSelectT<P>::WatchBestRun() {
    if (!has_best_run(engine(), run_level(P, chosenID))) return;
    request_watch_run(engine());
    SelectLevelNow();
}

template <Pack P>
void LevelSelectT<P>::SelectLevelNow() {
    set_shown(loading, true);
    if (!inGarage) {
        // Game speed is global and outlives the scene: without this the reloaded level would
        // start frozen at the pause menu's speed 0.
        if (auto* menu = object().template get_component_in_parent<engine::kit::PauseMenu>()) menu->resume();
    }
    PackProgress(engine().prefs(), P).select(chosenID);
    if (inGarage) {
        change_scene(engine(), levelName);
    } else {
        reload_active_scene(engine());
    }
}

namespace {

template <Pack P>
void register_member(engine::TypeRegistry& reg) {
    using T = LevelSelectT<P>;
    const LevelSelectNames& names = kLevelSelectNames[pack_index(P)];
    reg.add<T>(member_name("LevelSelect", P))
        .field("Locks", &T::Locks)
        .field(std::string(names.open_count), &T::openCount)
        .field("star1Level", &T::star1Level)
        .field("star2Level", &T::star2Level)
        .field("star3Level", &T::star3Level)
        .field("bestTime", &T::bestTime)
        .field("selectDialog", &T::selectDialog)
        .field("loading", &T::loading)
        .field("inGarage", &T::inGarage)
        .field("levelName", &T::levelName)
        .field(std::string(names.choice), &T::chosenID)
        .field("currentMenu", &T::currentMenu)
        .field("nextMenu", &T::nextMenu)
        .field("bestRun", &T::bestRun)
        .op("SelectLevel", &T::SelectLevel)
        .op("SelectLevelNow", &T::SelectLevelNow)
        .op("WatchBestRun", &T::WatchBestRun);
}

}  // namespace

void register_level_selects(engine::TypeRegistry& reg) {
    for_each_pack([&reg]<Pack P>() { register_member<P>(reg); });
}

PARKADE_PACK_INSTANTIATIONS(LevelSelectT)

}  // namespace game
