/*
 * Gathers the registration functions of the settings components behind one call, so the caller
 * needs to know a single name.
 */
#include "engine/core/type_registry.h"
#include "game/game_types.h"
#include "game/settings/choice_marks.h"
#include "game/settings/display_utilities.h"
#include "game/settings/fps.h"
#include "game/settings/mesh_combiner.h"
#include "game/settings/mirror_reflection.h"
#include "game/settings/option_panels.h"
#include "game/settings/pref_choice.h"
#include "game/settings/progress_transfer.h"
#include "game/settings/settings.h"
#include "game/settings/settings_loader.h"

namespace game {

// A new settings component needs its own register function called here; including its header alone
// does not add it to the registry.
void register_settings_types(engine::TypeRegistry& reg) {
    register_settings_screen(reg);
    register_settings_loader(reg);
    register_fps(reg);
    register_option_panels(reg);
    register_display_utilities(reg);
    register_mesh_combiners(reg);
    register_mirror_reflection(reg);
    register_choice_marks(reg);
    register_progress_transfer(reg);
    register_pref_choice(reg);
}

}  // namespace game
