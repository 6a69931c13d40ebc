#include "engine/engine_types.h"

#include "engine/core/type_registry.h"

namespace engine {

void register_engine_types() {
    static bool done = false;
    if (done) return;
    done = true;
    TypeRegistry& reg = TypeRegistry::global();
    // Order matters only for inherit<Base>(): a base registers before its derived types.
    register_physics_types(reg);
    register_nav_types(reg);
    register_render_types(reg);
    register_ui_types(reg);
    register_audio_types(reg);
    register_input_types(reg);
    register_kit_types(reg);
}

}  // namespace engine
