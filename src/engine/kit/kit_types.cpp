#include "engine/core/type_registry.h"
#include "engine/engine_types.h"
#include "engine/kit/driving_kit_types.h"

namespace engine {

void register_kit_types(TypeRegistry& reg) {
    kit::register_driving_kit_types(reg);
}

}  // namespace engine
