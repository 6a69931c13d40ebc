#include "engine/core/type_registry.h"
#include "game/game_types.h"
#include "game/parking/bay_sensor.h"
#include "game/parking/checkpoint.h"
#include "game/parking/city_bay.h"
#include "game/parking/collision_item.h"
#include "game/parking/hit_dots.h"
#include "game/parking/parking_manager.h"
#include "game/parking/statistics.h"
#include "game/parking/success.h"
#include "game/parking/time_down.h"
#include "game/parking/timer.h"
#include "game/parking/volume_cues.h"

namespace game {

void register_parking_types(engine::TypeRegistry& reg) {
    register_parking_managers(reg);
    register_time_down(reg);
    register_bay_sensors(reg);
    register_collision_items(reg);
    register_hit_dots(reg);
    register_result_panels(reg);
    register_timer(reg);
    register_checkpoints(reg);
    register_statistics(reg);
    register_volume_cues(reg);
    register_city_bay(reg);
    // The checkpoint chain drives the car's indicators; registered here until the vehicle
    // module lists it with its own types (registering twice is harmless).
}

}  // namespace game
