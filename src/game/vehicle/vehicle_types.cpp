#include "engine/core/type_registry.h"
#include "game/game_types.h"

namespace game {

void register_vehicle_types(engine::TypeRegistry& /*reg*/) {}

}  // namespace game
