#include "engine/core/type_registry.h"
#include "engine/engine_types.h"

namespace engine {

// Input has no scene components: components read it through engine().input().
void register_input_types(TypeRegistry& /*reg*/) {}

}  // namespace engine
