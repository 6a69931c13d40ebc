/*
 * Fills the global type registry by handing it to each subsystem's registration function in turn.
 * A function-local flag makes later calls return at once.
 */
#include "game/game_types.h"

#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "game/ads/banner_ads.h"
#include "game/traffic/waypoint/waypoint_types.h"

namespace game {

void register_game_types() {
    static bool done = false;
    if (done) return;
    // Set before any registration runs, so a nested call would return instead of registering the
    // types twice.
    done = true;
    engine::register_engine_types();
    engine::TypeRegistry& reg = engine::TypeRegistry::global();
    register_game_state_types(reg);
    register_parking_types(reg);
    register_progression_types(reg);
    register_vehicle_types(reg);
    register_camera_types(reg);
    register_ads_types(reg);
    register_garage_types(reg);
    register_settings_types(reg);
    register_road_network_types(reg);
    register_scripted_traffic_types(reg);
    TrafficSimulation::register_waypoint_traffic_types(reg);
}

}  // namespace game
