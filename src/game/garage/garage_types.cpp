/*
 * Passes one type registry through the register function of each garage module, so a single call
 * makes the garage's component types known to the engine.
 */
#include "engine/core/type_registry.h"
#include "game/game_types.h"
#include "game/garage/car_spawning.h"
#include "game/garage/car_stats.h"
#include "game/garage/coin_buttons.h"
#include "game/garage/garage_camera.h"
#include "game/garage/paint.h"
#include "game/garage/part_fitting.h"
#include "game/garage/part_selection.h"
#include "game/garage/shop.h"
#include "game/garage/upgrade_system.h"
#include "game/garage/vehicle_select.h"
#include "game/garage/wallet.h"

namespace game {

// Modules are not discovered by themselves: a new one needs both its include and its call here.
void register_garage_types(engine::TypeRegistry& reg) {
    register_wallet(reg);
    register_shop(reg);
    register_part_fittings(reg);
    register_part_selections(reg);
    register_paint(reg);
    register_coin_buttons(reg);
    register_vehicle_select(reg);
    register_upgrade_system(reg);
    register_car_spawning(reg);
    register_car_stats(reg);
    register_garage_cameras(reg);
}

}  // namespace game
