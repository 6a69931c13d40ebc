/*
 * Shows one level of a pack scene and hides the others. start deactivates the root objects, reads
 * the pack's stored selection, turns it into a valid index with shown_index and activates that
 * root. The stored selection itself is not corrected.
 */
#include "game/progression/level_loader.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/field_codec.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/prefs/pref_store.h"
#include "game/game_state/pack_progress.h"

namespace game {

template <Pack P>
int LevelLoaderT<P>::shown_index(int stored, int count) {
    // Must come before the clamp, whose upper bound would be -1 for an empty list. With 10 roots,
    // a stored 12 gives 9 and a stored -3 gives 0.
    if (count <= 0) return -1;
    return std::clamp(stored, 0, count - 1);
}

template <Pack P>
void LevelLoaderT<P>::start() {
    // Scenes are saved with several roots visible while they are edited: hide them all first.
    for (const engine::ObjectRef& root : Levels) {
        if (engine::SceneObject* o = root.get()) o->set_active(false);
    }
    const int stored = PackProgress(engine().prefs(), P).selection();
    const int shown = shown_index(stored, static_cast<int>(Levels.size()));
    if (shown < 0) {
        engine::log::warning(type_name() + " on '" + object().name() + "' has no level roots to show");
        return;
    }
    // If this reference is empty, no root is activated and no warning is logged.
    if (engine::SceneObject* o = Levels[static_cast<std::size_t>(shown)].get()) o->set_active(true);
}

namespace {

template <Pack P>
void register_member(engine::TypeRegistry& reg) {
    using T = LevelLoaderT<P>;
    reg.add<T>(member_name("LevelLoader", P)).field("Levels", &T::Levels);
}

}  // namespace

void register_level_loaders(engine::TypeRegistry& reg) {
    for_each_pack([&reg]<Pack P>() { register_member<P>(reg); });
}

PARKADE_PACK_INSTANTIATIONS(LevelLoaderT)

}  // namespace game
