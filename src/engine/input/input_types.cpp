#include "engine/core/type_registry.h"
#include "engine/engine_types.h"

namespace engine {

void register_input_types(TypeRegistry& /*reg*/) {}

}  // namespace engine
