/*
 * Maps the panel's buttons to the engine's time scale, to object visibility and to scene changes.
 * Nothing about the pause is stored here: the time scale itself is the only state.
 */
#include "game/progression/pause_panel.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "game/progression/scene_change.h"

namespace game {

void duraklatmaEkrani::pauseTusu() {
    // Stays at 0 until pauseKapatTusu or an accepted scene change sets it back to 1.
    engine().time().time_scale = 0.0f;
}
void duraklatmaEkrani::pauseKapatTusu() {
    engine().time().time_scale = 1.0f;
}

void duraklatmaEkrani::SetTrue(engine::SceneObject* target) {
    // A button bound without a target does nothing.
    if (target) target->set_active(true);
}

void duraklatmaEkrani::SetFalse(engine::SceneObject* target) {
    if (target) target->set_active(false);
}

void duraklatmaEkrani::LoadLevel(const std::string& name) {
    // If the scene is refused, the speed is untouched and a paused level stays paused.
    change_scene(engine(), name);
}

void register_pause_panel(engine::TypeRegistry& reg) {
    reg.add<duraklatmaEkrani>("duraklatmaEkrani")
        .op("pauseTusu", &duraklatmaEkrani::pauseTusu)
        .op("pauseKapatTusu", &duraklatmaEkrani::pauseKapatTusu)
        .op("SetTrue", &duraklatmaEkrani::SetTrue)
        .op("SetFalse", &duraklatmaEkrani::SetFalse)
        .op("LoadLevel", &duraklatmaEkrani::LoadLevel);
}

}  // namespace game
