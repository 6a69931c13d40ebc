/*
 * Registers the component types of the scripted traffic by calling the register function of each
 * group, so a caller needs only this one entry point.
 */
#include "engine/core/type_registry.h"
#include "game/game_types.h"
#include "game/traffic/scripted/bus_stop.h"
#include "game/traffic/scripted/free_camera.h"
#include "game/traffic/scripted/traffic_sensors.h"
#include "game/traffic/scripted/waypoint_followers.h"

namespace game {

void register_scripted_traffic_types(engine::TypeRegistry& reg) {
    register_waypoint_followers(reg);
    register_traffic_sensors(reg);
    register_free_camera(reg);
    register_bus_stop(reg);
}

}  // namespace game
