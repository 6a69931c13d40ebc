// Registration of every game component type, one function per subsystem folder.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {

void register_game_state_types(engine::TypeRegistry& reg);
void register_parking_types(engine::TypeRegistry& reg);
void register_progression_types(engine::TypeRegistry& reg);
void register_vehicle_types(engine::TypeRegistry& reg);
void register_camera_types(engine::TypeRegistry& reg);
void register_ads_types(engine::TypeRegistry& reg);
void register_garage_types(engine::TypeRegistry& reg);
void register_settings_types(engine::TypeRegistry& reg);
void register_road_network_types(engine::TypeRegistry& reg);
void register_scripted_traffic_types(engine::TypeRegistry& reg);

// Engine types first, then every subsystem; once per process.
void register_game_types();

}  // namespace game
