#include "engine/core/type_registry.h"
#include "engine/engine_types.h"

namespace engine {

void register_kit_types(TypeRegistry& /*reg*/) {}

}  // namespace engine
