/*
 * Registers the main utility and the run recorder, in that order, with the caller's registry.
 */
#include "engine/core/type_registry.h"
#include "game/game_state/main_utility.h"
#include "game/game_state/run_recorder.h"
#include "game/game_types.h"

namespace game {

void register_game_state_types(engine::TypeRegistry& reg) {
    register_main_utility(reg);
    register_run_recorder(reg);
}

}  // namespace game
