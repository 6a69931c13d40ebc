#include "game/vehicle/controll_selection.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/prefs/pref_store.h"
#include "game/game_state/saved_progress.h"
#include "game/vehicle/input_system.h"

namespace game {

void ControllSelection::SelectControl(int id) {
    // Any value is kept as given: the driving scene decides what it means.
    if (!engine().has_prefs()) return;
    engine::PrefScope scope(engine().prefs());
    engine().prefs().set_int(kControlTypeKey, id);
    game::keep_action(scope, engine());
}

void ControllSelection::SetFalse(engine::SceneObject* target) {
    if (target) target->set_active(false);
}

}  // namespace game
