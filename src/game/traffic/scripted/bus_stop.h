// A bus stop of the scripted traffic: its stop volume (a trigger tagged "TrafikLambasi" in
// front of the stop) holds the bus whose front sensor reaches it. Once a vehicle has stood in
// the stop's box for `dwell` seconds the volume hides for `release` seconds, so the bus pulls
// out, and then shows again for the next one.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class BusStop : public engine::Component {
public:
    /// The stop volume, a child tagged "TrafikLambasi". [Default: none]
    engine::ObjectRef volume;
    /// The box where a bus stands at the stop, centred on this object. [Units: m] [Default: (3, 3, 12)]
    glm::vec3 size{3.0f, 3.0f, 12.0f};
    /// How long a bus stands at the stop. [Units: s] [Limit: >= 0] [Default: 10]
    float dwell = 10.0f;
    /// How long the volume stays hidden while the bus leaves. [Units: s] [Limit: > 0] [Default: 4]
    float release = 4.0f;

    void update() override;

private:
    float standing_ = 0.0f;  // seconds a vehicle has been in the box
    float open_ = 0.0f;      // seconds left with the volume hidden
};

void register_bus_stop(engine::TypeRegistry& reg);

}  // namespace game
