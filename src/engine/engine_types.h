// Registration of every engine component type with the type registry, one function per
// module (each lives in its module folder, beside the classes it registers).
#pragma once

namespace engine {

class TypeRegistry;

void register_physics_types(TypeRegistry& reg);
void register_nav_types(TypeRegistry& reg);
void register_render_types(TypeRegistry& reg);
void register_ui_types(TypeRegistry& reg);
void register_audio_types(TypeRegistry& reg);
void register_input_types(TypeRegistry& reg);
void register_kit_types(TypeRegistry& reg);

// All of the above, once per process (later calls do nothing).
void register_engine_types();

}  // namespace engine
