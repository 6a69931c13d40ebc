// Registration of the driving kit (vehicle controller, horn, camera manager, steering wheel,
// pause menu); called from register_kit_types.
#pragma once

namespace engine {
class TypeRegistry;
}

namespace engine::kit {
void register_driving_kit_types(TypeRegistry& reg);
}
